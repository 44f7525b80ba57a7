/*
 * Reads and writes binary messages field by field for Lua scripts, over a received and an outgoing
 * buffer that both keep their header in the first 4 bytes. SetRecvMsg fills the received side, and
 * payload reads then advance m_readPosition; one that does not fit clears m_readOk, which stays
 * cleared until the next SetRecvMsg. RegisterProtocalMsg turns description texts into the field
 * lists that ReadProtocalMsg walks, and readField serves both it and ReadFMT. On the outgoing side
 * WriteBegin empties the payload, the writes append to it, and GetToSend fills in the header.
 * UserMsgAdapter binds these operations to a single shared handler.
 */
#include "shell/network/msg_handler.h"

#include <cstring>

#include "foundation/log/log.h"
#include "foundation/math/saturate.h"
#include "foundation/text/strings.h"
#include "shell/lua/call_format.h"
#include "shell/network/net_manager.h"
#include "shell/network/wire_number.h"

namespace quellix {
namespace {

/// The decimal digits at the start of `text`, which it moves past; -1 without one.
int64_t takeWidth(std::string_view& text) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return -1;
    int64_t width = 0;
    while (!text.empty() && text[0] >= '0' && text[0] <= '9') {
        // Held at 131073, one more than a whole message, so a long run of digits cannot overflow
        // and still fails the fit checks of the callers: "999999999" gives 131073.
        width = std::min<int64_t>(width * 10 + (text[0] - '0'), MsgHandler::kMessageCapacity + 1);
        text.remove_prefix(1);
    }
    return width;
}

/// "name@format" items separated by "##"; empty when an item lacks its name or format.
std::vector<FIELD_DETAIL> parseDetails(std::string_view text) {
    std::vector<std::string> items;
    myStrUtil::Split(text, "##", items);
    std::vector<FIELD_DETAIL> details;
    for (const std::string& item : items) {
        std::vector<std::string> pieces;
        myStrUtil::Split(item, "@", pieces);
        // One incomplete item empties the whole list, so RegisterProtocalMsg leaves the field out:
        // "x@i##y" does not keep x.
        if (pieces.size() < 2 || pieces[0].empty() || pieces[1].empty()) return {};
        details.push_back({pieces[0], pieces[1]});
    }
    return details;
}

int pushBoolean(lua_State* L, bool value) {
    lua_pushboolean(L, value);
    return 1;
}

}  // namespace

int MsgHandler::RegisterProtocalMsg(lua_State* L) {
    if (!lua_isnumber(L, 1) || !lua_istable(L, 2)) return pushBoolean(L, false);
    const uint32_t id = saturate<uint32_t>(lua_tonumber(L, 1));
    std::vector<FIELD_INFO> fields;
    const int count = static_cast<int>(lua_objlen(L, 2));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, 2, i);
        const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
        std::vector<std::string> parts;
        if (text) myStrUtil::Split(text, "__", parts);
        lua_pop(L, 1);
        if (parts.size() < 2 || parts[0].empty()) continue;

        FIELD_INFO field{parts[0], &MsgHandler::FillPackageDefault, {}};
        // A second part that starts with 'T' marks a group: "items__T__id@I##n@H" gives the field
        // "items" with the details id as "I" and n as "H".
        if (parts[1].starts_with('T')) {
            if (parts.size() < 3) continue;
            field.fill = &MsgHandler::FillPackageTable;
            field.details = parseDetails(parts[2]);
        } else {
            // A single value is brought into the same shape as a group's item: "hp__i" becomes
            // "hp@i", hence one detail with the name "hp" and the format "i".
            std::string joined = parts[0];
            for (size_t part = 1; part < parts.size(); ++part) joined.append("@").append(parts[part]);
            field.details = parseDetails(joined);
        }
        if (!field.details.empty()) fields.push_back(std::move(field));
    }
    m_registry[id] = std::move(fields);
    return pushBoolean(L, true);
}

