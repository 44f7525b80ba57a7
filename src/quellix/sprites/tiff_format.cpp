/*
 * Decodes a TIFF held in memory by giving libtiff a set of callbacks that behave like a read-only
 * file. The callbacks share a TiffSource on decodeTiff's stack, which carries the read position
 * from call to call and must outlive the TIFF handle. libtiff converts the picture to RGBA itself,
 * and its error messages go to the log.
 */
#include <tiffio.h>

#include <cstring>
#include <mutex>

#include "foundation/log/log.h"
#include "quellix/sprites/image_formats.h"

namespace quellix {
namespace {

/// The stream libtiff reads, as a file of its own.
struct TiffSource {
    ByteView bytes;
    toff_t position = 0;
};

// Returns fewer bytes than asked near the end and 0 at or past it, as a file read would.
tsize_t readTiff(thandle_t handle, tdata_t into, tsize_t count) {
    auto* source = static_cast<TiffSource*>(handle);
    if (count <= 0 || source->position >= source->bytes.size()) return 0;
    const size_t taken = std::min<size_t>(static_cast<size_t>(count), source->bytes.size() - source->position);
    std::memcpy(into, source->bytes.data() + source->position, taken);
    source->position += taken;
    return static_cast<tsize_t>(taken);
}

tsize_t writeTiff(thandle_t, tdata_t, tsize_t) { return 0; }

toff_t seekTiff(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<TiffSource*>(handle);
    const toff_t base = whence == SEEK_CUR ? source->position : whence == SEEK_END ? source->bytes.size() : 0;
    // The offset is unsigned, so a backward seek arrives as a huge number and the addition wraps
    // to the right place: from the end of 100 bytes, -8 gives 92.
    source->position = base + offset;
    return source->position;
}

int closeTiff(thandle_t) { return 0; }
toff_t sizeTiff(thandle_t handle) { return static_cast<TiffSource*>(handle)->bytes.size(); }
// Returning 0 says that mapping is unavailable, so libtiff goes through readTiff; the "m" in the
// open mode asks for the same.
int mapTiff(thandle_t, tdata_t*, toff_t*) { return 0; }
void unmapTiff(thandle_t, tdata_t, toff_t) {}

void logTiffError(const char* module, const char* format, va_list arguments) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, arguments);
    CCLog(kLogWarning, "TIFF: %s: %s", module ? module : "", text);
}

void ignoreTiffWarning(const char*, const char*, va_list) {}

}  // namespace

std::optional<DecodedImage> decodeTiff(ByteView bytes) {
    static std::once_flag handlersSet;
    // The handlers are global to libtiff, hence set once for the process, however many threads
    // decode.
    std::call_once(handlersSet, [] {
        TIFFSetErrorHandler(logTiffError);
        TIFFSetWarningHandler(ignoreTiffWarning);
    });
    TiffSource source{bytes};
    TIFF* tiff =
        TIFFClientOpen("memory", "rm", &source, readTiff, writeTiff, seekTiff, closeTiff, sizeTiff, mapTiff, unmapTiff);
    if (!tiff) return std::nullopt;
    // Zero stays in place when a tag is absent, as TIFFGetField then leaves its argument alone.
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::optional<DecodedImage> image;
    if (imageSizeFits("TIFF", width, height)) {
        // Each pixel is one native word with R in its lowest byte, which is R, G, B, A in memory.
        std::vector<uint32_t> raster(size_t{width} * height);
        // The final 1 makes libtiff stop at the first error, so a partly read picture is not
        // returned.
        if (TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 1)) {
            image.emplace();
            image->width = width;
            image->height = height;
            image->hasAlpha = true;
            image->premultiplied = true;
            image->pixels.resize(raster.size() * 4);
            std::memcpy(image->pixels.data(), raster.data(), image->pixels.size());
        }
    }
    TIFFClose(tiff);
    return image;
}

}  // namespace quellix
