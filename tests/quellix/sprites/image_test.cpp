/*
 * Feeds encoded, hand-built and forged byte streams to `CCImage` and checks the pixels, flags and
 * refusals that come back. Streams come from the sample encoders or from local builders that write
 * or patch headers; most then pass through `decode`, and `expectPixels` compares a result with a
 * reference picture. Tables of cases drive the larger tests, with a fresh image per case so that
 * no state carries over and a trace that names the failing case. The later tests cover colour and
 * alpha JPEG pairs, saving and rereading files, format sniffing and font styles.
 */
#include "quellix/sprites/image.h"

#include <gmock/gmock.h>
#include <zlib.h>

#include <cstring>
#include <functional>

#include "image_samples.h"
#include "quellix/sprites/font_util.h"
#include "support/log_capture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using samples::Picture;
using testing::HasSubstr;

/// A TGA file by hand: the 18-byte header, an ID field, then the pixel bytes as given.
Bytes tga(uint8_t type, uint16_t width, uint16_t height, uint8_t bits, uint8_t descriptor, std::vector<uint8_t> body,
          std::string id = "") {
    // Byte 0 is the ID's length, byte 2 the image type, and the sides sit little-endian at 12 and
    // 14. A width of 16383 (0x3FFF) is written as 0xFF, 0x3F. Neither the sides nor the type are
    // checked against `body`, which lets the tests build short or contradictory files.
    std::vector<uint8_t> file = {static_cast<uint8_t>(id.size()),
                                 0,
                                 type,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 static_cast<uint8_t>(width),
                                 static_cast<uint8_t>(width >> 8),
                                 static_cast<uint8_t>(height),
                                 static_cast<uint8_t>(height >> 8),
                                 bits,
                                 descriptor};
    // The ID sits between header and pixels, so with "an id" the pixel bytes begin at 18 + 5 = 23,
    // and a reader has to skip by the length in byte 0.
    file.insert(file.end(), id.begin(), id.end());
    file.insert(file.end(), body.begin(), body.end());
    return toBytes(asBytes(file.data(), file.size()));
}

// The sides matter to raw data, which has no header to carry them; the cases of the other formats
// leave them at 0.
bool decode(CCImage& image, const Bytes& bytes, int format = kImageFormatUnknown, int width = 0, int height = 0) {
    return image.myinitWithImageData(bytes.data(), static_cast<int>(bytes.size()), format, width, height, 8);
}

/// Each pixel within `tolerance` of the picture's, the image's layout as the picture's.
void expectPixels(const CCImage& image, const Picture& picture, int tolerance = 0) {
    // Sides and channel count are settled before the loop, because it indexes the image's buffer
    // by the picture's length. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(image.getWidth(), picture.width);
    ASSERT_EQ(image.getHeight(), picture.height);
    ASSERT_EQ(image.hasAlpha() ? 4u : 3u, picture.channels);
    int worst = 0;
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        // Both bytes are widened to int so that the difference can go negative. Only the largest
        // one is kept, which gives one failure per image and not one per byte.
        worst = std::max(worst, std::abs(int{image.getData()[i]} - int{picture.pixels[i]}));
    }
    EXPECT_LE(worst, tolerance);
}

// Expects four channels: the loop steps by 4 and reads alpha at offset 3.
Picture premultiplied(Picture picture) {
    for (size_t at = 0; at < picture.pixels.size(); at += 4) {
        for (int c = 0; c < 3; ++c) {
            // Adding 1 to alpha lets a shift stand in for a division by 255 while full alpha still
            // changes nothing: 200 * 256 >> 8 = 200. Alpha 0 gives 0, and 255 under alpha 128
            // gives 255 * 129 >> 8 = 128. Alpha itself is never written, so all three colours see
            // the same value.
            picture.pixels[at + c] = static_cast<uint8_t>(picture.pixels[at + c] * (picture.pixels[at + 3] + 1) >> 8);
        }
    }
    return picture;
}

// Drops every fourth byte and leaves the colours as they are, without multiplying or dividing by
// the alpha that goes. The input has to be RGBA.
Picture withoutAlpha(const Picture& picture) {
    Picture rgb{picture.width, picture.height, 3, {}};
    for (size_t at = 0; at < picture.pixels.size(); at += 4) {
        rgb.pixels.insert(rgb.pixels.end(), picture.pixels.begin() + at, picture.pixels.begin() + at + 3);
    }
    return rgb;
}

