#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/io/bytes.h"

namespace quellix::samples {

/// Pixels of a small picture: `channels` bytes each, rows top to bottom.
struct Picture {
    uint32_t width;
    uint32_t height;
    uint32_t channels;
    std::vector<uint8_t> pixels;

    const uint8_t* at(uint32_t x, uint32_t y) const { return pixels.data() + (size_t{y} * width + x) * channels; }
};

/// A picture whose every pixel differs from its neighbours: a gradient in each channel.
Picture gradient(uint32_t width, uint32_t height, uint32_t channels);
/// One colour all over.
Picture solid(uint32_t width, uint32_t height, std::vector<uint8_t> pixel);

/// Encoded by libjpeg at the best quality, in the colour space the stream is stored in: "ycc", "rgb" or "gray".
Bytes jpeg(const Picture& picture, const std::string& storedAs = "ycc");
/// Encoded by libpng: RGB or RGBA as the picture's channels say, 8 or 16 bits a sample.
Bytes png(const Picture& picture, int bitDepth = 8);
/// A 2-bit palette PNG of four colours, the second of them half transparent; pixel (x, y) takes colour (x + y) % 4.
Bytes palettePng(uint32_t width, uint32_t height);
/// Encoded by libtiff, RGBA, one strip.
Bytes tiff(const Picture& picture);
/// Encoded by libwebp without loss, RGBA.
Bytes webp(const Picture& picture);
/// A grey progressive JPEG of these sides whose one scan is empty, under 100 bytes: libjpeg keeps a progressive
/// image's coefficients whole, two bytes a pixel, before it finds the scan empty.
Bytes progressiveJpeg(uint16_t width, uint16_t height);

}  // namespace quellix::samples
