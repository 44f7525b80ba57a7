#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quellix {

/// Writes RGBA pixels as GL reads them back, rows running upwards, as a PNG for a reader; makes the file's folder.
/// False when it cannot be written.
bool saveFrameFile(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path);

}  // namespace quellix
