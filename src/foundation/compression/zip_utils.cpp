/*
 * Turns zlib, gzip and "CCZ!" data into malloc'ed buffers, and writes text as gzip. Inflation in
 * memory drives zlib's streaming call by hand over an array that grows up to a fixed cap. Gzip
 * files go through zlib's own file reader with a buffer growing behind it, while a container is
 * loaded whole, its header checked and its body inflated in one call. The methods keep no state
 * between calls.
 */
#include "foundation/compression/zip_utils.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/io/byte_reader.h"
#include "foundation/io/whole_file.h"
#include "foundation/log/log.h"

namespace quellix {
namespace {

constexpr int kDetectHeader = 15 + 32;  // the largest window, with a zlib or gzip header
constexpr unsigned kGZipChunk = 512 * 1024;

// The "CCZ!" header, big-endian: signature, compression type (0 zlib), version (0 to 2), 4 reserved bytes, the
// plain length; one zlib stream follows.
constexpr std::string_view kCCZSignature = "CCZ!";
constexpr size_t kCCZHeaderSize = 16;
constexpr uint16_t kCCZLatestVersion = 2;
// No zlib stream expands its input by more than this, so a larger length in a header cannot be met.
constexpr uint64_t kMaxInflateRatio = 1032;

// The file readers call this before they store null through out, so a null pointer ends in -1 with
// the failure logged.
bool checkOut(unsigned char** out) {
    if (out) return true;
    logFailedAssertion("out");
    logFailedAssertion("&*out");
    return false;
}

}  // namespace

int ZipUtils::ccInflateMemoryWithHint(const unsigned char* in, unsigned in_len, unsigned char** out, unsigned* out_len,
                                      unsigned hint) {
    *out_len = 0;
    unsigned size = std::min(hint, kMaxInflatedLength);
    *out = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (!*out) return Z_MEM_ERROR;

    z_stream stream{};
    if (int result = inflateInit2(&stream, kDetectHeader); result != Z_OK) return result;
    stream.next_in = const_cast<unsigned char*>(in);
    stream.avail_in = in_len;
    stream.next_out = *out;
    stream.avail_out = size;
    for (;;) {
        const int result = inflate(&stream, Z_NO_FLUSH);
        *out_len = static_cast<unsigned>(stream.total_out);
        if (result == Z_STREAM_END) return inflateEnd(&stream);
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR) {
            inflateEnd(&stream);
            // Z_NEED_DICT is a positive code and no preset dictionary is supplied here, so it is
            // reported as damaged data.
            return result == Z_NEED_DICT ? Z_DATA_ERROR : result;
        }
        if (stream.avail_out > 0) {  // room left, so the input ran out before the stream's end
            inflateEnd(&stream);
            return Z_BUF_ERROR;
        }
        if (size >= kMaxInflatedLength) {
            inflateEnd(&stream);
            return Z_MEM_ERROR;
        }
        // Doubling zero would stay zero, so a hint of 0 moves to 1024. The default 256 KiB reaches
        // the 64 MiB cap after 8 doublings, and size * 2 cannot wrap because size is below the cap
        // here.
        const unsigned grown = size == 0 ? 1024 : std::min(size * 2, kMaxInflatedLength);
        auto* larger = static_cast<unsigned char*>(std::realloc(*out, grown));
        // A failed realloc leaves the old block alive and *out still points to it, so the caller
        // can free it.
        if (!larger) {
            inflateEnd(&stream);
            return Z_MEM_ERROR;
        }
        *out = larger;
        // realloc may have moved the array. Its old part is full, so output resumes at offset
        // size.
        stream.next_out = larger + size;
        stream.avail_out = grown - size;
        size = grown;
    }
}

