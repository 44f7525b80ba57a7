/*
 * Makes small pictures with predictable pixels and encodes them in memory as JPEG, PNG, TIFF and
 * WebP, to serve as input for image decoders. The generators fill a Picture with tightly packed
 * rows, and most encoders read it row by row through libjpeg, libpng, libtiff or libwebp and
 * return the file as Bytes. TIFF takes a detour through a temporary file, and the progressive JPEG
 * is put together by hand without an encoder.
 */
#include "image_samples.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <cstdlib>
#include <stdexcept>

#include "support/temp_directory.h"

namespace quellix::samples {

// Every channel follows its own formula, so swapped channels or axes show up. At width 5 the first
// channel runs 0, 63, 127, 191, 255. The last two wrap modulo 256: x = 40, y = 0 gives 255 - 280,
// stored as 231. At most four channels are possible, and std::max keeps a picture one pixel wide
// or high from dividing by zero.
Picture gradient(uint32_t width, uint32_t height, uint32_t channels) {
    Picture picture{width, height, channels, std::vector<uint8_t>(size_t{width} * height * channels)};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* pixel = picture.pixels.data() + (size_t{y} * width + x) * channels;
            const uint8_t values[4] = {static_cast<uint8_t>(x * 255 / std::max(1u, width - 1)),
                                       static_cast<uint8_t>(y * 255 / std::max(1u, height - 1)),
                                       static_cast<uint8_t>(255 - x * 7 - y),
                                       static_cast<uint8_t>(40 + x * 13 + y * 3)};
            for (uint32_t c = 0; c < channels; ++c) pixel[c] = values[c];
        }
    }
    return picture;
}

// The length of the pixel decides the number of channels.
Picture solid(uint32_t width, uint32_t height, std::vector<uint8_t> pixel) {
    const auto channels = static_cast<uint32_t>(pixel.size());
    Picture picture{width, height, channels, {}};
    for (size_t i = 0; i < size_t{width} * height; ++i)
        picture.pixels.insert(picture.pixels.end(), pixel.begin(), pixel.end());
    return picture;
}

// storedAs picks the colour space inside the file: "rgb" or "gray". With another value libjpeg's
// default stays, which is YCbCr for colour input and grayscale for one channel.
Bytes jpeg(const Picture& picture, const std::string& storedAs) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and may replace it as the file grows.
    // Pointer and size are final only after jpeg_finish_compress, and the caller has to free the
    // buffer.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = picture.width;
    info.image_height = picture.height;
    info.input_components = static_cast<int>(picture.channels);
    info.in_color_space = picture.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // Must follow jpeg_set_defaults, which would set the colour space back.
    if (storedAs == "rgb") jpeg_set_colorspace(&info, JCS_RGB);
    if (storedAs == "gray") jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(picture.at(0, info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes encoded = toBytes(asBytes(buffer, size));
    std::free(buffer);
    return encoded;
}

namespace {

// libpng calls this many times for one file, with the Bytes given to png_set_write_fn as its io
// pointer, so each piece is appended.
void appendPng(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), reinterpret_cast<std::byte*>(data), reinterpret_cast<std::byte*>(data) + count);
}

Bytes writePng(uint32_t width, uint32_t height, int bitDepth, int colorType,
               const std::vector<std::vector<uint8_t>>& rows, const std::vector<png_color>& palette = {},
               const std::vector<png_byte>& transparency = {}) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes out;
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency belong to the header chunks and must be set before png_write_info;
    // an empty vector leaves its chunk out.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!transparency.empty()) {
        png_set_tRNS(png, info, transparency.data(), static_cast<int>(transparency.size()), nullptr);
    }
    png_write_info(png, info);
    for (const auto& row : rows) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

