/*
 * Converts between bytes and base64 by passing them through a bit buffer, eight bits on one side
 * and six on the other.
 */
#include "foundation/text/base64.h"

#include <cstdint>

namespace quellix {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string base64_encode(ByteView bytes) {
    std::string text;
    uint32_t bits = 0;
    int bitCount = 0;
    for (std::byte byte : bytes) {
        bits = bits << 8 | std::to_integer<uint32_t>(byte);
        // The byte 0x4D gives 19, "T", and leaves two bits over.
        for (bitCount += 8; bitCount >= 6; bitCount -= 6) text += kAlphabet[bits >> (bitCount - 6) & 63];
    }
    // Those two bits, 01, are filled up to 010000, "Q", and padding makes it "TQ==".
    if (bitCount > 0) text += kAlphabet[bits << (6 - bitCount) & 63];
    while (text.size() % 4 != 0) text += '=';
    return text;
}

std::string base64_decode(std::string_view text) {
    std::string bytes;
    uint32_t bits = 0;
    int bitCount = 0;
    for (char digit : text) {
        const size_t value = kAlphabet.find(digit);
        if (value == kAlphabet.npos) break;
        bits = bits << 6 | static_cast<uint32_t>(value);
        // For "TQ" the buffer holds 1232, and 1232 >> 4 is 0x4D; the four bits left over are
        // dropped.
        for (bitCount += 6; bitCount >= 8; bitCount -= 8) bytes += static_cast<char>(bits >> (bitCount - 8));
    }
    return bytes;
}

}  // namespace quellix