int MsgHandler::ReadProtocalMsg(lua_State* L) {
    const auto found = lua_isnumber(L, 1) ? m_registry.find(saturate<uint32_t>(lua_tonumber(L, 1))) : m_registry.end();
    lua_newtable(L);
    // Two results here as well: an empty table and false, for an id that is no number or was not
    // registered.
    if (found == m_registry.end()) return 1 + pushBoolean(L, false);
    const int table = lua_gettop(L);
    for (const FIELD_INFO& field : found->second) {
        // The place of a field depends on the ones before it, so the walk ends at the first
        // failure. What was read until then stays in the table.
        if (!(this->*field.fill)(L, field, table)) break;
    }
    lua_settop(L, table);
    return 1 + pushBoolean(L, ReadResult());
}

bool MsgHandler::FillPackageDefault(lua_State* L, const FIELD_INFO& field, int table) {
    // The key goes below the value. readField pushes exactly one value whatever its outcome, so
    // lua_settable finds its pair; the nil of an unknown format leaves the name unset.
    lua_pushlstring(L, field.name.data(), field.name.size());
    std::string_view format = field.details.front().format;
    const FieldRead read = readField(L, format);
    lua_settable(L, table);
    if (read == FieldRead::Unknown) fail();
    return read == FieldRead::Read;
}

bool MsgHandler::FillPackageTable(lua_State* L, const FIELD_INFO& field, int table) {
    // The count travels as a u32 and is used as a 16-bit number.
    const uint16_t count = static_cast<uint16_t>(take<uint32_t>());
    // Without a count the field stays unset. A sent count of 65538 comes out as 2 groups.
    if (!ReadResult()) return false;
    luaL_checkstack(L, 4, "message too deep");
    lua_pushlstring(L, field.name.data(), field.name.size());
    lua_createtable(L, count, 0);
    bool read = true;
    // A sub-table is stored even when one of its sub-fields failed, so the last group may be
    // incomplete; `read` then ends the loop.
    for (int i = 1; i <= count && read; ++i) {
        lua_createtable(L, 0, static_cast<int>(field.details.size()));
        for (const FIELD_DETAIL& detail : field.details) {
            lua_pushlstring(L, detail.name.data(), detail.name.size());
            std::string_view format = detail.format;
            const FieldRead outcome = readField(L, format);
            lua_settable(L, -3);
            if (outcome == FieldRead::Unknown) fail();
            read = outcome == FieldRead::Read;
            if (!read) break;
        }
        lua_rawseti(L, -2, i);
    }
    lua_settable(L, table);
    return read;
}

// Gives zero and leaves the position alone when too few bytes remain. The copy works at any
// offset, aligned or not, and keeps the machine's byte order; the 4 skips the header word.
template <class Field>
Field MsgHandler::take() {
    Field field{};
    if (m_receivedLength - m_readPosition < static_cast<int32_t>(sizeof field)) {
        fail();
        return field;
    }
    std::memcpy(&field, m_received.data() + 4 + m_readPosition, sizeof field);
    m_readPosition += sizeof field;
    return field;
}

