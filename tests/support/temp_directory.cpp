/*
 * Gives a test a private directory on disk, with helpers to write, read and zip files below it.
 * The constructor creates the directory under the system's temporary path, and the destructor
 * deletes the whole tree.
 */
#include "support/temp_directory.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quellix {

TempDirectory::TempDirectory() : m_path(std::filesystem::temp_directory_path() / "quellix-XXXXXX") {
    // mkdtemp replaces the six X characters in place, so m_path then holds the real name.
    if (!mkdtemp(m_path.data())) std::abort();
}

TempDirectory::~TempDirectory() {
    // The overload with an error code does not throw, which matters in a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDirectory::write(std::string_view name, std::string_view contents) const {
    const std::filesystem::path file = *this / name;
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so the file is closed before the path is returned.
    std::ofstream(file, std::ios::binary) << contents;
    return file;
}

std::optional<std::string> TempDirectory::read(std::string_view name) const {
    const std::ifstream file(*this / name, std::ios::binary);
    if (!file) return std::nullopt;
    // An empty file gives an empty string, not nullopt, which is kept for a file that cannot be
    // opened.
    return (std::ostringstream() << file.rdbuf()).str();
}

std::string TempDirectory::writeZip(std::string_view name,
                                    std::initializer_list<std::pair<const char*, std::string>> entries) const {
    const std::filesystem::path file = *this / name;
    std::filesystem::create_directories(file.parent_path());
    zipFile zip = zipOpen(file.c_str(), APPEND_STATUS_CREATE);
    // ASSERT_NE needs a void function, so the failure is recorded here and the next line leaves by
    // hand.
    EXPECT_NE(zip, nullptr);
    if (!zip) return file;
    for (const auto& [entry, text] : entries) {
        EXPECT_EQ(zipOpenNewFileInZip(zip, entry, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size())), ZIP_OK);
        EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    return file;
}

}  // namespace quellix
