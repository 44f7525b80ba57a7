/*
 * Compresses into a buffer of zlib's worst-case size, then cuts it to the length that `compress`
 * wrote back into `size`.
 */
#include "support/deflated_text.h"

#include <zlib.h>

namespace quellix {

std::string deflated(std::string_view text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
             static_cast<uLong>(text.size()));
    out.resize(size);
    return out;
}

}  // namespace quellix