TEST(Image, EachFormatDecodesToKnownPixels) {
    // Odd sides expose row padding mistakes: an RGB row is 13 * 3 = 39 bytes, not a multiple of
    // four.
    const Picture rgba = samples::gradient(13, 7, 4);
    const Picture rgb = samples::gradient(13, 7, 3);
    struct Case {
        const char* name;
        Bytes bytes;
        int format;
        Picture expected;
        bool premultiplied;
        int tolerance;
    };
    // PNG alpha is multiplied into the colours, while TIFF keeps its bytes and is only flagged as
    // premultiplied, and WebP keeps its bytes unflagged. The lossless formats must match exactly.
    // JPEG gets solid colours and a small tolerance, as its rounding shifts values slightly.
    const Case cases[] = {
        {"png rgba, premultiplied", samples::png(rgba), kImageFormatPng, premultiplied(rgba), true, 0},
        {"png rgb", samples::png(rgb), kImageFormatPng, rgb, false, 0},
        {"png 16-bit", samples::png(rgb, 16), kImageFormatPng, rgb, false, 0},
        {"png guessed", samples::png(rgb), kImageFormatUnknown, rgb, false, 0},
        {"jpeg", samples::jpeg(samples::solid(16, 16, {200, 40, 90})), kImageFormatJpeg,
         samples::solid(16, 16, {200, 40, 90}), false, 3},
        {"jpeg guessed", samples::jpeg(samples::solid(8, 8, {10, 250, 30})), kImageFormatUnknown,
         samples::solid(8, 8, {10, 250, 30}), false, 3},
        {"jpeg gray as rgb", samples::jpeg(samples::solid(8, 8, {77}), "gray"), kImageFormatJpeg,
         samples::solid(8, 8, {77, 77, 77}), false, 1},
        {"tiff", samples::tiff(rgba), kImageFormatTiff, rgba, true, 0},
        {"tiff guessed", samples::tiff(rgba), kImageFormatUnknown, rgba, true, 0},
        {"webp", samples::webp(rgba), kImageFormatWebp, rgba, false, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CCImage image;
        ASSERT_TRUE(decode(image, test.bytes, test.format));
        expectPixels(image, test.expected, test.tolerance);
        EXPECT_EQ(image.isPremultipliedAlpha(), test.premultiplied);
        EXPECT_EQ(image.getBitsPerComponent(), 8);
    }
}

TEST(Image, PalettePngExpandsWithItsTransparency) {
    CCImage image;
    // Five 2-bit indices need 10 bits, so each row ends in a partly filled second byte and the
    // next row starts on a new one.
    ASSERT_TRUE(decode(image, samples::palettePng(5, 2), kImageFormatPng));
    ASSERT_TRUE(image.hasAlpha());
    // (1, 0) is the half-transparent green, premultiplied; (2, 0) opaque blue; (0, 1) green again.
    EXPECT_THAT(std::vector<uint8_t>(image.getData() + 4, image.getData() + 12),
                testing::ElementsAre(0, 128, 0, 128, 0, 0, 255, 255));
    // Byte 20 is pixel 5, the first of the second row, whose colour index is (0 + 1) % 4 = 1. Its
    // full green under alpha 128 becomes 255 * 129 >> 8 = 128.
    EXPECT_THAT(std::vector<uint8_t>(image.getData() + 20, image.getData() + 24), testing::ElementsAre(0, 128, 0, 128));
}

TEST(Image, TgaReadsItsThreeTypes) {
    // Stored B, G, R(, A), bottom row first unless the descriptor says otherwise.
    const std::vector<uint8_t> bottomUp32 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    CCImage flipped;
    // Descriptor 0 means bottom row first, so the output opens with stored bytes 9 to 12, turned
    // from B, G, R, A into 11, 10, 9, 12. Alpha is carried over without being multiplied into the
    // colours.
    ASSERT_TRUE(decode(flipped, tga(2, 2, 2, 32, 0, bottomUp32, "an id"), kImageFormatTga));
    EXPECT_TRUE(flipped.hasAlpha());
    EXPECT_THAT(std::vector<uint8_t>(flipped.getData(), flipped.getData() + 16),
                testing::ElementsAre(11, 10, 9, 12, 15, 14, 13, 16, 3, 2, 1, 4, 7, 6, 5, 8));

    CCImage topDown;
    ASSERT_TRUE(decode(topDown, tga(2, 2, 1, 24, 0x20, {1, 2, 3, 4, 5, 6}), kImageFormatTga));
    EXPECT_FALSE(topDown.hasAlpha());
    EXPECT_THAT(std::vector<uint8_t>(topDown.getData(), topDown.getData() + 6), testing::ElementsAre(3, 2, 1, 6, 5, 4));

    CCImage gray;
    // Type 3 holds one grey byte a pixel, which is repeated into three channels; no alpha is made
    // up.
    ASSERT_TRUE(decode(gray, tga(3, 2, 1, 8, 0x20, {9, 200}), kImageFormatTga));
    EXPECT_FALSE(gray.hasAlpha());
    EXPECT_THAT(std::vector<uint8_t>(gray.getData(), gray.getData() + 6), testing::ElementsAre(9, 9, 9, 200, 200, 200));

    // A run of three, then a raw packet of one; the run's last pixel wraps to the second row.
    CCImage runs;
    // The high bit of a packet byte marks a run and the low seven bits hold the count less one:
    // 0x82 repeats one pixel 3 times, 0x00 copies 1 pixel as stored.
    ASSERT_TRUE(decode(runs, tga(10, 2, 2, 24, 0x20, {0x82, 1, 2, 3, 0x00, 4, 5, 6}), kImageFormatTga));
    EXPECT_THAT(std::vector<uint8_t>(runs.getData(), runs.getData() + 12),
                testing::ElementsAre(3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4));

    // A run longer than the image stops at its end.
    CCImage longRun;
    // 0xFF asks for 128 pixels where the image has 2. The surplus is dropped and the decode still
    // succeeds.
    ASSERT_TRUE(decode(longRun, tga(10, 2, 1, 24, 0x20, {0xFF, 7, 8, 9}), kImageFormatTga));
    EXPECT_THAT(std::vector<uint8_t>(longRun.getData(), longRun.getData() + 6), testing::ElementsAre(9, 8, 7, 9, 8, 7));
}

TEST(Image, RefusesWhatItCannotHold) {
    struct Case {
        const char* name;
        Bytes bytes;
        int format;
        int width = 0;
        int height = 0;
    };
    // 64 bytes fill exactly 4 x 4 pixels of four bytes, so the 4 x 5 case, which needs 80, falls
    // short.
    const Bytes pixels(64, std::byte{7});
    const Bytes headerOnly = tga(2, 1, 1, 24, 0, {});
    // Each case has one thing wrong. The raw data 65536 wide comes with all its bytes, for
    // instance, so only its width can be the reason for refusal, and the RGB JPEG is an intact
    // stream in a colour space that is not taken.
    const Case cases[] = {
        {"colour-mapped tga", tga(1, 1, 1, 24, 0, {1, 2, 3}), kImageFormatTga},
        {"16-bit tga", tga(2, 1, 1, 16, 0, {1, 2}), kImageFormatTga},
        {"tga of no pixels", tga(2, 0, 1, 24, 0, {}), kImageFormatTga},
        {"tga of 17 bytes", Bytes(headerOnly.begin(), headerOnly.begin() + 17), kImageFormatTga},
        {"raw data short of width x height x 4", pixels, kImageFormatRawData, 4, 5},
        {"raw data without a width", pixels, kImageFormatRawData, 0, 4},
        {"raw data wider than 65535", Bytes(65536 * 4), kImageFormatRawData, 65536, 1},
        {"jpeg stored as rgb", samples::jpeg(samples::solid(8, 8, {1, 2, 3}), "rgb"), kImageFormatJpeg},
        {"unknown bytes", Bytes(16, std::byte{'x'}), kImageFormatUnknown},
        {"two bytes", Bytes{std::byte{0xFF}, std::byte{0xD8}}, kImageFormatUnknown},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CCImage image;
        EXPECT_FALSE(decode(image, test.bytes, test.format, test.width, test.height));
        // A refusal leaves the image empty: no sides and no buffer, not merely a false return.
        EXPECT_EQ(image.getWidth(), 0);
        EXPECT_EQ(image.getData(), nullptr);
    }
    CCImage raw;
    ASSERT_TRUE(decode(raw, pixels, kImageFormatRawData, 4, 4));
    EXPECT_TRUE(raw.hasAlpha());
    // The length counts pixels, not bytes: 64 bytes went in and 16 comes out.
    EXPECT_EQ(raw.getDataLen(), 16);
    EXPECT_FALSE(raw.myinitWithImageData(nullptr, 4, kImageFormatPng));
}

// Overwrites `width` bytes in place, highest first: 11900 (0x2E7C) in two bytes becomes 0x2E,
// 0x7C. The buffer never grows, so the caller has to keep `at + width` within it. Bits above the
// given width are lost.
void putBigEndian(Bytes& bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = std::byte(value >> (8 * (width - 1 - i)));
}

// The same with the lowest byte first, as the TIFF and WebP builders need it.
void putLittleEndian(Bytes& bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = std::byte(value >> (8 * i));
}

/// A PNG whose header claims these sides, its checksum made good again.
Bytes pngClaiming(uint32_t width, uint32_t height) {
    Bytes bytes = samples::png(samples::gradient(2, 2, 4));
    putBigEndian(bytes, 16, width, 4);
    putBigEndian(bytes, 20, height, 4);
    // The checksum covers the chunk's four type bytes and 13 data bytes, 17 from offset 12, so it
    // is computed after both sides are written. With the old one the header would be rejected as
    // corrupt and the size never judged.
    putBigEndian(bytes, 29, crc32(0, reinterpret_cast<const Bytef*>(&bytes[12]), 17), 4);
    return bytes;
}

/// A JPEG whose frame header claims these sides.
Bytes jpegClaiming(uint32_t width, uint32_t height) {
    Bytes bytes = samples::jpeg(samples::gradient(8, 8, 3));
    // Starts past the two-byte start marker. The bound leaves room for the last byte written, at
    // `i + 8`.
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == std::byte{0xFF} && bytes[i + 1] == std::byte{0xC0}) {
            // After the marker come two bytes of length and one of precision, then the height,
            // which precedes the width.
            putBigEndian(bytes, i + 5, height, 2);
            putBigEndian(bytes, i + 7, width, 2);
            break;
        }
    }
    return bytes;
}

