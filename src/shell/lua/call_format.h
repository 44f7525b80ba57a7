#pragma once

#include <lua.hpp>

#include <cstdarg>
#include <cstdint>

#include "quellix/script/script_engine.h"

namespace quellix {

class CCObject;
class myCCNode;

/// Pushes the node as the script class that its type name gives, or nil when it is null.
void pushNode(lua_State* L, myCCNode* node);

// The format of a call: argument letters, then optionally '>' and result letters.
//
//   argument  i int, I uint32_t, l int64_t, L uint64_t, d double, b int as a boolean, s text, s# text and int length,
//             n myCCNode*, o CCObject* (as "CCObject"), u ScriptObject*
//   result    i int*, I uint32_t*, l int64_t*, L uint64_t*, d double*,
//             s char* and uint32_t capacity, s# char* and uint32_t* capacity (the copied length comes back in it)
//
// A text result keeps at most capacity - 1 bytes and is always terminated. `name` serves only in messages.

/// Pushes the arguments up to '>' and returns how many it pushed. Unknown letters are reported and skipped.
int pushCallArguments(lua_State* L, const char* name, const char* format, va_list* args);
/// The result letters of the format, or null when it has none.
const char* resultFormatOf(const char* format);
/// How many values the result letters ask for.
int countResults(const char* resultFormat);
/// Stores the results found from `firstIndex` upward. A value of the wrong type leaves its target as it was.
void storeCallResults(lua_State* L, const char* name, const char* resultFormat, int firstIndex, va_list* args);

/// Stores one value by a result letter and advances `letter` past it; false when the value has the wrong type or
/// the letter is unknown. Used by the results above and by the key-path reads.
enum class StoreResult { Stored, WrongType, UnknownLetter };
StoreResult storeValue(lua_State* L, int index, const char*& letter, va_list* args);

/// The error value as text, whatever its type.
const char* errorText(lua_State* L, int index);

}  // namespace quellix
