#pragma once

#include <zlib.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quellix {

/// Text that compresses, but not to nothing.
inline std::string sampleText(size_t size) {
    std::string text;
    for (unsigned line = 0; text.size() < size; ++line) text += "line " + std::to_string(line * line % 9973) + "\n";
    text.resize(size);
    return text;
}

/// `windowBits` 15 + 16 gives gzip, 15 the zlib wrapper.
inline std::string compressed(std::string_view plain, int windowBits) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(plain.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline std::string gzipped(std::string_view plain) { return compressed(plain, 15 + 16); }
inline std::string zlibWrapped(std::string_view plain) { return compressed(plain, 15); }

/// The body in chunks of the given sizes, the rest in one more; then the last chunk, a trailer and the empty line.
inline std::string chunked(std::string_view body, std::initializer_list<size_t> sizes) {
    std::string out;
    const auto chunk = [&](std::string_view piece) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx", piece.size());
        out += size;
        out += "\r\n";
        out += piece;
        out += "\r\n";
    };
    for (const size_t size : sizes) {
        chunk(body.substr(0, size));
        body.remove_prefix(std::min(size, body.size()));
    }
    if (!body.empty()) chunk(body);
    return out + "0\r\nX-Trailer: t\r\n\r\n";
}

}  // namespace quellix