/// A TIFF whose directory claims these sides.
Bytes tiffClaiming(uint32_t width, uint32_t height) {
    Bytes bytes = samples::tiff(samples::gradient(2, 2, 4));
    // Reads two bytes, lowest first, which relies on the sample being a little-endian TIFF.
    const auto word = [&](size_t at) { return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8; };
    // The header's bytes 4 to 7 give the directory's offset, joined here from two 16-bit halves.
    const size_t directory = word(4) | word(6) << 16;
    // The directory opens with a two-byte entry count, followed by entries of 12 bytes: tag, type,
    // count, and the value at offset 8.
    for (size_t entry = directory + 2; entry < directory + 2 + word(directory) * 12; entry += 12) {
        const uint32_t tag = word(entry), type = word(entry + 2);
        // Type 3 is a 16-bit value and takes two bytes; the side is written at the width its entry
        // declares.
        const int size = type == 3 ? 2 : 4;
        if (tag == 256) putLittleEndian(bytes, entry + 8, width, size);
        if (tag == 257) putLittleEndian(bytes, entry + 8, height, size);
    }
    return bytes;
}

/// The lossless WebP header of 30 bytes, claiming these sides.
Bytes webpClaiming(uint32_t width, uint32_t height) {
    Bytes bytes(30);
    // The literal contains zero bytes, so its length of 21 is given outright. The sizes inside
    // agree with the buffer: 0x16 = 22 bytes follow the first 8, and 0x0a = 10 follow the first
    // 20.
    std::memcpy(bytes.data(), "RIFF\x16\0\0\0WEBPVP8L\x0a\0\0\0\x2f", 21);
    // Each side is stored less one in 14 bits, width lowest, and bit 28 says that alpha is used. A
    // width above 16384 would spill into the height's bits.
    putLittleEndian(bytes, 21, (width - 1) | (height - 1) << 14 | 1u << 28, 4);
    return bytes;
}

