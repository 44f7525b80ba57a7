#include "shell/lua/cookie_handler.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "foundation/compression/data_deflate.h"
#include "foundation/crypto/data_encrypt.h"
#include "foundation/io/byte_reader.h"
#include "foundation/io/byte_writer.h"
#include "foundation/io/file_system.h"
#include "foundation/io/whole_file.h"
#include "foundation/text/format.h"
#include "shell/config/script_keys.h"

namespace quellix {
namespace {

/// No zlib stream inflates to more than this many times its own length, so a larger plain size is a lie.
constexpr uint64_t kMaxInflateRatio = 1032;

constexpr const char* kGlobal = "Cookies";

bool acceptedKey(int type) { return type == LUA_TNUMBER || type == LUA_TSTRING; }

bool acceptedValue(int type) {
    return type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TTABLE || type == LUA_TBOOLEAN;
}

/// Walks the table at `index`; every table met adds to `tables`. A table that holds a table that passed receives
/// the filter's metatable, which is the first upvalue of the running filter.
bool checkTable(lua_State* L, int index, int& tables) {
    lua_pushnil(L);
    while (lua_next(L, index)) {
        const int valueType = lua_type(L, -1);
        if (!acceptedKey(lua_type(L, -2)) || !acceptedValue(valueType)) {
            lua_pop(L, 2);
            return false;
        }
        if (valueType == LUA_TTABLE) {
            if (++tables > myCookieHandler::kMaxNestedTables || !checkTable(L, lua_gettop(L), tables)) {
                lua_pop(L, 2);
                return false;
            }
            lua_pushvalue(L, lua_upvalueindex(1));
            lua_setmetatable(L, index);
        }
        lua_pop(L, 1);
    }
    return true;
}

/// `__newindex` of `Cookies` and of the tables stored through it: only plain data gets in, and a failed check
/// drops the assignment without an error.
int cookieFilter(lua_State* L) {
    if (!acceptedKey(lua_type(L, 2)) || !acceptedValue(lua_type(L, 3))) return 0;
    if (lua_istable(L, 3)) {
        int tables = 0;
        if (!checkTable(L, 3, tables)) return 0;
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_setmetatable(L, 3);
    }
    lua_settop(L, 3);
    lua_rawset(L, 1);
    return 0;
}

std::string quoted(std::string_view text) {
    std::string literal = "\"";
    for (const char c : text) {
        switch (c) {
        case '\\': literal += "\\\\"; break;
        case '"': literal += "\\\""; break;
        case '\n': literal += "\\n"; break;
        case '\r': literal += "\\r"; break;
        case '\0': literal += "\\000"; break;  // three digits, so that a digit after it stays a digit
        default: literal += c;
        }
    }
    return literal + "\"";
}

/// Six significant digits where they read back as the same number, else all seventeen.
std::string numberText(double value) {
    if (std::isnan(value)) return "(0/0)";
    if (std::isinf(value)) return value > 0 ? "(1/0)" : "(-1/0)";
    std::string text = formatText("%g", value);
    double readBack = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), readBack);
    if (error != std::errc() || end != text.data() + text.size() || readBack != value) {
        text = formatText("%.17g", value);
    }
    return text;
}

void addLine(std::string& text, const std::string& prefix) { text += prefix + " = " + prefix + " or {}\n"; }

}  // namespace

int myCookieHandler::Init(lua_State* state) {
    m_state = state;
    lua_newtable(state);
    lua_newtable(state);  // the metatable, which its filter holds as an upvalue
    lua_pushvalue(state, -1);
    lua_pushcclosure(state, cookieFilter, 1);
    lua_setfield(state, -2, "__newindex");
    lua_setmetatable(state, -2);
    lua_setglobal(state, kGlobal);
    return 1;
}

void myCookieHandler::SetCookiePath(const char* directory) {
    m_directory = std::string(directory ? directory : "") + "/cookies/";
}

std::string myCookieHandler::directoryOf(const char* directory) const {
    return NormalizePath(directory ? directory : m_directory);
}

std::string myCookieHandler::NormalizePath(std::string directory) {
    for (char& c : directory) {
        if (c == '\\') c = '/';
    }
    if (!directory.ends_with('/')) directory += '/';
    return directory;
}

int myCookieHandler::CreateCookie(const char* name, const char* directory) {
    if (!m_state || !name || ReadCookie(name, directory)) return 1;
    const int top = lua_gettop(m_state);
    lua_getglobal(m_state, kGlobal);
    if (lua_istable(m_state, -1)) {
        lua_pushstring(m_state, name);
        lua_newtable(m_state);
        lua_settable(m_state, -3);
    }
    lua_settop(m_state, top);
    return 1;
}

