/*
 * Turns a GL read-back the right way up and saves it through the engine's own image class.
 */
#include "support/frame_file.h"

#include <algorithm>
#include <filesystem>

#include "foundation/object/ref.h"
#include "quellix/sprites/image.h"

namespace quellix {

bool saveFrameFile(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path) {
    // GL's rows run upwards, the file's downwards.
    std::vector<uint8_t> rows(rgba.size());
    // Needs width * height * 4 bytes in rgba. At 2 by 3 a row is 8 bytes, and row 0 lands at
    // offset 16.
    const size_t stride = size_t(width) * 4;
    for (int row = 0; row < height; ++row) {
        std::copy_n(rgba.begin() + stride * row, stride, rows.begin() + stride * (height - 1 - row));
    }
    // A folder error is dropped; the save decides the result.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    const Ref<CCImage> shot = makeRef<CCImage>();
    return shot->myinitWithImageData(rows.data(), static_cast<int>(rows.size()), kImageFormatRawData, width, height) &&
           shot->saveToFile(path.c_str(), true);
}

}  // namespace quellix