TEST(Image, EveryReaderRefusesAForgedSizeBeforeItAllocates) {
    // 16383 x 11900 would take 780 MB; 65536 is wider than an image's 16-bit side. Each is refused at the header,
    // with a line that names the reader and the size.
    struct Case {
        const char* name;
        Bytes bytes;
        int format;
        const char* logged;
        int width = 0;
        int height = 0;
    };
    const Bytes pixels(64, std::byte{7});
    // 16383 still fits WebP's 14 bits, so one pair of sides serves all the formats. Both sides are
    // below 65536 and it is the pixel count that is too high, whereas 65536 x 1 has few pixels and
    // fails on its side alone.
    const Case cases[] = {
        {"webp", webpClaiming(16383, 11900), kImageFormatWebp, "WebP image of 16383 x 11900 pixels refused"},
        {"png", pngClaiming(16383, 11900), kImageFormatPng, "PNG image of 16383 x 11900 pixels refused"},
        {"wide png", pngClaiming(65536, 1), kImageFormatPng, "PNG image of 65536 x 1 pixels refused"},
        {"jpeg", jpegClaiming(16383, 11900), kImageFormatJpeg, "JPEG image of 16383 x 11900 pixels refused"},
        {"tiff", tiffClaiming(16383, 11900), kImageFormatTiff, "TIFF image of 16383 x 11900 pixels refused"},
        {"tga", tga(2, 16383, 11900, 32, 0, {1, 2, 3, 4}), kImageFormatTga,
         "TGA image of 16383 x 11900 pixels refused"},
        {"raw", pixels, kImageFormatRawData, "Raw image of 16383 x 11900 pixels refused", 16383, 11900},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Set up before the decode, so that the refusal's line is captured, and anew for each
        // case, so that a line from an earlier one cannot satisfy the check.
        LogCapture log;
        CCImage image;
        EXPECT_FALSE(decode(image, test.bytes, test.format, test.width, test.height));
        EXPECT_EQ(image.getData(), nullptr);
        EXPECT_THAT(log.take(), HasSubstr(test.logged));
    }
    // The most pixels that are kept: 8192 x 8192, in any shape.
    CCImage largest;
    // 16384 * 4096 equals 8192 * 8192, so the limit is on the product and not on either side. The
    // buffer has to hold all 268435456 bytes, since raw data that is too short is refused.
    EXPECT_TRUE(decode(largest, Bytes(size_t{8192} * 8192 * 4), kImageFormatRawData, 16384, 4096));
    EXPECT_EQ(largest.getWidth(), 16384);
}

