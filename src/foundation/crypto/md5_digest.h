#pragma once

#include <cstdint>
#include <iosfwd>
#include <sstream>
#include <string>

namespace quellix {

// MD5 digests of buffers, string streams and files. Every function zeroes the digest first, and a length of 0 leaves
// it at 16 zero bytes (not the digest of the empty message): stored digests rely on this.

constexpr size_t kMD5Size = 16;
using MD5Digest = unsigned char[kMD5Size];

/// Returns len.
unsigned long MD5_buffer(MD5Digest* digest, const char* data, unsigned long len);
/// Digests up to `length` bytes from `offset` on; returns the bytes digested and clears the stream's error state.
unsigned long MD5_stream(MD5Digest* digest, std::istringstream& stream, unsigned long offset, unsigned long length);
/// The same over a descriptor; a failed seek gives 0, a failed read ends the digest early.
unsigned long long MD5_file64(MD5Digest* digest, int fd, unsigned long long offset, unsigned long long length);
/// 0 when the path cannot be opened.
unsigned long long MD5_file64(MD5Digest* digest, const char* path, unsigned long long offset,
                              unsigned long long length);

/// The 32 upper-case digits. The stream keeps the upper-case flag and the fill '0'; its base is left decimal.
std::ostream& operator<<(std::ostream& stream, const MD5Digest& digest);
void MD52String(std::string* text, const MD5Digest& digest);
/// Two digits of either case per byte, high digit first. A text longer than 32 characters leaves the digest
/// unchanged; missing or bad digits count as 0.
void String2MD5(MD5Digest* digest, const std::string& text);
/// Reads one blank-delimited word, cut or padded with zero bytes to 32 characters.
std::istream& operator>>(std::istream& stream, MD5Digest& digest);

}  // namespace quellix
