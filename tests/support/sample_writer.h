#pragma once

#include <string>
#include <vector>

#include "foundation/io/bytes.h"

namespace quellix {

/// Runs the sample's writer of the client's formats, which shares no code with the readers under test:
/// `python3 -m quellix_formats FORMAT FILE DESCRIPTION`, the description being JSON. Fails the test when it fails.
void runSampleWriter(const char* format, const std::string& file, const std::string& description);
/// Runs `/usr/bin/python3` with the arguments and the sample's tools on its path; true when it succeeded.
bool runSamplePython(const std::vector<std::string>& arguments);
/// The bytes that the writer writes for the description; empty (and the test failed) when it fails.
Bytes sampleBytes(const char* format, const std::string& description);

}  // namespace quellix