// Four channels are written as RGBA and any other number as RGB, so the picture needs three or
// four. At 16 bits each sample takes two bytes: 0xC8 becomes 0xC8 0x5A.
Bytes png(const Picture& picture, int bitDepth) {
    std::vector<std::vector<uint8_t>> rows;
    for (uint32_t y = 0; y < picture.height; ++y) {
        std::vector<uint8_t>& row = rows.emplace_back();
        for (uint32_t x = 0; x < picture.width * picture.channels; ++x) {
            const uint8_t sample = picture.at(0, y)[x];
            row.push_back(sample);
            // 16-bit samples, big-endian; stripping keeps the high byte.
            if (bitDepth == 16) row.push_back(0x5A);
        }
    }
    return writePng(picture.width, picture.height, bitDepth,
                    picture.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, rows);
}

Bytes palettePng(uint32_t width, uint32_t height) {
    std::vector<std::vector<uint8_t>> rows;
    for (uint32_t y = 0; y < height; ++y) {
        // Two bits for each pixel, rounded up to whole bytes: a width of 5 needs 10 bits and so 2
        // bytes.
        std::vector<uint8_t>& row = rows.emplace_back((width * 2 + 7) / 8, 0);
        for (uint32_t x = 0; x < width; ++x) {
            // The leftmost pixel sits in the highest bits. For x = 5, y = 2 the index is 7 % 4 =
            // 3, shifted by 4 into byte 1, which adds 0x30.
            row[x / 4] |= static_cast<uint8_t>(((x + y) % 4) << (6 - 2 * (x % 4)));
        }
    }
    // Only the first two entries get an alpha value; PNG treats the palette entries after them as
    // opaque.
    return writePng(width, height, 2, PNG_COLOR_TYPE_PALETTE, rows, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}},
                    {255, 128});
}

// The picture must have four channels, since the sample count is fixed.
Bytes tiff(const Picture& picture) {
    TempDirectory directory;
    const std::string path = directory / "sample.tif";
    TIFF* file = TIFFOpen(path.c_str(), "w");
    if (!file) throw std::runtime_error("cannot write a TIFF");
    TIFFSetField(file, TIFFTAG_IMAGEWIDTH, picture.width);
    TIFFSetField(file, TIFFTAG_IMAGELENGTH, picture.height);
    TIFFSetField(file, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(file, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(file, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(file, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(file, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(file, TIFFTAG_ROWSPERSTRIP, picture.height);
    // Marks the alpha as already multiplied into the colours. The pixels are written unchanged, so
    // the caller supplies them in that form.
    const uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(file, TIFFTAG_EXTRASAMPLES, 1, extra);
    for (uint32_t y = 0; y < picture.height; ++y) {
        TIFFWriteScanline(file, const_cast<uint8_t*>(picture.at(0, y)), y, 0);
    }
    // Closing writes out what libtiff still holds, so the file may be read only afterwards.
    TIFFClose(file);
    const std::optional<std::string> contents = directory.read("sample.tif");
    return toBytes(asBytes(*contents));
}

// Reads four bytes for each pixel, so the picture must be RGBA. Being lossless, it lets a test
// compare visible pixels exactly.
Bytes webp(const Picture& picture) {
    uint8_t* output = nullptr;
    const size_t size =
        WebPEncodeLosslessRGBA(picture.pixels.data(), static_cast<int>(picture.width), static_cast<int>(picture.height),
                               static_cast<int>(picture.width * 4), &output);
    Bytes encoded = toBytes(asBytes(output, size));
    // The buffer belongs to libwebp's allocator and is released once its contents have been
    // copied.
    WebPFree(output);
    return encoded;
}

Bytes progressiveJpeg(uint16_t width, uint16_t height) {
    // Splits a value into two bytes with the high one first: 300 becomes 0x01 0x2C.
    const auto big = [](uint16_t value) {
        return std::string{static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    // The pieces contain zero bytes, which would end a plain C string, so their lengths 7, 5 and
    // 16 are given and must change with the text. Height comes before width. The result has 96
    // bytes whatever size it declares.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xDB\x00\x43\x00", 7) + std::string(64, '\x01') +
                             std::string("\xFF\xC2\x00\x0B\x08", 5) + big(height) + big(width) +
                             std::string("\x01\x01\x11\x00\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x00\xFF\xD9", 16);
    return toBytes(asBytes(jpeg));
}

}  // namespace quellix::samples
