#pragma once

#include <cstring>
#include <type_traits>

#include "foundation/io/bytes.h"

namespace quellix {

inline void appendBytes(Bytes& out, ByteView bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

/// Appends a little-endian number, or a record of numbers without padding. Name the type: `appendValue<uint32_t>`.
template <class T>
void appendValue(Bytes& out, const std::type_identity_t<T>& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const size_t start = out.size();
    out.resize(start + sizeof value);
    std::memcpy(out.data() + start, &value, sizeof value);
}

}  // namespace quellix
