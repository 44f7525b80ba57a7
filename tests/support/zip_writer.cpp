/*
 * Builds a zip archive through minizip, opening, writing and closing one entry at a time. The
 * target's directory must already exist.
 */
#include "support/zip_writer.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

namespace quellix {

void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    // Leaves only this function; the calling test goes on with the failure recorded.
    ASSERT_NE(zip, nullptr) << path;
    for (const auto& [name, bytes] : entries) {
        EXPECT_EQ(zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6),
                  ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
        EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

}  // namespace quellix