int ZipUtils::ccInflateMemoryWithHint(const unsigned char* in, unsigned in_len, unsigned char** out, unsigned hint) {
    unsigned length = 0;
    if (ccInflateMemoryWithHint(in, in_len, out, &length, hint) != Z_OK) {
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    // A valid stream of no plain bytes also returns 0, but with *out set.
    return static_cast<int>(length);
}

int ZipUtils::ccInflateMemory(const unsigned char* in, unsigned in_len, unsigned char** out) {
    return ccInflateMemoryWithHint(in, in_len, out, kDefaultHint);
}

int ZipUtils::ccInflateGZipFile(const char* path, unsigned char** out) {
    if (!checkOut(out)) return -1;
    *out = nullptr;
    gzFile file = gzopen(path, "rb");
    if (!file) return -1;

    // The step doubles before each growth, so the buffer goes from 512 KiB to 1.5, 3.5 and 7.5
    // MiB.
    size_t size = kGZipChunk, total = 0, chunk = kGZipChunk;
    auto* buffer = static_cast<unsigned char*>(std::malloc(size));
    bool failed = !buffer;
    while (!failed) {
        const int got = gzread(file, buffer + total, static_cast<unsigned>(size - total));
        if (got < 0) {
            failed = true;
            break;
        }
        total += static_cast<size_t>(got);
        // A short count means the data ended. A full buffer needs another pass even when the file
        // ended exactly there.
        if (total < size) break;
        chunk *= 2;
        auto* larger = static_cast<unsigned char*>(std::realloc(buffer, size + chunk));
        if (!larger) {
            failed = true;
            break;
        }
        buffer = larger;
        size += chunk;
    }
    // The reader hands out what it could of a cut stream, and passes a file that is no gzip through as it is.
    int error = Z_OK;
    // The error state and gzdirect must be asked for before gzclose, which frees the handle.
    gzerror(file, &error);
    failed = failed || error != Z_OK || gzdirect(file) || total > INT32_MAX;
    gzclose(file);
    if (failed) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(total);
}

int ZipUtils::ccInflateCCZFile(const char* path, unsigned char** out) {
    if (!checkOut(out)) return -1;
    *out = nullptr;
    const std::optional<Bytes> file = readFile(path);
    if (!file || file->size() < kCCZHeaderSize) return -1;

    // The reads take 4 + 2 + 2 + 4 + 4 bytes in file order, the whole 16-byte header, which the
    // size test above has shown to be there.
    ByteReader header(*file);
    const bool isCCZ = asText(header.bytes(kCCZSignature.size())) == kCCZSignature;
    const auto compression = header.readBigEndian<uint16_t>();
    const auto version = header.readBigEndian<uint16_t>();
    header.skip(4);
    const auto length = header.readBigEndian<uint32_t>();
    if (!isCCZ || compression != 0 || version > kCCZLatestVersion) return -1;

    const ByteView stream = ByteView(*file).subspan(kCCZHeaderSize);
    // A 100-byte stream gets at most 103,200 bytes, whatever length the header claims. uncompress
    // then replaces this capacity with the real length, so a shorter body succeeds and one that
    // overruns the buffer fails.
    uLongf inflated = static_cast<uLongf>(std::min<uint64_t>(length, stream.size() * kMaxInflateRatio));
    if (inflated > INT32_MAX) return -1;
    auto* buffer = static_cast<unsigned char*>(std::malloc(inflated ? inflated : 1));
    if (!buffer) return -1;
    if (uncompress(buffer, &inflated, reinterpret_cast<const Bytef*>(stream.data()), stream.size()) != Z_OK) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(inflated);
}

int ZipUtils::CompressToGZipFile(const unsigned char* text, const char* path) {
    gzFile file = gzopen(path, "wb");
    if (!file) return -1;
    const size_t length = std::strlen(reinterpret_cast<const char*>(text));
    const int written = length > 0 ? gzwrite(file, text, static_cast<unsigned>(length)) : 0;
    // gzclose writes out what zlib still buffers, so a write error may first show here.
    const bool closed = gzclose(file) == Z_OK;
    return written >= 0 && static_cast<size_t>(written) == length && closed ? 0 : -2;
}

}  // namespace quellix
