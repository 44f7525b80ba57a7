#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace quellix {

// XXTEA over byte buffers, as the game servers speak it: the bytes are read as little-endian words, and the plain
// length travels as an extra last word inside the ciphertext. The key is 16 bytes; a shorter key counts as followed
// by zero bytes, and it ends at its first zero byte.

/// The block cipher itself, in place over two or more words.
void xxteaEncipher(std::span<uint32_t> words, const std::array<uint32_t, 4>& key);
void xxteaDecipher(std::span<uint32_t> words, const std::array<uint32_t, 4>& key);

/// Null for an empty input.
std::unique_ptr<unsigned char[]> xxtea_encrypt(const unsigned char* data, size_t len, std::string_view key,
                                               size_t* out_len);
/// The plain bytes followed by one zero byte that out_len does not count. Null when the input is not a ciphertext.
std::unique_ptr<unsigned char[]> xxtea_decrypt(const unsigned char* data, size_t len, std::string_view key,
                                               size_t* out_len);

}  // namespace quellix
