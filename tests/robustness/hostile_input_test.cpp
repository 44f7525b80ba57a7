// Inputs shaped to cost a reader the most memory or work for their length, each with the bound the reader holds them
// to. Memory is measured as the heap's peak over the call, C libraries' allocations included.

#include <gmock/gmock.h>

#include <string>

#include "quellix/sprites/image_formats.h"
#include "quellix/sprites/image_samples.h"
#include "support/heap_peak.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

Bytes bytesOf(std::string_view text) { return toBytes(asBytes(text)); }

/// A little-endian TIFF of one grey pixel, deflated, stored in tiles of these sides.
Bytes tiledTiff(uint32_t tileWidth, uint32_t tileHeight) {
    std::string tiff("II*\0\x08\0\0\0", 8);
    auto half = [&](uint32_t value) { tiff.append({static_cast<char>(value), static_cast<char>(value >> 8)}); };
    auto word = [&](uint32_t value) {
        half(value & 0xFFFF);
        half(value >> 16);
    };
    const uint32_t entries[][3] = {{256, 4, 1},         {257, 4, 1},          {258, 3, 8},
                                   {259, 3, 8},         {262, 3, 1},          {277, 3, 1},
                                   {322, 4, tileWidth}, {323, 4, tileHeight}, {324, 4, 8 + 2 + 10 * 12 + 4},
                                   {325, 4, 1}};
    half(10);
    for (const auto& [tag, type, value] : entries) {
        half(tag);
        half(type);
        word(1);
        word(value);
    }
    word(0);
    tiff += '\x80';
    return bytesOf(tiff);
}

TEST(HostileImages, AFrameTooLargeIsRefusedBeforeItsLibraryAllocatesForIt) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::optional<DecodedImage> (*decode)(ByteView);
    };
    const Case cases[] = {
        // 1.8 GB of coefficients.
        {"progressive JPEG of 30000 x 30000", samples::progressiveJpeg(30000, 30000), decodeJpeg},
        // Too many pixels in all, but each side is one an image may have: 260 MB of coefficients.
        {"progressive JPEG of 65000 x 2048", samples::progressiveJpeg(65000, 2048), decodeJpeg},
        // 1 GB for one tile, which libtiff refuses by itself for the few bytes the file holds of it.
        {"TIFF of one pixel in tiles of 32768 x 32768", tiledTiff(32768, 32768), decodeTiff},
    };
    LogCapture log;
    for (const Case& c : cases) {
        HeapPeak peak;
        EXPECT_FALSE(c.decode(c.bytes)) << c.name;
        EXPECT_LT(peak.bytes(), kMiB) << c.name;
    }
    EXPECT_THAT(log.take(), testing::HasSubstr("JPEG image of 30000 x 30000 pixels refused"));
}

TEST(HostileImages, AJpegFrameThatFitsMayTakeOnlyWhatItsSizeNeeds) {
    // 4096 x 4096 is an image we keep; its coefficients take 32 MiB and its pixels 48 MiB. Its one scan is empty.
    HeapPeak peak;
    EXPECT_FALSE(decodeJpeg(samples::progressiveJpeg(4096, 4096)));
    EXPECT_LT(peak.bytes(), 48 * kMiB + 32 * kMiB + 20 * kMiB);
}

}  // namespace
}  // namespace quellix
