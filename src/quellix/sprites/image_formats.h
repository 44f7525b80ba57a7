#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/io/bytes.h"

namespace quellix {

/// The encodings an image can come in. Stored with the image as its source.
enum EImageFormat : int32_t {
    kImageFormatJpeg = 0,
    kImageFormatPng = 1,
    kImageFormatTiff = 2,
    kImageFormatRawData = 3,
    kImageFormatTga = 4,
    kImageFormatWebp = 5,
    kImageFormatUnknown = 6,
};

/// A decoded bitmap: rows top to bottom without padding, 4 bytes a pixel (R, G, B, A) with alpha, else 3 (R, G, B).
struct DecodedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false;
    bool premultiplied = false;
    std::vector<uint8_t> pixels;

    uint32_t bytesPerPixel() const { return hasAlpha ? 4 : 3; }
};

/// An image's side is at most this many pixels: an image keeps its sides in 16 bits.
inline constexpr uint32_t kMaxImageSide = 65535;
/// And it has at most this many pixels, 256 MiB as RGBA: as much as the largest texture that most devices take, and
/// a bound that a forged header cannot make a reader allocate past. A device that takes less refuses the texture.
inline constexpr uint64_t kMaxImagePixels = uint64_t{8192} * 8192;
/// Whether an image of these sides is one we keep; each reader asks before it allocates, and a refusal of a size that
/// is too large is logged, with `kind` naming the reader.
bool imageSizeFits(const char* kind, uint64_t width, uint64_t height);

// Each decoder is null when the bytes are not a whole image of its kind, cut short or too large.

/// Grayscale and YCbCr streams, as RGB; RGB, CMYK and other stored colour spaces are refused.
std::optional<DecodedImage> decodeJpeg(ByteView bytes);
/// The colour-and-alpha pair: the colour JPEG as RGBA, each alpha the mean of R, G and B of the alpha JPEG's pixel.
/// An alpha JPEG that cannot be decoded, or is of another size, leaves every alpha at 255. Empty alpha bytes give
/// an image without alpha.
std::optional<DecodedImage> decodeJpegPair(ByteView colour, ByteView alpha);
/// Palettes, low-depth gray, 16-bit samples and transparency chunks come out as 8-bit RGB or RGBA; RGBA is
/// premultiplied.
std::optional<DecodedImage> decodePng(ByteView bytes);
/// Always RGBA, marked premultiplied.
std::optional<DecodedImage> decodeTiff(ByteView bytes);
/// Always RGBA.
std::optional<DecodedImage> decodeWebp(ByteView bytes);
/// Uncompressed true colour and gray, and run-length true colour, of 8, 24 or 32 bits a pixel; 8-bit gray comes out
/// as RGB.
std::optional<DecodedImage> decodeTga(ByteView bytes);
/// RGBA pixels as they are; the bytes must hold width x height of them.
std::optional<DecodedImage> decodeRawRgba(ByteView bytes, uint32_t width, uint32_t height);

/// The texture decoder's guess from the first bytes (and a TGA file's footer or header); kImageFormatUnknown when none
/// fits.
EImageFormat sniffImageFormat(ByteView bytes);

/// A PNG of the image, without its alpha when `withAlpha` is false; null when the encoder fails.
std::optional<Bytes> encodePng(const DecodedImage& image, bool withAlpha);
/// A JPEG of the image's colour at the encoder's default quality.
std::optional<Bytes> encodeJpeg(const DecodedImage& image);

}  // namespace quellix
