#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "resources/packs/res_load_info.h"

namespace quellix {

/// Copies as much of the text as the field holds, and its terminator.
template <size_t N>
void fillField(std::array<char, N>& field, std::string_view text) {
    const size_t length = std::min(text.size(), N - 1);
    std::memcpy(field.data(), text.data(), length);
    field[length] = '\0';
}

/// The next parameter of a request, unless it has all it can hold.
inline void addParameter(HttpRequestInfo& info, std::string_view name, std::string_view value) {
    if (info.count >= HttpRequestInfo::kMaxParameters) return;
    fillField(info.names[info.count], name);
    fillField(info.values[info.count], value);
    ++info.count;
}

}  // namespace quellix
