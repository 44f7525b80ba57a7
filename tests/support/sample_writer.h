#pragma once

#include <string>

namespace quellix {

/// Runs the sample's writer of the client's formats, which shares no code with the readers under test:
/// `python3 -m quellix_formats FORMAT FILE DESCRIPTION`, the description being JSON. Fails the test when it fails.
void runSampleWriter(const char* format, const std::string& file, const std::string& description);

}  // namespace quellix
