/*
 * Turns TGA files and bare RGBA buffers into a DecodedImage, and guesses the format of an unnamed
 * image from its bytes. A TGA passes through three stages: the header is read and checked, the
 * stored pixels are copied or unpacked from run-length packets into one buffer, and a last pass
 * reorders channels and rows. Dimensions are checked before pixel memory is taken, and failure at
 * a stage gives an empty optional. The sniffer uses the same header reader and type test as the
 * decoder.
 */
#include <algorithm>
#include <cstring>

#include "foundation/io/byte_reader.h"
#include "quellix/sprites/image_formats.h"

namespace quellix {
namespace {

/// The 18 bytes at the start of a TGA file.
struct TgaHeader {
    uint8_t idLength;
    uint8_t colorMapType;
    uint8_t imageType;
    uint16_t colorMapFirst;
    uint16_t colorMapLength;
    uint8_t colorMapEntryBits;
    uint16_t originX;
    uint16_t originY;
    uint16_t width;
    uint16_t height;
    uint8_t bitsPerPixel;
    uint8_t descriptor;
};

// Colour-mapped types are absent: decodeTga refuses them, though it can step over a colour map
// that accompanies a true-colour or gray image.
enum TgaImageType : uint8_t { kTgaTrueColor = 2, kTgaGray = 3, kTgaRunLengthTrueColor = 10 };
// Descriptor bit that puts the top row first in the file. When it is clear the rows run bottom up,
// and decodeTga turns them over.
constexpr uint8_t kTgaTopRowFirst = 0x20;
constexpr size_t kTgaHeaderSize = 18;
constexpr char kTgaFooterSignature[] = "TRUEVISION-XFILE.";  // with its NUL, the last 18 bytes

/// Field by field: the header's layout has no padding, the struct's has.
TgaHeader readHeader(ByteReader& reader) {
    TgaHeader header;
    // The reads must stay in this order, since each one advances the reader. Nothing here tests
    // for a short stream: both callers make sure of kTgaHeaderSize bytes first.
    header.idLength = reader.read<uint8_t>();
    header.colorMapType = reader.read<uint8_t>();
    header.imageType = reader.read<uint8_t>();
    header.colorMapFirst = reader.read<uint16_t>();
    header.colorMapLength = reader.read<uint16_t>();
    header.colorMapEntryBits = reader.read<uint8_t>();
    header.originX = reader.read<uint16_t>();
    header.originY = reader.read<uint16_t>();
    header.width = reader.read<uint16_t>();
    header.height = reader.read<uint16_t>();
    header.bitsPerPixel = reader.read<uint8_t>();
    header.descriptor = reader.read<uint8_t>();
    return header;
}

bool isReadableType(uint8_t type) {
    return type == kTgaTrueColor || type == kTgaGray || type == kTgaRunLengthTrueColor;
}

/// The stored pixels, width x height of them, as they lie in the file; null when the stream ends first.
std::optional<std::vector<uint8_t>> readStoredPixels(ByteReader& reader, const TgaHeader& header, size_t pixelSize) {
    // Widened before multiplying: two uint16_t operands would be promoted to int, and 65535 x
    // 65535 does not fit there.
    const size_t count = size_t{header.width} * header.height;
    if (header.imageType != kTgaRunLengthTrueColor) {
        const ByteView stored = reader.bytes(count * pixelSize);
        if (!reader.ok()) return std::nullopt;
        const auto* first = reinterpret_cast<const uint8_t*>(stored.data());
        return std::vector<uint8_t>(first, first + stored.size());
    }
    // A packet of at most 128 pixels takes at least 1 + pixelSize bytes: a count the rest cannot hold is a lie,
    // and the pixels are not allocated for it.
    if (count > (reader.remaining() / (1 + pixelSize) + 1) * 128) return std::nullopt;
    std::vector<uint8_t> pixels(count * pixelSize);
    for (size_t produced = 0; produced < count;) {
        // The high bit marks a run, the low seven bits hold the pixel count less one. So 0x83 is
        // one stored pixel repeated 4 times, and 0x03 is 4 separate pixels.
        const uint8_t packet = reader.read<uint8_t>();
        // A packet that runs past the image's end is cut at it.
        const size_t length = std::min<size_t>((packet & 0x7F) + 1u, count - produced);
        uint8_t* out = pixels.data() + produced * pixelSize;
        if (packet & 0x80) {
            const ByteView value = reader.bytes(pixelSize);
            if (!reader.ok()) return std::nullopt;
            for (size_t i = 0; i < length; ++i) std::memcpy(out + i * pixelSize, value.data(), pixelSize);
        } else {
            const ByteView values = reader.bytes(length * pixelSize);
            if (!reader.ok()) return std::nullopt;
            std::memcpy(out, values.data(), values.size());
        }
        produced += length;
    }
    return pixels;
}

}  // namespace

std::optional<DecodedImage> decodeTga(ByteView bytes) {
    if (bytes.size() < kTgaHeaderSize) return std::nullopt;
    ByteReader reader(bytes);
    const TgaHeader header = readHeader(reader);
    if (!isReadableType(header.imageType)) return std::nullopt;
    const uint8_t bits = header.bitsPerPixel;
    // These depths give pixel sizes of 1, 3 and 4 bytes, the cases the conversion loop below tells
    // apart.
    if (bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    if (!imageSizeFits("TGA", header.width, header.height)) return std::nullopt;
    reader.skip(header.idLength);
    // The colour map lies between the id text and the pixels, so it has to be stepped over even
    // though its colours go unused. Entry sizes round up to whole bytes: 256 entries of 15 bits
    // take 256 x 2 = 512 bytes.
    if (header.colorMapType == 1) reader.skip(size_t{header.colorMapLength} * ((header.colorMapEntryBits + 7u) / 8));
    const size_t pixelSize = bits / 8;
    const std::optional<std::vector<uint8_t>> stored = readStoredPixels(reader, header, pixelSize);
    if (!stored) return std::nullopt;

    DecodedImage image;
    image.width = header.width;
    image.height = header.height;
    image.hasAlpha = pixelSize == 4;
    const size_t outSize = image.bytesPerPixel();
    const size_t rowBytes = size_t{image.width} * outSize;
    image.pixels.resize(rowBytes * image.height);
    const bool topRowFirst = header.descriptor & kTgaTopRowFirst;
    for (size_t y = 0; y < image.height; ++y) {
        const uint8_t* in = stored->data() + y * image.width * pixelSize;
        // Output rows are top first. With height 4 and a bottom-up file, stored row 0 goes to row
        // 3 and stored row 3 to row 0.
        uint8_t* out = image.pixels.data() + (topRowFirst ? y : image.height - 1 - y) * rowBytes;
        for (size_t x = 0; x < image.width; ++x, in += pixelSize, out += outSize) {
            if (pixelSize == 1) {
                // Gray has no channels of its own in the output, so its one value fills red, green
                // and blue.
                out[0] = out[1] = out[2] = in[0];
                continue;
            }
            // Stored blue, green, red (, alpha).
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (pixelSize == 4) out[3] = in[3];
        }
    }
    return image;
}

std::optional<DecodedImage> decodeRawRgba(ByteView bytes, uint32_t width, uint32_t height) {
    // Bytes beyond width x height x 4 are tolerated and ignored; fewer make the call fail.
    if (!imageSizeFits("Raw", width, height) || bytes.size() < size_t{width} * height * 4) return std::nullopt;
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.hasAlpha = true;
    const auto* first = reinterpret_cast<const uint8_t*>(bytes.data());
    image.pixels.assign(first, first + size_t{width} * height * 4);
    return image;
}

// Tests run from firm signatures to the weakest hint, and the first match wins. Formats with a
// magic number must come before TGA, whose header has none.
EImageFormat sniffImageFormat(ByteView bytes) {
    static constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 8) return kImageFormatUnknown;
    if (data[0] == 0xFF && data[1] == 0xD8) return kImageFormatJpeg;
    if (size >= 12 && std::memcmp(data + 8, "WEBP", 4) == 0) return kImageFormatWebp;
    if (std::memcmp(data, kPngSignature, 8) == 0) return kImageFormatPng;
    if (std::memcmp(data, "II\x2A\x00", 4) == 0 || std::memcmp(data, "MM\x00\x2A", 4) == 0) return kImageFormatTiff;
    if (size >= sizeof kTgaFooterSignature &&
        std::memcmp(data + size - sizeof kTgaFooterSignature, kTgaFooterSignature, sizeof kTgaFooterSignature) == 0) {
        return kImageFormatTga;
    }
    // A TGA without the footer is recognised by its image type byte alone, so other data with 2, 3
    // or 10 at offset 2 is reported as TGA too.
    if (size < kTgaHeaderSize) return kImageFormatUnknown;
    ByteReader reader(bytes);
    return isReadableType(readHeader(reader).imageType) ? kImageFormatTga : kImageFormatUnknown;
}

}  // namespace quellix
