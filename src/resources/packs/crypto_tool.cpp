/*
 * Hashes text with the table that myPathTool owns, and hands the word cipher on to DataEncrypt.
 */
#include "resources/packs/crypto_tool.h"

#include "foundation/crypto/data_encrypt.h"
#include "resources/packs/path_tool.h"

namespace quellix {

const std::array<uint32_t, 5 * 256>& myCryptoTool::GetCryptTable() { return myPathTool::CryptTable(); }

uint32_t myCryptoTool::HashString(unsigned long type, const char* text) {
    const auto& table = GetCryptTable();
    uint32_t seed1 = 0x7FED7FED, seed2 = 0xEEEEEEEE;
    // The table holds five blocks of 256 entries, so a larger type would read past its end. The
    // result then equals the hash of an empty text.
    if (type >= 5 || !text) return seed1;
    for (; *text; ++text) {
        const auto c = static_cast<unsigned char>(*text);
        // Only ASCII letters are folded. With type 1, "a" becomes 65 and picks entry 256 + 65 =
        // 321.
        const uint32_t upper = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        seed1 = table[type * 256 + upper] ^ (seed1 + seed2);
        seed2 = upper + seed1 + seed2 + (seed2 << 5) + 3;
    }
    return seed1;
}

// The key is a 32-bit word in every stored file, whatever the width of long.
void myCryptoTool::EncryptDataAsWow(void* data, unsigned long len, unsigned long key) {
    DataEncrypt::EncryptDataAsWow(data, len, static_cast<uint32_t>(key));
}

void myCryptoTool::DecryptDataAsWow(void* data, unsigned long len, unsigned long key) {
    DataEncrypt::DecryptDataAsWow(data, len, static_cast<uint32_t>(key));
}

}  // namespace quellix
