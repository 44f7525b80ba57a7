/*
 * Enciphers, deciphers and hashes over one generated table. Both cipher directions share a
 * template that differs in which word it feeds back as plain text, and the public wrappers fix the
 * table row. The hashes differ in how they supply units to one shared loop. Cipher and hash loops
 * build the table first, so their callers need no set-up, but code that reads the table directly
 * must call InitCryptTable itself.
 */
#include "foundation/crypto/data_encrypt.h"

#include <cstring>
#include <mutex>

namespace quellix {
namespace {

constexpr size_t kHashTableRow = 3;
constexpr size_t kDataRow = 4;
constexpr uint32_t kCipherSeed = 0xEEEEEEEE;
constexpr uint32_t kHashSeed = 0x7FED7FED;

// The key sequence depends on the starting key alone, not on the data: key 0 is followed by
// 0x10F11111.
uint32_t nextKey(uint32_t key) { return ((~key << 21) + 0x11111111) | (key >> 11); }

template <bool Encipher>
void cipher(size_t row, void* data, unsigned long len, uint32_t key) {
    DataEncrypt::InitCryptTable();
    auto* bytes = static_cast<unsigned char*>(data);
    uint32_t s = kCipherSeed;
    // With len 10, the words at 0 and 4 are processed and bytes 8 and 9 stay as they are.
    for (unsigned long i = 0; i + 4 <= len; i += 4) {
        uint32_t word;  // the buffer need not be aligned
        std::memcpy(&word, bytes + i, 4);
        s += DataEncrypt::mCryptTable[row * DataEncrypt::kRowSize + (key & 0xFF)];
        const uint32_t stored = word ^ (key + s);
        // The sum must be fed with plain text in both directions: enciphering reads it,
        // deciphering has just produced it. Each word thus depends on those before it, and a
        // buffer can't be deciphered from the middle.
        const uint32_t plain = Encipher ? word : stored;
        key = nextKey(key);
        s = plain + s + (s << 5) + 3;
        std::memcpy(bytes + i, &stored, 4);
    }
}

/// Hashes units until `next` reports that there are no more.
template <class Next>
unsigned long hashUnits(unsigned long type, Next next) {
    DataEncrypt::InitCryptTable();
    if (type >= DataEncrypt::kRows) return 0;
    uint32_t a = kHashSeed, b = 0xEEEEEEEE;
    for (uint32_t unit; next(unit);) {
        const size_t index = type * DataEncrypt::kRowSize + unit;
        // Units above 255 run on into later rows: type 1 with unit 300 gives index 556, row 2
        // column 44. The test on unit itself also keeps a wrapped index from passing.
        if (unit >= DataEncrypt::mCryptTable.size() || index >= DataEncrypt::mCryptTable.size()) return 0;
        a = DataEncrypt::mCryptTable[index] ^ (a + b);
        b = unit + a + b + (b << 5) + 3;
    }
    // Empty input gives the seed 0x7FED7FED, not 0.
    return a;
}

unsigned long hashBytes(unsigned long type, const unsigned char* bytes, size_t len) {
    size_t i = 0;
    // The comma expression yields true whatever the byte, so zero bytes are hashed too and the
    // length alone ends the input.
    return hashUnits(type, [&](uint32_t& unit) { return i < len && (unit = bytes[i++], true); });
}

}  // namespace

void DataEncrypt::InitCryptTable() {
    static std::once_flag built;
    std::call_once(built, [] {
        uint32_t seed = 0x00100001;
        // Columns must be the outer loop, because every entry takes the next two values of one
        // sequence. The first two give 0x55C6 and 0x36E2, so entry 0 is 0x55C636E2.
        for (size_t column = 0; column < kRowSize; ++column) {
            for (size_t row = 0; row < kRows; ++row) {
                seed = (seed * 125 + 3) % 0x2AAAAB;
                const uint32_t high = seed & 0xFFFF;
                seed = (seed * 125 + 3) % 0x2AAAAB;
                const uint32_t low = seed & 0xFFFF;
                mCryptTable[row * kRowSize + column] = high << 16 | low;
            }
        }
        // Set last, once the table is full; call_once, not this flag, makes other threads wait.
        m_is_init = true;
    });
}

void DataEncrypt::EncryptDataAsWow(void* data, unsigned long len, unsigned int key) {
    cipher<true>(kDataRow, data, len, key);
}
void DataEncrypt::DecryptDataAsWow(void* data, unsigned long len, unsigned int key) {
    cipher<false>(kDataRow, data, len, key);
}
void DataEncrypt::EncryptHashTableData(void* data, unsigned long len, unsigned int key) {
    cipher<true>(kHashTableRow, data, len, key);
}
void DataEncrypt::DecryptHashTableData(void* data, unsigned long len, unsigned int key) {
    cipher<false>(kHashTableRow, data, len, key);
}

unsigned long DataEncrypt::HashString(unsigned long type, const std::string& text) {
    return hashBytes(type, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

unsigned long DataEncrypt::HashRawStr(unsigned long type, const char* text) {
    return hashBytes(type, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

unsigned long DataEncrypt::HashData(unsigned long type, const void* data, unsigned long len) {
    return hashBytes(type, static_cast<const unsigned char*>(data), len);
}

unsigned long DataEncrypt::HashDataForString(unsigned long type, const void* data, unsigned long unit) {
    // A larger unit would overrun the 4-byte value that the copy below fills.
    if (unit != 1 && unit != 2 && unit != 4) return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    return hashUnits(type, [&](uint32_t& value) {
        value = 0;
        std::memcpy(&value, bytes, unit);  // little-endian units, possibly unaligned
        bytes += unit;
        return value != 0;
    });
}

}  // namespace quellix
