#pragma once

#include <array>
#include <cstdint>

namespace quellix {

/// The published forms of the path hash and of the word cipher over the same table: the hash upper-cases each
/// character first. The ciphers work on whole 32-bit words in place; a trailing part shorter than a word stays plain.
class myCryptoTool {
public:
    static const std::array<uint32_t, 5 * 256>& GetCryptTable();
    static uint32_t HashString(unsigned long type, const char* text);
    static void EncryptDataAsWow(void* data, unsigned long len, unsigned long key);
    static void DecryptDataAsWow(void* data, unsigned long len, unsigned long key);
};

}  // namespace quellix