MsgHandler::FieldRead MsgHandler::readField(lua_State* L, std::string_view& format) {
    // Failed is reported only by the read that clears the flag. A read that starts with the flag
    // already cleared reports Read, so ReadResult is what tells whether the message as a whole was
    // good.
    const bool okBefore = ReadResult();
    const char letter = format.empty() ? '\0' : format[0];
    if (!format.empty()) format.remove_prefix(1);
    switch (letter) {
    case 'c':
    case 'C': lua_pushnumber(L, take<uint8_t>()); break;
    case 'h': lua_pushnumber(L, take<int16_t>()); break;
    case 'H': lua_pushnumber(L, take<uint16_t>()); break;
    case 'i': lua_pushnumber(L, take<int32_t>()); break;
    case 'I': lua_pushnumber(L, take<uint32_t>()); break;
    case 'f': lua_pushnumber(L, take<float>()); break;
    case 's': {
        const int64_t width = takeWidth(format);
        if (width < 0) {
            lua_pushnil(L);
            return FieldRead::Unknown;
        }
        if (width > m_receivedLength - m_readPosition) {
            fail();
            lua_pushstring(L, "");
            break;
        }
        const char* start = reinterpret_cast<const char*>(m_received.data() + 4 + m_readPosition);
        // The text ends at its first zero byte, yet the position moves by the full width: "s8"
        // over "bob" and five zeros pushes 3 characters and passes 8 bytes. Without a zero byte
        // strnlen stops at the width.
        lua_pushlstring(L, start, strnlen(start, static_cast<size_t>(width)));
        m_readPosition += static_cast<int32_t>(width);
        break;
    }
    case 'D': {
        // "D|Class|"
        const size_t end = format.size() > 1 && format[0] == '|' ? format.find('|', 1) : std::string_view::npos;
        if (end == std::string_view::npos) {
            lua_pushnil(L);
            return FieldRead::Unknown;
        }
        // With "|Item|i" left in the format, `end` is 5: the class name is the 4 characters from
        // index 1, and dropping 6 characters leaves "i" for the next read.
        readObject(L, std::string(format.substr(1, end - 1)));
        format.remove_prefix(end + 1);
        break;
    }
    default: lua_pushnil(L); return FieldRead::Unknown;
    }
    return okBefore && !ReadResult() ? FieldRead::Failed : FieldRead::Read;
}

namespace {

/// The `Decode` of the value at 1.
int decodeOf(lua_State* L) {
    lua_getfield(L, 1, "Decode");
    return 1;
}

}  // namespace

// Leaves exactly one value above `top`, the object or nil. `Decode` gets this handler's Lua global
// and reads its fields through it, so the next field starts where `Decode` stopped. If it ran out
// of bytes without raising an error, the object is still pushed, and readField sees the failure in
// the flag.
void MsgHandler::readObject(lua_State* L, const std::string& className) {
    luaL_checkstack(L, 6, "message too deep");
    const int top = lua_gettop(L);
    const auto failWith = [&] {
        fail();
        lua_settop(L, top);
        lua_pushnil(L);
    };
    lua_getglobal(L, className.c_str());
    if (!lua_istable(L, -1)) return failWith();
    lua_getfield(L, -1, "New");
    if (!lua_isfunction(L, -1) || lua_pcall(L, 0, 1, 0) != 0) return failWith();
    // A table or a userdata: whatever answers `Decode`, also through its metatable, which may raise.
    const int object = lua_gettop(L);
    lua_pushcfunction(L, decodeOf);
    lua_pushvalue(L, object);
    if (lua_pcall(L, 1, 1, 0) != 0 || !lua_isfunction(L, -1)) return failWith();
    lua_pushvalue(L, object);
    lua_getglobal(L, m_luaName.c_str());
    if (lua_pcall(L, 2, 0, 0) != 0) {
        // Logged before failWith, whose lua_settop drops the error text from the stack.
        CCLog(kLogError, "MsgHandler: %s.Decode failed: %s", className.c_str(), errorText(L, -1));
        return failWith();
    }
    // Moves the object into the slot of the class table, then cuts off everything above it.
    lua_pushvalue(L, object);
    lua_replace(L, top + 1);
    lua_settop(L, top + 1);
}

int MsgHandler::ReadFMT(lua_State* L) {
    // The view points into the Lua string at index 1, which stays on the stack below the results.
    // Running out of bytes does not end the loop: "ii" over a 4-byte payload returns the number
    // and 0, with ReadResult false. An unknown letter does end it, and its nil is not returned.
    std::string_view format = luaL_optstring(L, 1, "");
    const int base = lua_gettop(L);
    while (!format.empty()) {
        luaL_checkstack(L, 2, "too many fields in the format");
        if (readField(L, format) == FieldRead::Unknown) {
            lua_pop(L, 1);
            break;
        }
    }
    return lua_gettop(L) - base;
}

int MsgHandler::ReadHeader(lua_State* L) {
    lua_pushnumber(L, m_receivedHeader);
    return 1;
}

int MsgHandler::ReadGGHeader(lua_State* L) {
    lua_pushnumber(L, take<int32_t>());
    return 1;
}

