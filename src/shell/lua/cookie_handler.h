#pragma once

#include <lua.hpp>

#include <cstdint>
#include <set>
#include <string>

namespace quellix {

/// Keeps the global Lua table `Cookies`, whose sub-tables are the game's small persistent settings, and saves each
/// cookie as a file of Lua source that rebuilds it. GL thread only; nothing is logged, since cookies hold the login
/// ticket.
///
/// A cookie file ("<name>.cfg") holds the magic "KOOC" (u32 LE 0x434F4F4B), the version 1 and the text's length as
/// u32 LE words, then the text deflated (zlib format) and enciphered with the data cipher under the cookie key.
class myCookieHandler {
public:
    static constexpr uint32_t kMagic = 0x434F4F4B;
    static constexpr uint32_t kVersion = 1;
    static constexpr size_t kHeaderSize = 12;
    /// Nested tables that one value assigned into `Cookies` may hold, all depths together.
    static constexpr int kMaxNestedTables = 50;

    /// Creates `Cookies` with its filter; 1.
    int Init(lua_State* state);

    // A null directory, in every operation, means the cookie directory.
    void SetCookiePath(const char* directory);
    const std::string& GetCookiePath() const { return m_directory; }

    /// Reads the cookie, or assigns it an empty table when it cannot be read; 1.
    int CreateCookie(const char* name, const char* directory);
    bool ReadCookie(const char* name, const char* directory);
    /// Saves the sub-table of `Cookies` along the dotted key path (the cookie's own name when null); false, with the
    /// old file left as it was, when the path leads to no table, the table holds itself, or the file cannot be written.
    bool WriteCookie(const char* name, const char* keyPath, const char* directory);
    /// Each key of `Cookies` that is a string or a number, as a cookie and its key path.
    void WriteCookieAll(const char* directory);
    bool SaveToFile(const char* name, const std::string& text, const char* directory);

    /// Backslashes become "/", and a trailing "/" is added when missing.
    static std::string NormalizePath(std::string directory);
    /// The Lua literal of the string, number or boolean at `index`, which reads back as the same value; false for
    /// any other kind.
    static bool SerializeBasicType(lua_State* L, int index, std::string& text);
    /// Appends the lines that rebuild the table on the stack top under `prefix`.
    bool SerializeTableType(std::string& text, const std::string& prefix);

private:
    std::string directoryOf(const char* directory) const;

    lua_State* m_state = nullptr;
    std::string m_directory = "./cookies/";
    /// The tables on the way down from the cookie during a write, to tell a cycle.
    std::set<const void*> m_writing;
};

}  // namespace quellix
