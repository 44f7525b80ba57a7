/*
 * Enciphers byte buffers with XXTEA, under a key of up to 16 bytes. Encryption packs the data into
 * 32-bit words, appends the byte length as a last word and enciphers them all together; decryption
 * reverses this and uses the length word to cut the padding off. The span functions work in place
 * on words and need at least one, while the byte functions return new buffers, or null on failure.
 */
#include "foundation/crypto/xxtea.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quellix {
namespace {

constexpr uint32_t kDelta = 0x9E3779B9;
constexpr size_t kKeySize = 16;

using Words = std::vector<uint32_t>;

Words toWords(const unsigned char* data, size_t len, bool withLength) {
    // Five bytes with a length word make 3 words: two of data, padded with zeros, and one that
    // holds 5.
    Words words((len + 3) / 4 + (withLength ? 1 : 0), 0);
    if (len > 0) std::memcpy(words.data(), data, std::min(len, words.size() * 4));
    if (withLength) words.back() = static_cast<uint32_t>(len);
    return words;
}

/// Null when the length word does not fit the number of words.
std::unique_ptr<unsigned char[]> toBytes(const Words& words, bool withLength, size_t* out_len) {
    size_t len = words.size() * 4;
    if (withLength) {
        const size_t stored = words.back();
        // The length must lie within the last data word: for 12 bytes in all, 5 to 8 pass. A wrong
        // key or damaged data is noticed by this test alone, so some of it can still pass.
        if (stored + 7 < len || stored + 4 > len) return nullptr;
        len = stored;
    }
    // One extra zero byte follows the data and is not counted in out_len.
    auto bytes = std::make_unique<unsigned char[]>(len + 1);
    std::memcpy(bytes.get(), words.data(), len);
    bytes[len] = 0;
    *out_len = len;
    return bytes;
}

std::array<uint32_t, 4> toKey(std::string_view key) {
    // The key ends at its first zero byte or after 16 bytes. What is missing stays zero.
    key = key.substr(0, std::min(key.find('\0'), kKeySize));
    std::array<uint32_t, 4> words{};
    std::memcpy(words.data(), key.data(), key.size());
    return words;
}

uint32_t mix(uint32_t sum, uint32_t y, uint32_t z, size_t p, uint32_t e, const std::array<uint32_t, 4>& k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

}  // namespace

void xxteaEncipher(std::span<uint32_t> v, const std::array<uint32_t, 4>& k) {
    const size_t n = v.size();
    uint32_t sum = 0, z = v[n - 1];
    // Short data gets more rounds: 2 words take 32, 3 take 23, and 53 or more take 6.
    for (size_t rounds = 6 + 52 / n; rounds > 0; --rounds) {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        // The words form a ring: each uses its left neighbour's new value, and the last one uses
        // the already changed v[0].
        for (size_t p = 0; p < n; ++p) z = v[p] += mix(sum, v[(p + 1) % n], z, p, e, k);
    }
}

void xxteaDecipher(std::span<uint32_t> v, const std::array<uint32_t, 4>& k) {
    const size_t n = v.size();
    const size_t rounds = 6 + 52 / n;
    // Starts from the sum of the last enciphering round, wrapped to 32 bits, and counts down to
    // undo the rounds in reverse.
    uint32_t sum = static_cast<uint32_t>(rounds * kDelta), y = v[0];
    for (size_t round = 0; round < rounds; ++round, sum -= kDelta) {
        const uint32_t e = (sum >> 2) & 3;
        // Running p downwards restores each word while its neighbours hold the values they had
        // when it was enciphered.
        for (size_t p = n; p-- > 0;) y = v[p] -= mix(sum, y, v[(p + n - 1) % n], p, e, k);
    }
}

std::unique_ptr<unsigned char[]> xxtea_encrypt(const unsigned char* data, size_t len, std::string_view key,
                                               size_t* out_len) {
    if (len == 0) return nullptr;
    Words words = toWords(data, len, true);
    xxteaEncipher(words, toKey(key));
    // The length word is part of the ciphertext here, so 5 bytes of input give 12 bytes of output.
    return toBytes(words, false, out_len);
}

std::unique_ptr<unsigned char[]> xxtea_decrypt(const unsigned char* data, size_t len, std::string_view key,
                                               size_t* out_len) {
    // Every ciphertext holds at least one data word and the length word.
    if (len < 8) return nullptr;
    Words words = toWords(data, len, false);
    xxteaDecipher(words, toKey(key));
    return toBytes(words, true, out_len);
}

}  // namespace quellix
