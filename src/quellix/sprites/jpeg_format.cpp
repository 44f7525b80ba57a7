// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <algorithm>
#include <csetjmp>
#include <cstdlib>

#include "quellix/sprites/image_formats.h"

namespace quellix {
namespace {

/// libjpeg's errors jump back here; a stream that ends early is only a warning to libjpeg, but not to us.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool cutShort = false;
};

[[noreturn]] void onJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

void onJpegMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegErrors*>(info->err)->cutShort = true;
}

/// A progressive stream has at most this many scans; each one is a pass over the whole image. Encoders write about ten.
constexpr int kMaxJpegScans = 100;

/// What libjpeg may take for a frame of these sides: its coefficients, two bytes each, kept whole for a progressive
/// stream with each side padded to whole blocks of the largest sampling, and a fixed amount for tables and rows.
size_t jpegWorkingMemory(uint32_t width, uint32_t height, uint32_t components) {
    constexpr size_t kPadding = 64, kFixed = 16 << 20;
    return (size_t{width} + kPadding) * (size_t{height} + kPadding) * components * 2 + kFixed;
}

/// Stops a stream whose scans go past the bound while libjpeg reads it in.
struct JpegProgress {
    jpeg_progress_mgr manager{};
    JpegProgress() { manager.progress_monitor = onProgress; }
    static void onProgress(j_common_ptr info) {
        if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans) {
            info->err->msg_code = JERR_UNKNOWN_MARKER;
            info->err->error_exit(info);
        }
    }
};

/// Where the decoded rows of one stream go.
class JpegTarget {
public:
    /// Rows at most this many at a time.
    static constexpr uint32_t kRowsPerRead = 16;

    /// False refuses the stream's size. Rows have `channels` bytes a pixel.
    virtual bool begin(uint32_t width, uint32_t height, uint32_t channels) = 0;
    /// Whether a grey stream may come as one byte a pixel rather than in the colour space asked for.
    virtual bool takesGrey() const { return false; }
    virtual JSAMPROW row(uint32_t y) = 0;
    /// Rows from `first` on, `count` of them, have been written.
    virtual void written(uint32_t /*first*/, uint32_t /*count*/) {}

protected:
    ~JpegTarget() = default;
};

/// Only plain locals here: the error handler jumps over this frame.
bool readJpeg(ByteView bytes, J_COLOR_SPACE output, JpegTarget& target) {
    if (bytes.empty()) return false;
    jpeg_decompress_struct info;
    JpegErrors errors;
    JpegProgress progress;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onJpegError;
    errors.manager.emit_message = onJpegMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE && target.takesGrey() ? JCS_GRAYSCALE : output;
    // The frame's size is refused before libjpeg sizes its whole-image buffers for it, and those buffers may not grow
    // past what a frame of that size needs.
    jpeg_calc_output_dimensions(&info);
    if (!target.begin(info.output_width, info.output_height, static_cast<uint32_t>(info.output_components))) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.mem->max_memory_to_use = static_cast<long>(
        jpegWorkingMemory(info.image_width, info.image_height, static_cast<uint32_t>(info.num_components)));
    info.progress = &progress.manager;
    jpeg_start_decompress(&info);
    JSAMPROW rows[JpegTarget::kRowsPerRead];
    while (info.output_scanline < info.output_height && !errors.cutShort) {
        const uint32_t first = info.output_scanline;
        const uint32_t count = std::min(JpegTarget::kRowsPerRead, info.output_height - first);
        for (uint32_t i = 0; i < count; ++i) rows[i] = target.row(first + i);
        const uint32_t read = jpeg_read_scanlines(&info, rows, count);
        target.written(first, read);
    }
    if (!errors.cutShort) jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return !errors.cutShort;
}

/// Rows straight into the image's pixels, `channels` bytes a pixel.
class ImageRows final : public JpegTarget {
public:
    ImageRows(DecodedImage& image, uint32_t channels) : m_image(image), m_channels(channels) {}

    bool begin(uint32_t width, uint32_t height, uint32_t) override {
        if (!imageSizeFits("JPEG", width, height)) return false;
        m_image.width = width;
        m_image.height = height;
        m_image.pixels.resize(size_t{width} * height * m_channels);
        return true;
    }
    JSAMPROW row(uint32_t y) override { return m_image.pixels.data() + size_t{y} * m_image.width * m_channels; }

private:
    DecodedImage& m_image;
    const uint32_t m_channels;
};

/// The alpha JPEG's rows, each pixel's mean of R, G and B written over the alpha of the image's pixel. A grey
/// stream is read as grey: its R, G and B would be the same byte three times.
class AlphaRows final : public JpegTarget {
public:
    explicit AlphaRows(DecodedImage& image) : m_image(image) {}

    bool begin(uint32_t width, uint32_t height, uint32_t channels) override {
        if (width != m_image.width || height != m_image.height) return false;
        m_channels = channels;
        m_scratch.resize(size_t{width} * channels * kRowsPerRead);
        return true;
    }
    bool takesGrey() const override { return true; }
    JSAMPROW row(uint32_t y) override {
        return m_scratch.data() + size_t{y % kRowsPerRead} * m_image.width * m_channels;
    }
    void written(uint32_t first, uint32_t count) override {
        const size_t width = m_image.width;
        for (uint32_t y = first; y < first + count; ++y) {
            const uint8_t* source = row(y);
            uint8_t* alpha = m_image.pixels.data() + y * width * 4 + 3;
            if (m_channels == 1) {
                for (size_t x = 0; x < width; ++x, alpha += 4) *alpha = source[x];
                continue;
            }
            for (size_t x = 0; x < width; ++x, source += 3, alpha += 4) {
                *alpha = static_cast<uint8_t>((source[0] + source[1] + source[2]) / 3);
            }
        }
    }

private:
    DecodedImage& m_image;
    std::vector<uint8_t> m_scratch;
    uint32_t m_channels = 3;
};

}  // namespace

std::optional<DecodedImage> decodeJpeg(ByteView bytes) {
    DecodedImage image;
    ImageRows rows(image, 3);
    if (!readJpeg(bytes, JCS_RGB, rows)) return std::nullopt;
    return image;
}

std::optional<DecodedImage> decodeJpegPair(ByteView colour, ByteView alpha) {
    if (alpha.empty()) return decodeJpeg(colour);
    DecodedImage image;
    image.hasAlpha = true;
    // libjpeg writes RGBA with each alpha at 255.
    ImageRows rows(image, 4);
    if (!readJpeg(colour, JCS_EXT_RGBA, rows)) return std::nullopt;
    AlphaRows alphaRows(image);
    if (!readJpeg(alpha, JCS_RGB, alphaRows)) {
        // Stored art relies on a broken alpha JPEG showing its colour opaque.
        for (size_t at = 3; at < image.pixels.size(); at += 4) image.pixels[at] = 255;
    }
    return image;
}

std::optional<Bytes> encodeJpeg(const DecodedImage& image) {
    if (image.pixels.size() < size_t{image.width} * image.height * image.bytesPerPixel()) return std::nullopt;
    jpeg_compress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onJpegError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return std::nullopt;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = image.width;
    info.image_height = image.height;
    info.input_components = static_cast<int>(image.bytesPerPixel());
    info.in_color_space = image.hasAlpha ? JCS_EXT_RGBX : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(image.pixels.data()) +
                       size_t{info.next_scanline} * image.width * image.bytesPerPixel();
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes encoded = toBytes(asBytes(buffer, size));
    std::free(buffer);
    return encoded;
}

}  // namespace quellix
