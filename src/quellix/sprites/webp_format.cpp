/*
 * Decodes WebP straight into the image's own RGBA buffer, whose size comes from the header and is
 * checked before allocation.
 */
#include <webp/decode.h>

#include "quellix/sprites/image_formats.h"

namespace quellix {

std::optional<DecodedImage> decodeWebp(ByteView bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    int width = 0, height = 0;
    if (!WebPGetInfo(data, bytes.size(), &width, &height) || !imageSizeFits("WebP", width, height)) return std::nullopt;
    DecodedImage image;
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    image.hasAlpha = true;
    image.pixels.resize(size_t{image.width} * image.height * 4);
    // A readable header does not promise intact pixel data, so decoding can still fail here. Rows
    // are packed: the stride is width x 4.
    if (!WebPDecodeRGBAInto(data, bytes.size(), image.pixels.data(), image.pixels.size(), width * 4)) {
        return std::nullopt;
    }
    return image;
}

}  // namespace quellix