TEST(Image, EachFormatFailsCleanlyWhenCut) {
    const Picture rgba = samples::gradient(24, 24, 4);
    struct Case {
        const char* name;
        Bytes bytes;
        int format;
    };
    std::vector<uint8_t> tgaBody(24 * 24 * 4, 0x33);
    // 576 pixels: four runs of 128 and one of 64.
    std::vector<uint8_t> runs;
    // 0xFF stands for a run of 128 and 0xBF for one of 64, so 4 * 128 + 64 = 576 = 24 * 24. Four
    // bytes follow each packet byte because the image is 32-bit.
    for (uint8_t packet : {0xFF, 0xFF, 0xFF, 0xFF, 0xBF}) runs.insert(runs.end(), {packet, 1, 2, 3, 4});
    const Case cases[] = {
        {"png", samples::png(rgba), kImageFormatPng},
        {"jpeg", samples::jpeg(samples::gradient(24, 24, 3)), kImageFormatJpeg},
        {"tiff", samples::tiff(rgba), kImageFormatTiff},
        {"webp", samples::webp(rgba), kImageFormatWebp},
        {"tga", tga(2, 24, 24, 32, 0, tgaBody), kImageFormatTga},
        {"run-length tga", tga(10, 24, 24, 32, 0, runs), kImageFormatTga},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        {
            // The whole stream has to decode first; otherwise the failures below would not show
            // that the cut caused them.
            CCImage whole;
            EXPECT_TRUE(decode(whole, test.bytes, test.format));
        }
        // The cuts fall in the first byte, in or near the header, in the middle, and one byte
        // before the end. The last is the strictest: a decoder may not accept a picture whose
        // stream lacks even its final byte.
        for (size_t length : {size_t{1}, size_t{12}, test.bytes.size() / 2, test.bytes.size() - 1}) {
            SCOPED_TRACE(length);
            const Bytes cut(test.bytes.begin(), test.bytes.begin() + static_cast<std::ptrdiff_t>(length));
            CCImage image;
            // The format is named, so the cut reaches that format's own reader and does not stop
            // at sniffing.
            EXPECT_FALSE(decode(image, cut, test.format));
            EXPECT_EQ(image.getWidth(), 0);
        }
    }
}

