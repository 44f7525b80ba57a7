#pragma once

#include <string>

#include "foundation/io/bytes.h"

namespace quellix {

/// Two upper-case digits for each byte.
std::string BinToHex(ByteView bytes);
/// Only 0 to 9 and upper-case A to F are digits; any other character counts as 0.
Bytes HexToBin(std::string_view hex);
/// The value of a digit in either case, or -1.
int hex_char_value(char digit);

}  // namespace quellix
