/*
 * Holds the size limit that image readers ask about before they allocate.
 */
#include "quellix/sprites/image_formats.h"

#include <cinttypes>

#include "foundation/log/log.h"

namespace quellix {

bool imageSizeFits(const char* kind, uint64_t width, uint64_t height) {
    if (width == 0 || height == 0) return false;
    // The pixel limit is inclusive: 16384 x 4096 just passes, 16384 x 4097 does not.
    if (width <= kMaxImageSide && height <= kMaxImageSide && width * height <= kMaxImagePixels) return true;
    CCLog(kLogError,
          "%s image of %" PRIu64 " x %" PRIu64 " pixels refused: an image has at most %u pixels a side and %" PRIu64
          " in all",
          kind, width, height, kMaxImageSide, kMaxImagePixels);
    return false;
}

}  // namespace quellix
