/*
 * Hashes strings and enciphers or deciphers buffers in place, all from one table of five rows of
 * 256 words that `myPathTool` supplies. Both buffer methods share one template.
 */
#include "resources/service/crypto_tool.h"

#include <cstring>

#include "resources/service/path_tool.h"

namespace quellix {
namespace {

constexpr size_t kCipherRow = 4;

template <bool Encipher>
void cipher(void* data, unsigned long len, uint32_t key) {
    const auto& table = myCryptoTool::GetCryptTable();
    auto* bytes = static_cast<unsigned char*>(data);
    uint32_t seed = 0xEEEEEEEE;
    // Only whole words change: of 10 bytes, the words at 0 and 4 are processed and the last 2
    // bytes stay as they are.
    for (unsigned long offset = 0; offset + 4 <= len; offset += 4) {
        uint32_t word;  // the buffer need not be aligned
        std::memcpy(&word, bytes + offset, 4);
        seed += table[kCipherRow * 256 + (key & 0xFF)];
        const uint32_t changed = word ^ (key + seed);
        // The seed has to follow the plain word in both directions, or deciphering would go astray
        // after the first word.
        const uint32_t plain = Encipher ? word : changed;
        key = ((~key << 21) + 0x11111111) | (key >> 11);
        seed = plain + seed + (seed << 5) + 3;
        std::memcpy(bytes + offset, &changed, 4);
    }
}

}  // namespace

const std::array<uint32_t, 5 * 256>& myCryptoTool::GetCryptTable() { return myPathTool::CryptTable(); }

uint32_t myCryptoTool::HashString(unsigned long type, const char* text) {
    const auto& table = GetCryptTable();
    uint32_t seed1 = 0x7FED7FED, seed2 = 0xEEEEEEEE;
    // A type above 4 or a null text gives the same result as an empty text.
    if (type >= 5 || !text) return seed1;
    for (; *text; ++text) {
        const auto c = static_cast<unsigned char>(*text);
        // Letters a to z hash as capitals: 'a' (97) uses column 65, as 'A' does.
        const uint32_t upper = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        seed1 = table[type * 256 + upper] ^ (seed1 + seed2);
        seed2 = upper + seed1 + seed2 + (seed2 << 5) + 3;
    }
    return seed1;
}

void myCryptoTool::EncryptDataAsWow(void* data, unsigned long len, unsigned long key) {
    cipher<true>(data, len, static_cast<uint32_t>(key));
}

void myCryptoTool::DecryptDataAsWow(void* data, unsigned long len, unsigned long key) {
    cipher<false>(data, len, static_cast<uint32_t>(key));
}

}  // namespace quellix
