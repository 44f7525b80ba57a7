#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quellix {

/// Writes a zip file of these entries (name, bytes), deflated, as a package is built; a failure fails the test.
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace quellix