// Copies the whole rest or nothing. The read position does not move, so the same bytes can still
// be read afterwards.
int MsgHandler::CopyRestMsgToSend(lua_State* L) {
    const int32_t rest = m_receivedLength - m_readPosition;
    if (rest > kMaxSendPayload - m_outgoingLength) return pushBoolean(L, false);
    std::memcpy(m_outgoing.data() + 4 + m_outgoingLength, m_received.data() + 4 + m_readPosition,
                static_cast<size_t>(rest));
    m_outgoingLength += rest;
    return pushBoolean(L, true);
}

template <class Field>
bool MsgHandler::append(Field value) {
    if (static_cast<int32_t>(sizeof value) > kMaxSendPayload - m_outgoingLength) return false;
    std::memcpy(m_outgoing.data() + 4 + m_outgoingLength, &value, sizeof value);
    m_outgoingLength += sizeof value;
    return true;
}

// Refuses a number, which lua_tolstring would otherwise convert in place, and a width of 0 or the
// -1 of takeWidth. Clearing the field first keeps bytes of an earlier message out of the padding:
// "bob" at width 8 is followed by five zeros. A longer text is cut at the width, without a closing
// zero.
bool MsgHandler::appendText(lua_State* L, int index, int64_t width) {
    if (lua_type(L, index) != LUA_TSTRING || width <= 0 || width > kMaxSendPayload - m_outgoingLength) return false;
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    uint8_t* field = m_outgoing.data() + 4 + m_outgoingLength;
    std::memset(field, 0, static_cast<size_t>(width));
    std::memcpy(field, text, std::min(length, static_cast<size_t>(width)));
    m_outgoingLength += static_cast<int32_t>(width);
    return true;
}

int MsgHandler::WriteHeader(lua_State* L) {
    if (!lua_isnumber(L, 1)) return pushBoolean(L, false);
    // Only the low 16 bits are kept: 65537 becomes 1.
    m_outgoingHeader = static_cast<uint16_t>(saturate<uint32_t>(lua_tonumber(L, 1)));
    return pushBoolean(L, true);
}

// Starts a new payload; without it the writes go on after the previous message. The header stays
// as WriteHeader last set it.
int MsgHandler::WriteBegin(lua_State*) {
    m_outgoingLength = 0;
    return 0;
}

template <class Field>
int MsgHandler::writeNumber(lua_State* L) {
    return pushBoolean(L, lua_isnumber(L, 1) && append(toWireNumber<Field>(lua_tonumber(L, 1))));
}

int MsgHandler::WriteStr(lua_State* L) {
    return pushBoolean(L, lua_isnumber(L, 2) && appendText(L, 1, saturate<int32_t>(lua_tonumber(L, 2))));
}

// Each format item takes the next argument from index 2 on: "Hs8i" with 7, "bob" and -1 appends 2
// + 8 + 4 = 14 bytes. Arguments beyond the format are ignored, and a letter outside the switch
// gives false.
int MsgHandler::WriteFMT(lua_State* L) {
    std::string_view format = luaL_optstring(L, 1, "");
    const int top = lua_gettop(L);
    int value = 2;
    for (; !format.empty(); ++value) {
        if (value > top) return pushBoolean(L, false);
        const char letter = format[0];
        format.remove_prefix(1);
        if (letter == 's') {
            if (!appendText(L, value, takeWidth(format))) return pushBoolean(L, false);
            continue;
        }
        if (!lua_isnumber(L, value)) return pushBoolean(L, false);
        const double number = lua_tonumber(L, value);
        bool written = false;
        switch (letter) {
        case 'c':
        case 'C': written = append(toWireNumber<uint8_t>(number)); break;
        case 'h': written = append(toWireNumber<int16_t>(number)); break;
        case 'H': written = append(toWireNumber<uint16_t>(number)); break;
        case 'i': written = append(toWireNumber<int32_t>(number)); break;
        case 'I': written = append(toWireNumber<uint32_t>(number)); break;
        case 'l':
        case 'L': written = append(toWireNumber<uint64_t>(number)); break;
        case 'f': written = append(toWireNumber<float>(number)); break;
        default: break;
        }
        if (!written) return pushBoolean(L, false);
    }
    return pushBoolean(L, true);
}

