#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "quellix/script/script_engine.h"

namespace quellix {

class CCObject;
class myCCNode;

// The format letters of a call into Lua, derived from the C++ types of its arguments, so that what a caller
// passes is always what the letters make the engine read.
//
//   argument  bool b; a signed integer of up to 32 bits i, unsigned I; 64 bits l and L; float and double d;
//             const char* s; std::string and std::string_view s# (their exact bytes); a node pointer n;
//             another object pointer o; ScriptObject u
//   result    int* i, uint32_t* I, int64_t* l, uint64_t* L, double* d, std::span<char> s (cut and terminated)
//
// Results follow every argument. Any other type (char, an enum, a pointer to anything else) does not compile.
namespace call_arguments {

template <class T>
using Plain = std::remove_cvref_t<std::decay_t<T>>;

template <class T>
constexpr bool isCharacter = std::is_same_v<T, char> || std::is_same_v<T, wchar_t> || std::is_same_v<T, char8_t> ||
                             std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;

template <class T>
constexpr bool isClassPointer = std::is_pointer_v<T>&& std::is_class_v<std::remove_pointer_t<T>>;

/// The argument letters of `T`, or empty when it is no argument.
template <class Raw>
constexpr std::string_view argumentLetters() {
    using T = Plain<Raw>;
    if constexpr (std::is_same_v<T, bool>) {
        return "b";
    } else if constexpr (std::is_integral_v<T> && !isCharacter<T>) {
        if constexpr (sizeof(T) <= 4)
            return std::is_signed_v<T> ? "i" : "I";
        else
            return std::is_signed_v<T> ? "l" : "L";
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        return "d";
    } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
        return "s";
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
        return "s#";
    } else if constexpr (std::is_same_v<T, ScriptObject>) {
        return "u";
    } else if constexpr (isClassPointer<T>) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (std::is_base_of_v<myCCNode, Pointee>)
            return "n";
        else if constexpr (std::is_base_of_v<CCObject, Pointee>)
            return "o";
        else
            return "";
    } else {
        return "";
    }
}

/// The result letters of `T`, or empty when it is no result.
template <class Raw>
constexpr std::string_view resultLetters() {
    using T = std::remove_cvref_t<Raw>;
    if constexpr (std::is_same_v<T, int*>)
        return "i";
    else if constexpr (std::is_same_v<T, uint32_t*>)
        return "I";
    else if constexpr (std::is_same_v<T, int64_t*>)
        return "l";
    else if constexpr (std::is_same_v<T, uint64_t*>)
        return "L";
    else if constexpr (std::is_same_v<T, double*>)
        return "d";
    else if constexpr (std::is_same_v<T, std::span<char>>)
        return "s";
    else
        return "";
}

template <class... Args>
constexpr std::array<std::string_view, sizeof...(Args)> kArguments{argumentLetters<Args>()...};
template <class... Args>
constexpr std::array<std::string_view, sizeof...(Args)> kResults{resultLetters<Args>()...};

template <class... Args>
constexpr bool argumentsThenResults() {
    bool inResults = false;
    for (std::size_t at = 0; at < sizeof...(Args); ++at) {
        if (!kResults<Args...>[at].empty()) {
            inResults = true;
        } else if (kArguments<Args...>[at].empty() || inResults) {
            return false;
        }
    }
    return true;
}

template <class... Args>
constexpr std::size_t formatLength() {
    std::size_t length = 0;
    bool anyResult = false;
    for (std::size_t at = 0; at < sizeof...(Args); ++at) {
        length += kArguments<Args...>[at].size() + kResults<Args...>[at].size();
        anyResult = anyResult || !kResults<Args...>[at].empty();
    }
    return length + (anyResult ? 1 : 0);
}

template <class... Args>
constexpr std::array<char, formatLength<Args...>() + 1> buildFormat() {
    std::array<char, formatLength<Args...>() + 1> format{};
    std::size_t end = 0;
    bool inResults = false;
    for (std::size_t at = 0; at < sizeof...(Args); ++at) {
        const std::string_view result = kResults<Args...>[at];
        if (!result.empty() && !inResults) format[end++] = '>';
        inResults = inResults || !result.empty();
        for (char letter : result.empty() ? kArguments<Args...>[at] : result) format[end++] = letter;
    }
    format[end] = '\0';
    return format;
}

template <class... Args>
constexpr auto kFormat = buildFormat<Args...>();

/// What one argument or result becomes among the variadic values, in the types the letters read.
template <class Raw>
auto passed(const Raw& value) {
    using T = Plain<Raw>;
    constexpr std::string_view argument = argumentLetters<Raw>();
    if constexpr (!resultLetters<Raw>().empty()) {
        if constexpr (std::is_same_v<T, std::span<char>>) {
            return std::tuple<char*, uint32_t>(value.data(),
                                               static_cast<uint32_t>(std::min<std::size_t>(value.size(), UINT32_MAX)));
        } else {
            return std::tuple<T>(value);
        }
    } else if constexpr (argument == "b") {
        return std::tuple<int>(value ? 1 : 0);
    } else if constexpr (argument == "i") {
        return std::tuple<int>(value);
    } else if constexpr (argument == "I") {
        return std::tuple<uint32_t>(value);
    } else if constexpr (argument == "l") {
        return std::tuple<int64_t>(value);
    } else if constexpr (argument == "L") {
        return std::tuple<uint64_t>(value);
    } else if constexpr (argument == "d") {
        return std::tuple<double>(value);
    } else if constexpr (argument == "s") {
        return std::tuple<const char*>(value);
    } else if constexpr (argument == "s#") {
        return std::tuple<const char*, int>(value.data(),
                                            static_cast<int>(std::min<std::size_t>(value.size(), INT_MAX)));
    } else if constexpr (argument == "u") {
        return std::tuple<const ScriptObject*>(&value);
    } else if constexpr (argument == "n") {
        return std::tuple<myCCNode*>(const_cast<myCCNode*>(static_cast<const myCCNode*>(value)));
    } else {
        return std::tuple<CCObject*>(const_cast<CCObject*>(static_cast<const CCObject*>(value)));
    }
}

}  // namespace call_arguments

/// Arguments and results that a call into Lua can take, in that order.
template <class... Args>
concept LuaCallArguments = call_arguments::argumentsThenResults<Args...>();

/// The format letters of a call with these arguments and results: `luaCallFormat<int, double*>()` is "i>d".
template <class... Args>
requires LuaCallArguments<Args...>
constexpr const char* luaCallFormat() { return call_arguments::kFormat<Args...>.data(); }

/// Calls `call(format, values...)` with the format and the variadic values of these arguments and results.
template <class Call, class... Args>
requires LuaCallArguments<Args...>
int callWithFormat(Call&& call, const Args&... args) {
    return std::apply([&](auto... values) { return call(luaCallFormat<Args...>(), values...); },
                      std::tuple_cat(call_arguments::passed(args)...));
}

}  // namespace quellix