TEST(Image, JpegPairTakesAlphaFromTheMeanOfTheAlphaJpeg) {
    const Bytes colour = samples::jpeg(samples::solid(16, 8, {250, 20, 20}));
    const Bytes alpha = samples::jpeg(samples::solid(16, 8, {30, 60, 90}));
    auto pair = [](const Bytes& colourBytes, const Bytes& alphaBytes, CCImage& image) {
        return image.myinitWithTwoJpgForCsprite(colourBytes.data(), static_cast<int>(colourBytes.size()),
                                                alphaBytes.data(), static_cast<int>(alphaBytes.size()));
    };
    CCImage image;
    ASSERT_TRUE(pair(colour, alpha, image));
    ASSERT_TRUE(image.hasAlpha());
    EXPECT_FALSE(image.isPremultipliedAlpha());
    ASSERT_EQ(image.getWidth(), 16);
    for (int i = 0; i < 16 * 8; ++i) {
        ASSERT_NEAR(image.getData()[i * 4], 250, 3);
        // (30 + 60 + 90) / 3 = 60. A brightness weighted as in JPEG's own luma would be about 54,
        // outside the tolerance of 2.
        ASSERT_NEAR(image.getData()[i * 4 + 3], 60, 2);
    }

    // A grey alpha JPEG gives each pixel its own grey, exactly as the same stream read as RGB would.
    const Bytes grey = samples::jpeg(samples::gradient(16, 8, 1), "gray");
    CCImage greyAlpha;
    ASSERT_TRUE(pair(colour, grey, greyAlpha));
    CCImage expected;
    ASSERT_TRUE(expected.myinitWithImageData(grey.data(), static_cast<int>(grey.size()), kImageFormatJpeg, 0, 0));
    ASSERT_EQ(expected.getWidth(), 16);
    // The pair yields four bytes a pixel and the plain decode three, hence the different strides.
    // Red serves for the comparison because a grey JPEG decodes to three equal channels, whose
    // mean is that same value.
    for (int i = 0; i < 16 * 8; ++i) ASSERT_EQ(greyAlpha.getData()[i * 4 + 3], expected.getData()[i * 3]) << i;

    // An alpha JPEG that is corrupt, or of another size, leaves the image opaque and the call successful.
    Bytes corrupt = alpha;
    corrupt.resize(corrupt.size() / 3);
    const Bytes otherSize = samples::jpeg(samples::solid(8, 8, {30, 60, 90}));
    // `corrupt` is not const, so `as_const` is needed for both pointers to have one type, which
    // the braced list requires.
    for (const Bytes* badAlpha : {&std::as_const(corrupt), &otherSize}) {
        CCImage opaque;
        ASSERT_TRUE(pair(colour, *badAlpha, opaque));
        // Alpha bytes that were given but could not be used still produce a four-channel image,
        // filled with 255. With no alpha bytes at all, as in the `colourOnly` case, the image
        // stays at three channels.
        ASSERT_TRUE(opaque.hasAlpha());
        for (int i = 0; i < 16 * 8; ++i) ASSERT_EQ(opaque.getData()[i * 4 + 3], 255);
    }

    CCImage colourOnly;
    ASSERT_TRUE(colourOnly.myinitWithTwoJpgForCsprite(colour.data(), static_cast<int>(colour.size()), nullptr, 0));
    EXPECT_FALSE(colourOnly.hasAlpha());

    CCImage brokenColour;
    // The colour half is not optional: if it is cut short or stored as RGB the call fails, however
    // good the alpha is.
    EXPECT_FALSE(pair(Bytes(colour.begin(), colour.begin() + 40), alpha, brokenColour));
    EXPECT_FALSE(pair(samples::jpeg(samples::solid(16, 8, {1, 2, 3}), "rgb"), alpha, brokenColour));
}

