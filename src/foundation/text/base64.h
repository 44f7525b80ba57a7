#pragma once

#include <string>

#include "foundation/io/bytes.h"

namespace quellix {

/// RFC 4648, padded, on one line.
std::string base64_encode(ByteView bytes);
/// Stops at the padding, or at any other character outside the alphabet.
std::string base64_decode(std::string_view text);

}  // namespace quellix
