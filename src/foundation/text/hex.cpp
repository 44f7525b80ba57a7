/*
 * Converts bytes to uppercase hexadecimal text and back, two digits to a byte with the high half
 * first.
 */
#include "foundation/text/hex.h"

namespace quellix {
namespace {

constexpr std::string_view kDigits = "0123456789ABCDEF";

}  // namespace

std::string BinToHex(ByteView bytes) {
    std::string hex;
    for (std::byte byte : bytes) {
        hex += kDigits[std::to_integer<int>(byte) >> 4];
        hex += kDigits[std::to_integer<int>(byte) & 0xF];
    }
    return hex;
}

Bytes HexToBin(std::string_view hex) {
    // Characters outside kDigits count as 0, so "a" does too, although hex_char_value gives 10 for
    // it.
    const auto valueOf = [](char digit) { return kDigits.find(digit) == kDigits.npos ? 0 : hex_char_value(digit); };
    Bytes bytes;
    // An odd last digit is dropped: "4D5" gives the single byte 0x4D.
    for (; hex.size() >= 2; hex.remove_prefix(2)) bytes.push_back(std::byte(valueOf(hex[0]) << 4 | valueOf(hex[1])));
    return bytes;
}

int hex_char_value(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    return -1;
}

}  // namespace quellix