TEST(Image, SavesAtThePathAsGiven) {
    TempDirectory directory;
    const Picture rgba = samples::gradient(9, 5, 4);
    CCImage image;
    // Lossless WebP supplies the source because it decodes to the exact, unmultiplied colours,
    // which the saved files can then be compared with.
    ASSERT_TRUE(decode(image, samples::webp(rgba), kImageFormatWebp));

    const std::string png = directory / "Saved.PNG";
    ASSERT_TRUE(image.saveToFile(png.c_str(), false));
    // The capitals in the name are kept: no lower-case file appears beside it on a file system
    // that tells case apart.
    EXPECT_FALSE(directory.read("saved.png"));
    CCImage reread;
    ASSERT_TRUE(reread.initWithImageFile(png.c_str()));
    // The file holds the colours unmultiplied, and reading a PNG with alpha multiplies them, so
    // the reference is multiplied too.
    expectPixels(reread, premultiplied(rgba));

    // True drops the alpha and replaces the file just written. With no alpha left there is nothing
    // to multiply on reading, and the plain colours come back.
    ASSERT_TRUE(image.saveToFile(png.c_str(), true));
    CCImage opaque;
    ASSERT_TRUE(opaque.initWithImageFile(png.c_str(), kImageFormatPng));
    expectPixels(opaque, withoutAlpha(rgba));

    const std::string jpeg = directory / "Photo.Jpg";
    ASSERT_TRUE(image.saveToFile(jpeg.c_str()));
    CCImage photo;
    ASSERT_TRUE(photo.initWithImageFileThreadSafe(jpeg.c_str(), kImageFormatJpeg));
    // Only size and layout are checked here, since a JPEG of a gradient does not return exact
    // pixels.
    EXPECT_EQ(photo.getWidth(), 9);
    EXPECT_FALSE(photo.hasAlpha());

    EXPECT_FALSE(image.saveToFile((directory / "picture.bmp").c_str()));
    // An extension with no name before it is refused, as is an unsupported extension.
    EXPECT_FALSE(image.saveToFile(".png"));
    EXPECT_FALSE(image.initWithImageFile((directory / "missing.png").c_str()));
}

TEST(Image, SniffsAsTheTextureDecoderDoes) {
    struct Case {
        const char* name;
        Bytes bytes;
        EImageFormat format;
    };
    Bytes footer(40, std::byte{0});
    // The 17 characters and their closing zero fill bytes 22 to 39, the very end of the buffer,
    // where a TGA footer keeps its signature. The zeros in front leave the type byte at 0, so the
    // footer alone identifies the file.
    std::memcpy(footer.data() + 22, "TRUEVISION-XFILE.", 18);
    Bytes riff(12, std::byte{0});
    // The first eight bytes stay zero, so the letters at offset 8 decide.
    std::memcpy(riff.data() + 8, "WEBP", 4);
    // Very short input stays unknown even when its first bytes fit a format: four bytes opening
    // like a JPEG, or ten with TGA type 2 in place.
    const Case cases[] = {
        {"four bytes", Bytes{std::byte{0xFF}, std::byte{0xD8}, std::byte{0}, std::byte{0}}, kImageFormatUnknown},
        {"jpeg", samples::jpeg(samples::solid(8, 8, {1, 2, 3})), kImageFormatJpeg},
        {"png", samples::png(samples::solid(2, 2, {1, 2, 3})), kImageFormatPng},
        {"tiff", samples::tiff(samples::solid(2, 2, {1, 2, 3, 4})), kImageFormatTiff},
        {"webp", samples::webp(samples::solid(2, 2, {1, 2, 3, 4})), kImageFormatWebp},
        {"riff of twelve bytes", riff, kImageFormatWebp},
        {"tga footer", footer, kImageFormatTga},
        {"tga header of type 2", tga(2, 1, 1, 24, 0, {1, 2, 3}), kImageFormatTga},
        {"tga header of type 10", tga(10, 1, 1, 24, 0, {0x80, 1, 2, 3}), kImageFormatTga},
        {"colour-mapped tga", tga(1, 1, 1, 24, 0, {1, 2, 3}), kImageFormatUnknown},
        {"ten bytes of type 2",
         Bytes{std::byte{0}, std::byte{0}, std::byte{2}, std::byte{0}, std::byte{0}, std::byte{0}, std::byte{0},
               std::byte{0}, std::byte{0}, std::byte{0}},
         kImageFormatUnknown},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(sniffImageFormat(test.bytes), test.format);
    }
}

TEST(FontUtil, StylesMapToWeights) {
    // Only styles 1 and 4 are bold; the rest, 0 and negative numbers included, fall back to 400.
    const std::pair<int, int> styles[] = {{1, 700}, {2, 400}, {3, 400}, {4, 700}, {5, 400}, {0, 400}, {-1, 400}};
    for (const auto& [style, weight] : styles) EXPECT_EQ(CCFontUtil::fontWeightOfStyle(style), weight) << style;
    // A null first argument is accepted and measures as width 0.
    EXPECT_EQ(CCFontUtil::sharedCCFontUtil()->stringSizeWithFont(nullptr, "", 12, 0).width, 0);
}

}  // namespace
}  // namespace quellix
