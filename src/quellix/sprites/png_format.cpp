/*
 * Decodes PNG bytes to 8-bit RGB or RGBA pixels, and encodes such pixels back, through libpng with
 * memory buffers in place of files. The outer functions own the buffers and row pointers, while
 * readPng and writePng hold the libpng calls. Errors leave libpng by a long jump to the setjmp in
 * those two, which free its structures and return false; the caller then returns an empty
 * optional. Decoded images with alpha come out premultiplied.
 */
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "quellix/sprites/image_formats.h"

namespace quellix {
namespace {

/// The bytes libpng reads from, in order.
struct PngSource {
    ByteView bytes;
    size_t position = 0;
};

void readPngBytes(png_structp png, png_bytep into, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // `position` never passes the size, so the subtraction cannot wrap, while adding `count` to
    // the position could. png_error does not return, so the copy below runs only when the bytes
    // are there.
    if (count > source->bytes.size() - source->position) png_error(png, "the stream is cut short");
    std::memcpy(into, source->bytes.data() + source->position, count);
    source->position += count;
}

void ignorePngWarning(png_structp, png_const_charp) {}
// libpng requires that an error handler does not return; the jump lands in the setjmp of readPng
// or writePng.
[[noreturn]] void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

/// Only plain locals here: libpng's errors jump over this frame. `rows` is the caller's, for the row pointers.
bool readPng(PngSource& source, DecodedImage& image, std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, ignorePngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Reached a second time, with a non-zero result, when any later libpng call fails. It must
    // therefore stand before the first call that reads data.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readPngBytes);
    // Before libpng sizes its row buffers from the header's width.
    png_read_info(png, info);
    if (!imageSizeFits("PNG", png_get_image_width(png, info), png_get_image_height(png, info))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const png_byte colorType = png_get_color_type(png, info);
    const png_byte bitDepth = png_get_bit_depth(png, info);
    // These steps bring every colour type to 8-bit RGB or RGBA. A 1-bit grey image with a
    // transparent shade, for example, is widened to 8 bits, gains alpha and is spread to four
    // channels.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Makes the info describe the converted rows; without it the channels and row size below would
    // still be those of the file.
    png_read_update_info(png, info);

    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
    const uint32_t channels = png_get_channels(png, info);
    // The buffer is sized as width times channels, so libpng must write exactly that many bytes a
    // row: 100 pixels of RGBA take 400. Anything else would overrun the rows or leave gaps.
    if ((channels != 3 && channels != 4) || png_get_rowbytes(png, info) != size_t{width} * channels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    image.width = width;
    image.height = height;
    image.hasAlpha = channels == 4;
    image.pixels.resize(size_t{width} * height * channels);
    rows.resize(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = image.pixels.data() + size_t{y} * width * channels;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void writePngBytes(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    const auto* bytes = reinterpret_cast<const std::byte*>(data);
    out->insert(out->end(), bytes, bytes + count);
}

void flushPng(png_structp) {}

bool writePng(const DecodedImage& image, const std::vector<png_bytep>& rows, bool withAlpha, Bytes& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, ignorePngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &out, writePngBytes, flushPng);
    png_set_IHDR(png, info, image.width, image.height, 8, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The filler is set after this call, so that the header is written for RGB while the rows
    // handed over still have four bytes a pixel.
    png_write_info(png, info);
    // RGBA rows lose their fourth byte on the way when only the colour is wanted.
    if (image.hasAlpha && !withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::optional<DecodedImage> decodePng(ByteView bytes) {
    // Only looks at the signature; the source still starts at byte 0, since libpng reads those
    // eight bytes itself.
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
        return std::nullopt;
    }
    PngSource source{bytes};
    DecodedImage image;
    std::vector<png_bytep> rows;
    if (!readPng(source, image, rows)) return std::nullopt;
    if (image.hasAlpha) {
        image.premultiplied = true;
        for (size_t at = 0; at < image.pixels.size(); at += 4) {
            // Adding one lets a shift by 8 stand in for a division by 255. Alpha 255 gives 256 and
            // leaves the colour as it is, alpha 0 gives 1 and makes it 0, and a colour of 200 at
            // alpha 127 becomes 200 * 128 >> 8 = 100.
            const unsigned weight = image.pixels[at + 3] + 1u;
            for (size_t c = 0; c < 3; ++c)
                image.pixels[at + c] = static_cast<uint8_t>(image.pixels[at + c] * weight >> 8);
        }
    }
    return image;
}

std::optional<Bytes> encodePng(const DecodedImage& image, bool withAlpha) {
    // Alpha cannot be written when the pixels have none, so such a request yields plain RGB.
    withAlpha = withAlpha && image.hasAlpha;
    const size_t stride = size_t{image.width} * image.bytesPerPixel();
    // Checked before the row pointers are made, as libpng reads through them without knowing the
    // buffer's size.
    if (image.width == 0 || image.height == 0 || image.pixels.size() < stride * image.height) return std::nullopt;
    std::vector<png_bytep> rows(image.height);
    for (uint32_t y = 0; y < image.height; ++y) rows[y] = const_cast<uint8_t*>(image.pixels.data()) + y * stride;
    Bytes out;
    if (!writePng(image, rows, withAlpha, out)) return std::nullopt;
    return out;
}

}  // namespace quellix