bool myCookieHandler::ReadCookie(const char* name, const char* directory) {
    if (!m_state || !name) return false;
    const std::optional<Bytes> file = readFile(directoryOf(directory) + name + ".cfg");
    if (!file) return false;
    ByteReader reader(*file);
    const uint32_t magic = reader.read<uint32_t>();
    const uint32_t version = reader.read<uint32_t>();
    const uint32_t plainSize = reader.read<uint32_t>();
    if (!reader.ok() || magic != kMagic || version != kVersion) return false;
    Bytes stored = toBytes(reader.bytes(reader.remaining()));
    if (plainSize > stored.size() * kMaxInflateRatio) return false;

    std::string text;
    try {
        text.resize(plainSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    DataEncrypt::DecryptDataAsWow(stored.data(), stored.size(), cookieKey(m_state));
    char empty = 0;
    if (DataDeflate::Inflate(reinterpret_cast<const char*>(stored.data()), static_cast<unsigned>(stored.size()),
                             plainSize ? text.data() : &empty, plainSize) < 0) {
        return false;
    }
    const int top = lua_gettop(m_state);
    const bool ran = luaL_loadbuffer(m_state, text.data(), text.size(), name) == 0 && lua_pcall(m_state, 0, 0, 0) == 0;
    lua_settop(m_state, top);
    return ran;
}

bool myCookieHandler::WriteCookie(const char* name, const char* keyPath, const char* directory) {
    if (!m_state || !name) return false;
    const int top = lua_gettop(m_state);
    std::string prefix = kGlobal;
    std::string text;
    addLine(text, prefix);
    lua_getglobal(m_state, kGlobal);

    // Without a key path the cookie writes its own table, the one that reading it back rebuilds.
    const std::string_view path = keyPath ? keyPath : name;
    bool found = true;
    for (size_t start = 0; found; ++start) {
        const size_t dot = std::min(path.find('.', start), path.size());
        const std::string part(path.substr(start, dot - start));
        prefix += "[" + quoted(part) + "]";
        addLine(text, prefix);
        found = lua_istable(m_state, -1);
        if (found) {
            lua_pushlstring(m_state, part.data(), part.size());
            lua_gettable(m_state, -2);
        }
        start = dot;
        if (dot == path.size()) break;
    }
    m_writing.clear();
    const bool written = found && SerializeTableType(text, prefix) && SaveToFile(name, text, directory);
    lua_settop(m_state, top);
    return written;
}

void myCookieHandler::WriteCookieAll(const char* directory) {
    if (!m_state) return;
    const int top = lua_gettop(m_state);
    lua_getglobal(m_state, kGlobal);
    if (!lua_istable(m_state, -1)) return lua_settop(m_state, top);
    // The names first: a write runs Lua code that may change the table under a traversal.
    std::vector<std::string> names;
    lua_pushnil(m_state);
    while (lua_next(m_state, -2)) {
        lua_pop(m_state, 1);
        if (acceptedKey(lua_type(m_state, -1))) {
            lua_pushvalue(m_state, -1);
            size_t length = 0;
            const char* key = lua_tolstring(m_state, -1, &length);
            names.emplace_back(key, length);
            lua_pop(m_state, 1);
        }
    }
    lua_settop(m_state, top);
    for (const std::string& name : names) WriteCookie(name.c_str(), name.c_str(), directory);
}

bool myCookieHandler::SerializeBasicType(lua_State* L, int index, std::string& text) {
    switch (lua_type(L, index)) {
    case LUA_TSTRING: {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, index, &length);
        text = quoted({bytes, length});
        return true;
    }
    case LUA_TNUMBER: text = numberText(lua_tonumber(L, index)); return true;
    case LUA_TBOOLEAN: text = lua_toboolean(L, index) ? "true" : "false"; return true;
    default: return false;
    }
}

bool myCookieHandler::SerializeTableType(std::string& text, const std::string& prefix) {
    lua_State* L = m_state;
    if (!lua_istable(L, -1) || !lua_checkstack(L, 4)) return false;
    const void* table = lua_topointer(L, -1);
    if (!m_writing.insert(table).second) return false;  // it holds itself
    const int index = lua_gettop(L);
    bool ok = true;
    lua_pushnil(L);
    while (ok && lua_next(L, index)) {
        std::string key;
        std::string value;
        ok = SerializeBasicType(L, -2, key);
        if (ok) {
            const std::string entry = prefix + "[" + key + "]";
            if (SerializeBasicType(L, -1, value)) {
                text += entry + " = " + value + "\n";
            } else if (lua_istable(L, -1)) {
                addLine(text, entry);
                ok = SerializeTableType(text, entry);
            }
        }
        lua_settop(L, ok ? index + 1 : index);
    }
    m_writing.erase(table);
    return ok;
}

bool myCookieHandler::SaveToFile(const char* name, const std::string& text, const char* directory) {
    if (!name || text.size() > UINT32_MAX) return false;
    const std::string folder = directoryOf(directory);
    if (!SysPath::CreateDir(folder)) return false;

    Bytes stored(compressBound(static_cast<uLong>(text.size())));
    const int length =
        DataDeflate::Deflate(reinterpret_cast<char*>(stored.data()), static_cast<unsigned>(stored.size()), text.data(),
                             static_cast<unsigned>(text.size()));
    if (length < 0) return false;
    stored.resize(static_cast<size_t>(length));
    DataEncrypt::EncryptDataAsWow(stored.data(), stored.size(), cookieKey(m_state));

    Bytes file;
    appendValue<uint32_t>(file, kMagic);
    appendValue<uint32_t>(file, kVersion);
    appendValue<uint32_t>(file, static_cast<uint32_t>(text.size()));
    appendBytes(file, stored);
    return replaceFile(folder + name + ".cfg", file);
}

}  // namespace quellix
