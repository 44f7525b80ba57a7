/*
 * Computes MD5 digests of memory, string streams and files, and converts them to and from hex
 * text. Streams and descriptors share one loop that asks a callback for pieces, while a buffer is
 * digested in one step. The path form opens a descriptor and hands over to the descriptor form.
 * The text operators work through String2MD5 and an output stream, so both string and stream forms
 * agree.
 */
#include "foundation/crypto/md5_digest.h"

#include <fcntl.h>
#include <md5.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iomanip>
#include <istream>
#include <ostream>

#include "foundation/text/hex.h"

namespace quellix {
namespace {

constexpr size_t kPieceSize = 1024;

/// Digests what `read` hands back, piece by piece, until a piece comes back short. Returns the bytes digested.
template <class Read>
unsigned long long digestPieces(MD5Digest* digest, unsigned long long length, Read read) {
    MD5_CTX context;
    MD5Init(&context);
    unsigned long long total = 0;
    uint8_t piece[kPieceSize];
    for (;;) {
        // For length 1500 the requests are 1024 and 476, and the second, being short, ends the
        // loop. For length 2048 a third request of 0 bytes ends it.
        const size_t wanted = static_cast<size_t>(std::min<unsigned long long>(kPieceSize, length - total));
        const long long got = read(piece, wanted);
        if (got <= 0) break;
        MD5Update(&context, piece, static_cast<size_t>(got));
        total += static_cast<unsigned long long>(got);
        if (static_cast<size_t>(got) < kPieceSize) break;
    }
    // When nothing was read, MD5Final is skipped so that the zeros stored by the caller stay in
    // place.
    if (total > 0) MD5Final(*digest, &context);
    return total;
}

}  // namespace

unsigned long MD5_buffer(MD5Digest* digest, const char* data, unsigned long len) {
    std::memset(*digest, 0, kMD5Size);
    if (len == 0) return 0;
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(data), len);
    MD5Final(*digest, &context);
    return len;
}

unsigned long MD5_stream(MD5Digest* digest, std::istringstream& stream, unsigned long offset, unsigned long length) {
    std::memset(*digest, 0, kMD5Size);
    if (length == 0) return 0;
    // An offset past the end makes the seek fail; the reads then deliver nothing and the result is
    // 0 with a zero digest.
    stream.seekg(static_cast<std::streamoff>(offset));
    const unsigned long long total = digestPieces(digest, length, [&](uint8_t* piece, size_t wanted) {
        stream.read(reinterpret_cast<char*>(piece), static_cast<std::streamsize>(wanted));
        return static_cast<long long>(stream.gcount());
    });
    // Reading up to the end sets the end and fail bits, which would make the stream's later reads
    // fail.
    stream.clear();
    return static_cast<unsigned long>(total);
}

unsigned long long MD5_file64(MD5Digest* digest, int fd, unsigned long long offset, unsigned long long length) {
    std::memset(*digest, 0, kMD5Size);
    // The seek moves the descriptor's own position, which is not put back afterwards.
    if (length == 0 || lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(-1)) return 0;
    return digestPieces(digest, length, [&](uint8_t* piece, size_t wanted) {
        ssize_t got;
        do got = read(fd, piece, wanted);
        while (got < 0 && errno == EINTR);
        return static_cast<long long>(got);
    });
}

unsigned long long MD5_file64(MD5Digest* digest, const char* path, unsigned long long offset,
                              unsigned long long length) {
    // Cleared here as well because a failed open returns before the descriptor form can do it.
    std::memset(*digest, 0, kMD5Size);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const unsigned long long total = MD5_file64(digest, fd, offset, length);
    close(fd);
    return total;
}

std::ostream& operator<<(std::ostream& stream, const MD5Digest& digest) {
    stream << std::hex << std::uppercase << std::setfill('0');
    // setw lasts for one output, so it is repeated for each byte. The cast prints a number instead
    // of a character: 10 gives "0A".
    for (unsigned char byte : digest) stream << std::setw(2) << static_cast<unsigned>(byte);
    return stream << std::dec;
}

void MD52String(std::string* text, const MD5Digest& digest) {
    // A local stream keeps the changed format flags away from other streams.
    std::ostringstream stream;
    stream << digest;
    *text = stream.str();
}

void String2MD5(MD5Digest* digest, const std::string& text) {
    if (text.size() > 2 * kMD5Size) return;
    std::memset(*digest, 0, kMD5Size);
    // A position past the end, or a negative digit value, becomes 0: the text "7" makes the first
    // byte 0x70 and the others 0.
    const auto digit = [&](size_t i) { return i < text.size() ? std::max(hex_char_value(text[i]), 0) : 0; };
    for (size_t i = 0; i < kMD5Size; ++i)
        (*digest)[i] = static_cast<unsigned char>(digit(2 * i) << 4 | digit(2 * i + 1));
}

std::istream& operator>>(std::istream& stream, MD5Digest& digest) {
    std::string word;
    stream >> word;
    // The fixed size passes String2MD5's length test, so a long word is cut here, not refused, and
    // the digest is overwritten either way.
    word.resize(2 * kMD5Size, '\0');
    String2MD5(&digest, word);
    return stream;
}

}  // namespace quellix
