#pragma once

#include <lua.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quellix {

/// One named value of a field and its format.
struct FIELD_DETAIL {
    std::string name;
    std::string format;
};

class MsgHandler;

/// One field of a described message: a single value, or a counted group of sub-fields.
struct FIELD_INFO {
    using Fill = bool (MsgHandler::*)(lua_State* L, const FIELD_INFO& field, int table);

    std::string name;
    Fill fill = nullptr;
    std::vector<FIELD_DETAIL> details;
};

/// A message codec that scripts describe: for a message id, a list of fields, each "name__format", or
/// "name__T__sub@format##sub@format" for a group repeated by a u32 count. The received message is
/// [u32 header word][payload], the outgoing one [u16 header as a little-endian u32][payload].
///
/// Formats: "c" and "C" an unsigned byte, "h" i16, "H" u16, "i" i32, "I" u32, "f" float, "s" and digits a text of
/// that many bytes (up to its first zero byte), and "D|Class|" an object that the global table `Class` makes with
/// `New` and that reads itself with `Decode(object, handler)`.
///
/// The operations taking a Lua state are Lua functions: their arguments start at index 1. GL thread only.
class MsgHandler {
public:
    /// The received message, header word included.
    static constexpr int32_t kMessageCapacity = 131'072;
    static constexpr int32_t kMaxSendPayload = kMessageCapacity - 4;

    /// (id, array of description texts) -> true; replaces the id's fields. A description that lacks a part is
    /// skipped.
    int RegisterProtocalMsg(lua_State* L);
    /// (id) -> a table of the fields, and whether every read succeeded.
    int ReadProtocalMsg(lua_State* L);
    /// (format) -> one value for each field read.
    int ReadFMT(lua_State* L);
    int ReadHeader(lua_State* L);
    /// The next i32 of the payload.
    int ReadGGHeader(lua_State* L);
    /// Appends the unread rest of the received payload to the outgoing one.
    int CopyRestMsgToSend(lua_State* L);

    // Each write gives true when the field was written, false for an argument that is no number or a field that
    // does not fit.
    int WriteHeader(lua_State* L);
    int WriteBegin(lua_State* L);
    // Numbers are held to 32 bits (64 for the long kinds) before they are narrowed; the unsigned conversion gives 0
    // for a negative number.
    int WriteChar(lua_State* L) { return writeNumber<uint8_t>(L); }
    int WriteUChar(lua_State* L) { return writeNumber<uint8_t>(L); }
    int WriteShort(lua_State* L) { return writeNumber<int16_t>(L); }
    int WriteUShort(lua_State* L) { return writeNumber<uint16_t>(L); }
    int WriteInt(lua_State* L) { return writeNumber<int32_t>(L); }
    int WriteUInt(lua_State* L) { return writeNumber<uint32_t>(L); }
    int WriteFloat(lua_State* L) { return writeNumber<float>(L); }
    int WriteLong(lua_State* L) { return writeNumber<uint64_t>(L); }
    int WriteULong(lua_State* L) { return writeNumber<uint64_t>(L); }
    int WriteStr(lua_State* L);
    /// (format, values...) -> true only when the whole format was written; the fields before a failure stay.
    int WriteFMT(lua_State* L);

    /// A message of fewer than 4 or more than `kMessageCapacity` bytes leaves an empty payload that fails to read.
    void SetRecvMsg(const char* bytes, int length);
    /// The outgoing message with its header, and its length.
    void GetToSend(const char** bytes, int* length);
    bool ReadResult() const { return m_readOk != 0; }
    /// The global that `Decode` receives as the handler.
    void SetLuaName(std::string name) { m_luaName = std::move(name); }

private:
    enum class FieldRead { Read, Failed, Unknown };

    bool FillPackageDefault(lua_State* L, const FIELD_INFO& field, int table);
    bool FillPackageTable(lua_State* L, const FIELD_INFO& field, int table);

    /// Pushes the value of the field that `format` starts with, and moves `format` past it.
    FieldRead readField(lua_State* L, std::string_view& format);
    void readObject(lua_State* L, const std::string& className);
    template <class Field>
    Field take();
    void fail() { m_readOk = 0; }

    template <class Field>
    bool append(Field value);
    template <class Field>
    int writeNumber(lua_State* L);
    bool appendText(lua_State* L, int index, int64_t width);

    std::map<uint32_t, std::vector<FIELD_INFO>> m_registry;

    std::array<uint8_t, kMessageCapacity> m_received{};
    uint16_t m_receivedHeader = 0;
    int32_t m_receivedLength = 0;
    int32_t m_readPosition = 0;
    uint8_t m_readOk = 0;

    std::array<uint8_t, kMessageCapacity> m_outgoing{};
    uint16_t m_outgoingHeader = 0;
    int32_t m_outgoingLength = 0;

    std::string m_luaName;
};

/// The one described-message handler, and its way out through the game network's facade.
class UserMsgAdapter {
public:
    static constexpr const char* REGISTER_TO_LUA_NAME = "UserMsgAdapter";

    /// Names the handler's Lua global `REGISTER_TO_LUA_NAME`.
    static void Init();
    /// Sends the outgoing message; the id is cut to 16 bits. Whether it was queued.
    static bool Send(uint32_t connectionId);
    static void SetRecvMsg(const char* bytes, int length);

    /// The handler's operations as Lua functions over the one handler, ending with a null entry.
    static const luaL_Reg* LuaFunctions();

private:
    template <int (MsgHandler::*Operation)(lua_State*)>
    static int onHandler(lua_State* L);

    static MsgHandler m_message_adapter;
};

}  // namespace quellix
