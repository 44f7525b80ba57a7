#include "support/temp_directory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quellix {

TempDirectory::TempDirectory() : m_path(std::filesystem::temp_directory_path() / "quellix-XXXXXX") {
    if (!mkdtemp(m_path.data())) std::abort();
}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDirectory::write(std::string_view name, std::string_view contents) const {
    const std::filesystem::path file = *this / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
    return file;
}

std::optional<std::string> TempDirectory::read(std::string_view name) const {
    const std::ifstream file(*this / name, std::ios::binary);
    if (!file) return std::nullopt;
    return (std::ostringstream() << file.rdbuf()).str();
}

}  // namespace quellix
