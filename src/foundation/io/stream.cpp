#include "foundation/io/stream.h"

#include <algorithm>
#include <cstdint>

namespace quellix {

size_t myXReadStream::Read(std::string& text) {
    text.clear();
    uint32_t count = 0;
    if (const size_t read = Read(&count, sizeof count); read < sizeof count) return read;

    // The count may be a lie, so the string grows only with bytes that are really there.
    char piece[4096];
    while (const size_t read = Read(piece, std::min<size_t>(sizeof piece, count - text.size())))
        text.append(piece, read);
    return sizeof count + text.size();
}

size_t XWriteStream::Write(std::string_view text) {
    const auto count = static_cast<uint32_t>(text.size());
    const size_t written = Write(&count, sizeof count);
    return written < sizeof count ? written : written + Write(text.data(), count);
}

}  // namespace quellix
