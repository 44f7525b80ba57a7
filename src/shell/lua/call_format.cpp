/*
 * Converts between a C variadic argument list and the Lua stack, driven by a format text with
 * argument letters before `>` and result letters after it. For a call, the arguments are pushed
 * first and the results are stored afterwards from the same `va_list`, passed by pointer so that
 * the second pass goes on where the first stopped. Each letter therefore has to match the type of
 * the argument that the caller gave for it.
 */
#include "shell/lua/call_format.h"

#include <algorithm>
#include <cstring>

#include "foundation/math/saturate.h"
#include "foundation/object/object.h"
#include "quellix/scene/node.h"
#include "shell/lua/binding.h"
#include "shell/lua/error_report.h"

namespace quellix {
namespace {

/// Copies the string at `index` into a buffer of `capacity` bytes, cut and terminated; returns the bytes copied.
uint32_t copyText(lua_State* L, int index, char* buffer, uint32_t capacity) {
    // A capacity of 0 has to leave here, since `capacity - 1` below would wrap round. With a
    // capacity of 4, "hello" is stored as "hel" with its terminator, and 3 is returned.
    if (!buffer || capacity == 0) return 0;
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    const uint32_t copied = static_cast<uint32_t>(std::min<size_t>(length, capacity - 1));
    std::memcpy(buffer, text, copied);
    buffer[copied] = '\0';
    return copied;
}

}  // namespace

// The node itself names the type it is pushed as; a null node becomes nil.
void pushNode(lua_State* L, myCCNode* node) { pushBoundObject(L, node, node ? node->getTypeName() : nullptr); }

// Returns the number of values pushed, which is what the call must be told: "is#>d" pushes two and
// stops at `>`.
int pushCallArguments(lua_State* L, const char* name, const char* format, va_list* args) {
    int count = 0;
    for (const char* letter = format; letter && *letter && *letter != '>'; ++letter) {
        switch (*letter) {
        case 'i': lua_pushnumber(L, va_arg(*args, int)); break;
        case 'I': lua_pushnumber(L, va_arg(*args, uint32_t)); break;
        // A Lua number is a double here, so 64-bit values beyond 2^53 may lose their lowest
        // digits.
        case 'l': lua_pushnumber(L, static_cast<lua_Number>(va_arg(*args, int64_t))); break;
        case 'L': lua_pushnumber(L, static_cast<lua_Number>(va_arg(*args, uint64_t))); break;
        case 'd': lua_pushnumber(L, va_arg(*args, double)); break;
        case 'b': lua_pushboolean(L, va_arg(*args, int) != 0); break;
        case 's': {
            const char* text = va_arg(*args, const char*);
            // `s#` takes two arguments, the text and an `int` length, so the text may hold zero
            // bytes. A negative length counts as 0.
            if (letter[1] == '#') {
                const int length = va_arg(*args, int);
                lua_pushlstring(L, text ? text : "", text ? static_cast<size_t>(std::max(length, 0)) : 0);
                ++letter;
            } else {
                lua_pushstring(L, text ? text : "");
            }
            break;
        }
        case 'n': pushNode(L, va_arg(*args, myCCNode*)); break;
        // Variadic arguments are not converted, so the caller must pass a pointer that is already
        // a `CCObject*`.
        case 'o': pushBoundObject(L, va_arg(*args, CCObject*), "CCObject"); break;
        case 'u': {
            const ScriptObject* object = va_arg(*args, const ScriptObject*);
            pushBoundObject(L, object ? object->object : nullptr, object ? object->typeName : nullptr);
            break;
        }
        // `continue` passes over the count, because nothing was pushed for this letter.
        default: LUA_ERROR("CallFunction[%s] args_fmt error: %s", name, format); continue;
        }
        ++count;
    }
    return count;
}

// Null when there is no `>`; "is>" gives an empty text instead.
const char* resultFormatOf(const char* format) {
    const char* marker = format ? std::strchr(format, '>') : nullptr;
    return marker ? marker + 1 : nullptr;
}

int countResults(const char* resultFormat) {
    int count = 0;
    // A `#` belongs to the `s` before it, so "is#d" counts 3.
    for (const char* letter = resultFormat; letter && *letter; ++letter) count += *letter != '#';
    return count;
}

// Moves `letter` past what it handled, including a `#`. The target pointer is taken from the list
// before the type is checked, so that after a wrong type the next letter still meets its own
// pointer. A null target drops the result.
StoreResult storeValue(lua_State* L, int index, const char*& letter, va_list* args) {
    // Text that looks like a number doesn't count as one for the numeric letters.
    const bool isNumber = lua_type(L, index) == LUA_TNUMBER;
    const double number = isNumber ? lua_tonumber(L, index) : 0;
    const char kind = *letter++;
    switch (kind) {
    case 'i': {
        int* target = va_arg(*args, int*);
        if (!isNumber) return StoreResult::WrongType;
        if (target) *target = saturate<int>(number);
        return StoreResult::Stored;
    }
    case 'I': {
        uint32_t* target = va_arg(*args, uint32_t*);
        if (!isNumber) return StoreResult::WrongType;
        if (target) *target = saturate<uint32_t>(number);
        return StoreResult::Stored;
    }
    case 'l': {
        int64_t* target = va_arg(*args, int64_t*);
        if (!isNumber) return StoreResult::WrongType;
        if (target) *target = saturate<int64_t>(number);
        return StoreResult::Stored;
    }
    case 'L': {
        uint64_t* target = va_arg(*args, uint64_t*);
        if (!isNumber) return StoreResult::WrongType;
        if (target) *target = saturate<uint64_t>(number);
        return StoreResult::Stored;
    }
    case 'd': {
        double* target = va_arg(*args, double*);
        if (!isNumber) return StoreResult::WrongType;
        if (target) *target = number;
        return StoreResult::Stored;
    }
    case 's': {
        char* buffer = va_arg(*args, char*);
        const bool sized = *letter == '#';
        uint32_t* capacityBack = nullptr;
        uint32_t capacity = 0;
        if (sized) {
            ++letter;
            // The caller's variable is read as the buffer's capacity and then overwritten with the
            // bytes copied, without the terminator; on a wrong type it keeps its value.
            capacityBack = va_arg(*args, uint32_t*);
            capacity = capacityBack ? *capacityBack : 0;
        } else {
            capacity = va_arg(*args, uint32_t);
        }
        // Numbers pass as well; reading one as text turns the stack value itself into a string.
        if (!lua_isstring(L, index)) return StoreResult::WrongType;
        const uint32_t copied = copyText(L, index, buffer, capacity);
        if (capacityBack) *capacityBack = copied;
        return StoreResult::Stored;
    }
    default: return StoreResult::UnknownLetter;
    }
}

void storeCallResults(lua_State* L, const char* name, const char* resultFormat, int firstIndex, va_list* args) {
    int index = firstIndex;
    for (const char* letter = resultFormat; letter && *letter; ++index) {
        switch (storeValue(L, index, letter, args)) {
        case StoreResult::Stored: break;
        case StoreResult::WrongType: LUA_ERROR("CallFunction[%s] result fmt error: %s.", name, resultFormat); break;
        case StoreResult::UnknownLetter:
            LUA_ERROR("CallFunction[%s] result_fmt error: %s", name, resultFormat);
            return;  // the pointers that follow can no longer be matched to their letters
        }
    }
}

const char* errorText(lua_State* L, int index) {
    // The push below would shift what a relative index means, so it is made absolute first: with 5
    // values on the stack, -1 becomes 5. Pseudo-indices stay as they are.
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    if (lua_isstring(L, index)) return lua_tostring(L, index);
    lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, index));
    // The message takes the error value's place, which keeps the stack's height and keeps the
    // returned text alive while that slot holds it.
    lua_replace(L, index);
    return lua_tostring(L, index);
}

}  // namespace quellix
