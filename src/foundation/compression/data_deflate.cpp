#include "foundation/compression/data_deflate.h"

#include <zlib.h>

#include <cstring>

namespace quellix {
namespace {

constexpr int kLevel = 1;

}  // namespace

int DataDeflate::Deflate(char* dst, unsigned dst_capacity, const char* src, unsigned src_len) {
    uLongf written = dst_capacity;
    if (compress2(reinterpret_cast<Bytef*>(dst), &written, reinterpret_cast<const Bytef*>(src), src_len, kLevel) !=
        Z_OK) {
        return -1;
    }
    return static_cast<int>(written);
}

int DataDeflate::Inflate(const char* src, unsigned src_len, char* dst, unsigned expected) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return -1;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(src));
    stream.avail_in = src_len;
    stream.next_out = reinterpret_cast<Bytef*>(dst);
    stream.avail_out = expected;
    // With the whole input and output at hand, anything short of the stream's end means that one of them ran out.
    const int result = inflate(&stream, Z_FINISH);
    const unsigned written = expected - stream.avail_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END) return -1;
    std::memset(dst + written, 0, expected - written);
    return static_cast<int>(expected);
}

}  // namespace quellix
