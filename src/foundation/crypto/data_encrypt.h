#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace quellix {

/// A word cipher and string hashes over one published table of 5 rows of 256 words. Script packs, cookie files and
/// the update's difference list are enciphered with it, so the table and the ciphers must never change.
///
/// The ciphers work on whole 32-bit words in place; the last len mod 4 bytes stay plain. The table is built once, on
/// first use, under a once-guard: the resource workers hash paths with it while the GL thread deciphers.
class DataEncrypt {
public:
    static constexpr size_t kRows = 5;
    static constexpr size_t kRowSize = 256;

    static void InitCryptTable();
    static void EncryptDataAsWow(void* data, unsigned long len, unsigned int key);
    static void DecryptDataAsWow(void* data, unsigned long len, unsigned int key);
    static void EncryptHashTableData(void* data, unsigned long len, unsigned int key);
    static void DecryptHashTableData(void* data, unsigned long len, unsigned int key);

    // The hashes take the row (0 to 4) as their type. A type or a unit beyond the table gives 0.
    static unsigned long HashString(unsigned long type, const std::string& text);
    static unsigned long HashRawStr(unsigned long type, const char* text);
    static unsigned long HashData(unsigned long type, const void* data, unsigned long len);
    /// A zero-terminated sequence of units of 1, 2 or 4 bytes; 0 for any other unit size.
    static unsigned long HashDataForString(unsigned long type, const void* data, unsigned long unit);

    static inline std::array<uint32_t, kRows * kRowSize> mCryptTable{};
    static inline std::atomic<bool> m_is_init = false;
};

}  // namespace quellix
