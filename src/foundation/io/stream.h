#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// On every stream a string is a little-endian u32 count and that many bytes. Results are numbers of bytes.

namespace quellix {

class myXReadStream {
public:
    virtual size_t Read(void* buffer, size_t length) = 0;
    /// A stream that ends early gives a shorter string.
    size_t Read(std::string& text);

protected:
    ~myXReadStream() = default;
};

class XWriteStream {
public:
    virtual size_t Write(const void* data, size_t length) = 0;
    size_t Write(std::string_view text);

protected:
    ~XWriteStream() = default;
};

}  // namespace quellix