// Copies the bytes, so the caller's buffer is not needed afterwards. Exactly 4 bytes make a good
// message with an empty payload; the header is the low 16 bits of the first word.
void MsgHandler::SetRecvMsg(const char* bytes, int length) {
    m_readPosition = 0;
    if (!bytes || length < 4 || length > kMessageCapacity) {
        m_receivedHeader = 0;
        m_receivedLength = 0;
        m_readOk = 0;
        return;
    }
    std::memcpy(m_received.data(), bytes, static_cast<size_t>(length));
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    m_receivedHeader = static_cast<uint16_t>(word);
    m_receivedLength = length - 4;
    m_readOk = 1;
}

// Hands out the internal buffer, not a copy, so later writes change what the pointer shows.
// Nothing is reset, and the same message can be fetched again.
void MsgHandler::GetToSend(const char** bytes, int* length) {
    // The u16 header goes out as a little-endian u32.
    const uint32_t word = m_outgoingHeader;
    std::memcpy(m_outgoing.data(), &word, sizeof word);
    if (bytes) *bytes = reinterpret_cast<const char*>(m_outgoing.data());
    if (length) *length = m_outgoingLength + 4;
}

MsgHandler UserMsgAdapter::m_message_adapter;

// Must run before an object field is read, because readObject looks the handler up by this name.
void UserMsgAdapter::Init() { m_message_adapter.SetLuaName(REGISTER_TO_LUA_NAME); }

bool UserMsgAdapter::Send(uint32_t connectionId) {
    const char* bytes = nullptr;
    int length = 0;
    m_message_adapter.GetToSend(&bytes, &length);
    return myCCNetManager::sharedNetManager()->Send(connectionId & 0xFFFF, bytes, length);
}

void UserMsgAdapter::SetRecvMsg(const char* bytes, int length) { m_message_adapter.SetRecvMsg(bytes, length); }

// Makes a plain function that Lua can call out of each member operation. The operation is fixed at
// compile time, so no upvalue is needed.
template <int (MsgHandler::*Operation)(lua_State*)>
int UserMsgAdapter::onHandler(lua_State* L) {
    return (m_message_adapter.*Operation)(L);
}

const luaL_Reg* UserMsgAdapter::LuaFunctions() {
    static constexpr luaL_Reg kFunctions[] = {
        {"RegisterProtocalMsg", onHandler<&MsgHandler::RegisterProtocalMsg>},
        {"ReadProtocalMsg", onHandler<&MsgHandler::ReadProtocalMsg>},
        {"ReadFMT", onHandler<&MsgHandler::ReadFMT>},
        {"ReadHeader", onHandler<&MsgHandler::ReadHeader>},
        {"ReadGGHeader", onHandler<&MsgHandler::ReadGGHeader>},
        {"CopyRestMsgToSend", onHandler<&MsgHandler::CopyRestMsgToSend>},
        {"WriteHeader", onHandler<&MsgHandler::WriteHeader>},
        {"WriteBegin", onHandler<&MsgHandler::WriteBegin>},
        {"WriteChar", onHandler<&MsgHandler::WriteChar>},
        {"WriteUChar", onHandler<&MsgHandler::WriteUChar>},
        {"WriteShort", onHandler<&MsgHandler::WriteShort>},
        {"WriteUShort", onHandler<&MsgHandler::WriteUShort>},
        {"WriteInt", onHandler<&MsgHandler::WriteInt>},
        {"WriteUInt", onHandler<&MsgHandler::WriteUInt>},
        {"WriteFloat", onHandler<&MsgHandler::WriteFloat>},
        {"WriteLong", onHandler<&MsgHandler::WriteLong>},
        {"WriteULong", onHandler<&MsgHandler::WriteULong>},
        {"WriteStr", onHandler<&MsgHandler::WriteStr>},
        {"WriteFMT", onHandler<&MsgHandler::WriteFMT>},
        {nullptr, nullptr},
    };
    return kFunctions;
}

}  // namespace quellix
