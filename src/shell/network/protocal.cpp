#include "shell/network/protocal.h"

#include <array>
#include <chrono>
#include <cstring>
#include <string>

#include "foundation/crypto/xxtea.h"
#include "foundation/io/whole_file.h"
#include "foundation/log/log.h"
#include "foundation/math/saturate.h"
#include "quellix/base/performance_module.h"
#include "shell/network/network_manager.h"
#include "shell/network/wire_number.h"

namespace quellix {
namespace {

using Exporter = myNetWorkScriptExporter;
constexpr int32_t kMaxPayload = Exporter::kMaxPayload;

/// The one message being written, from `WriteBegin` to `Send`.
struct WriteState {
    // [u32 type word][payload]; the type word is stored at each send.
    std::array<uint8_t, 4 + kMaxPayload> message{};
    std::array<uint8_t, 4 + kMaxPayload> enciphered{};
    uint32_t typeWord = 0;
    int32_t length = 0;
    int32_t threshold = Exporter::kEncodingOff;

    uint8_t* payload() { return message.data() + 4; }
};

/// The message being handled, until the next one arrives.
struct ReadState {
    std::array<uint8_t, kMaxPayload> payload{};
    std::array<char, kMaxPayload + 1> text{};
    int32_t type = 0;
    int32_t length = 0;
    int32_t position = 0;

    int32_t remaining() const { return length - position; }
};

WriteState g_write;
ReadState g_read;
CodecSettings g_settings;
int32_t g_gs_id = 0;
std::string g_next_file_name = "temp";

/// The registry key that marks a state whose codec was set up. A state is known by what it holds, since a new state
/// may be given the address of one that was closed; and by its registry, which a reload of the scripts (which empties
/// the loaded modules) leaves alone.
constexpr const char* kSetUpKey = "quellix.Protocal";

bool setUpIn(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kSetUpKey);
    const bool setUp = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return setUp;
}

/// Whether the table is in the state's loaded modules.
bool registeredIn(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    bool registered = false;
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "Protocal");
        registered = lua_istable(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return registered;
}

double numberAt(lua_State* L, int index) { return lua_isnumber(L, index) ? lua_tonumber(L, index) : 0; }

bool fits(size_t size) { return size <= static_cast<size_t>(kMaxPayload - g_write.length); }

/// Appends the bytes when they fit; a field that does not fit is skipped.
bool appendBytes(const void* bytes, size_t size) {
    if (!fits(size)) return false;
    if (size > 0) std::memcpy(g_write.payload() + g_write.length, bytes, size);
    g_write.length += static_cast<int32_t>(size);
    return true;
}

template <class Field>
bool appendNumber(double value) {
    const Field field = toWireNumber<Field>(value);
    return appendBytes(&field, sizeof field);
}

/// One write function: its argument as a `Field`.
template <class Field>
int writeNumber(lua_State* L) {
    appendNumber<Field>(numberAt(L, 1));
    return 0;
}

/// A field of `width` bytes: the text up to its end or its first zero byte, then zeros.
bool appendText(const char* text, size_t length, int32_t width) {
    if (width <= 0 || !fits(static_cast<size_t>(width))) return false;
    uint8_t* field = g_write.payload() + g_write.length;
    std::memset(field, 0, static_cast<size_t>(width));
    const size_t copied = strnlen(text, std::min(length, static_cast<size_t>(width)));
    std::memcpy(field, text, copied);
    g_write.length += width;
    return true;
}

enum class FileField { NotWritten, Empty, Written };

/// Empty, which opens nothing, while there is no cache directory: a file is never put at the root.
std::string cachePathOf(const std::string& name) {
    const std::string directory = messageFileDirectory();
    return directory.empty() ? std::string() : directory + "/" + name;
}

/// A u32 length and the bytes of the named file in the cache directory.
FileField appendFile(const char* name) {
    const std::optional<Bytes> contents = readFile(cachePathOf(name));
    if (!contents) return FileField::NotWritten;
    if (contents->size() > static_cast<size_t>(Exporter::kMaxFileLength)) {
        logFailedAssertion("iLen < sizeof(szBuf)", "Write File To Msg Error, File Len Too Big");
        return FileField::NotWritten;
    }
    if (!fits(4 + contents->size())) return FileField::NotWritten;
    const uint32_t length = static_cast<uint32_t>(contents->size());
    appendBytes(&length, sizeof length);
    appendBytes(contents->data(), contents->size());
    return length == 0 ? FileField::Empty : FileField::Written;
}

/// The decimal width after a format letter, or -1 when no digit follows; `letter` ends on the last digit.
int32_t widthAfter(const char*& letter) {
    if (letter[1] < '0' || letter[1] > '9') return -1;
    int64_t width = 0;
    while (letter[1] >= '0' && letter[1] <= '9') {
        width = std::min<int64_t>(width * 10 + (letter[1] - '0'), kMaxPayload + 1);
        ++letter;
    }
    return static_cast<int32_t>(width);
}

/// Reads the field at the read position when it lies wholly inside the payload; otherwise 0, and nothing moves.
template <class Field>
Field takeNumber() {
    Field field{};
    if (g_read.remaining() < static_cast<int32_t>(sizeof field)) return field;
    std::memcpy(&field, g_read.payload.data() + g_read.position, sizeof field);
    g_read.position += sizeof field;
    return field;
}

/// One read function: the next field as a `Field`.
template <class Field>
int pushNumber(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(takeNumber<Field>()));
    return 1;
}

/// The text of the next `width` bytes, up to its first zero byte; empty when they are not all there.
void pushText(lua_State* L, int32_t width) {
    if (width <= 0 || width > g_read.remaining()) {
        lua_pushstring(L, "");
        return;
    }
    std::memcpy(g_read.text.data(), g_read.payload.data() + g_read.position, static_cast<size_t>(width));
    g_read.text[width] = '\0';
    g_read.position += width;
    lua_pushstring(L, g_read.text.data());
}

/// Writes a file field to "<base name>.amr" in the cache directory and pushes that name; pushes nothing when the
/// field is refused or the file cannot be written, and then the file stays as it was.
int pushReceivedFile(lua_State* L) {
    if (g_read.remaining() < 4) {
        logFailedAssertion("iLenFile < MAX_MSG_LENGTH", "Read FileLen From Msg Error, File Len Too Big");
        return 0;
    }
    const uint32_t length = takeNumber<uint32_t>();
    if (length > static_cast<uint32_t>(Exporter::kMaxFileLength) ||
        length > static_cast<uint32_t>(g_read.remaining())) {
        logFailedAssertion("iLenFile < MAX_MSG_LENGTH", "Read FileLen From Msg Error, File Len Too Big");
        return 0;
    }
    const ByteView contents(reinterpret_cast<const std::byte*>(g_read.payload.data() + g_read.position), length);
    g_read.position += static_cast<int32_t>(length);
    const std::string name = g_next_file_name + ".amr";
    if (!replaceFile(cachePathOf(name), contents)) {
        CCLog(kLogError, "Read File From Msg Error, cannot write %s", name.c_str());
        return 0;
    }
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int EngineEncodeMsgBegin(lua_State* L) {
    if (lua_isnumber(L, 1)) g_write.threshold = saturate<int32_t>(lua_tonumber(L, 1));
    return 0;
}

int ReadFmt(lua_State* L) {
    const char* format = luaL_optstring(L, 1, "");
    const int base = lua_gettop(L);
    for (const char* letter = format; *letter; ++letter) {
        luaL_checkstack(L, 2, "too many fields in the format");
        switch (*letter) {
        case 'c': pushNumber<int8_t>(L); break;
        case 'C': pushNumber<uint8_t>(L); break;
        case 'h': pushNumber<int16_t>(L); break;
        case 'H': pushNumber<uint16_t>(L); break;
        case 'i': pushNumber<int32_t>(L); break;
        case 'I': pushNumber<uint32_t>(L); break;
        case 'l': pushNumber<int64_t>(L); break;
        case 'L': pushNumber<uint64_t>(L); break;
        case 'f': pushNumber<float>(L); break;
        case 'd': pushNumber<double>(L); break;
        case 'F':
            if (pushReceivedFile(L) == 0) lua_pushnil(L);
            break;
        case 's': {
            const int32_t width = widthAfter(letter);
            if (width < 0) {
                lua_settop(L, base);
                return 0;
            }
            pushText(L, width);
            break;
        }
        default: return lua_gettop(L) - base;
        }
    }
    return lua_gettop(L) - base;
}

int ReadString(lua_State* L) {
    pushText(L, saturate<int32_t>(numberAt(L, 1)));
    return 1;
}

int ReadFile(lua_State* L) { return pushReceivedFile(L); }

int WriteBegin(lua_State* L) {
    if (!lua_isnumber(L, 1)) return 0;
    g_write.typeWord = static_cast<uint32_t>(saturate<int32_t>(lua_tonumber(L, 1))) + g_settings.sendBias;
    g_write.length = 0;
    return 0;
}

int WriteFmt(lua_State* L) {
    const char* format = luaL_optstring(L, 1, "");
    const int top = lua_gettop(L);
    int value = 2;
    for (const char* letter = format; *letter && value <= top; ++letter, ++value) {
        const double number = numberAt(L, value);
        bool written = false;
        switch (*letter) {
        case 'c':
        case 'C': written = appendNumber<uint8_t>(number); break;
        case 'h': written = appendNumber<int16_t>(number); break;
        case 'H': written = appendNumber<uint16_t>(number); break;
        case 'i': written = appendNumber<int32_t>(number); break;
        case 'I': written = appendNumber<uint32_t>(number); break;
        case 'l': written = appendNumber<int64_t>(number); break;
        case 'L': written = appendNumber<uint64_t>(number); break;
        case 'f': written = appendNumber<float>(number); break;
        case 'd': written = appendNumber<double>(number); break;
        case 'F': written = lua_isstring(L, value) && appendFile(lua_tostring(L, value)) == FileField::Written; break;
        case 's': {
            const int32_t width = widthAfter(letter);
            size_t length = 0;
            const char* text = lua_type(L, value) == LUA_TSTRING ? lua_tolstring(L, value, &length) : nullptr;
            written = width > 0 && text && appendText(text, length, width);
            break;
        }
        default: break;
        }
        if (!written) break;
    }
    return 0;
}

int WriteString(lua_State* L) {
    size_t length = 0;
    const char* text = lua_isstring(L, 1) ? lua_tolstring(L, 1, &length) : nullptr;
    if (text) appendText(text, length, saturate<int32_t>(numberAt(L, 2)));
    return 0;
}

int WriteFile(lua_State* L) {
    if (!lua_isstring(L, 1) || appendFile(lua_tostring(L, 1)) != FileField::Written) return 0;
    lua_pushvalue(L, 1);
    return 1;
}

/// Sends the message as it stands; the buffer stays, so a second `Send` sends it again.
int Send(lua_State* L) {
    if (!lua_isnumber(L, 1)) return 0;
    const auto start = std::chrono::steady_clock::now();
    const uint32_t connectionId = saturate<uint32_t>(lua_tonumber(L, 1));
    std::memcpy(g_write.message.data(), &g_write.typeWord, 4);
    myNetworkManager* network = myNetworkManager::GetSingleton();
    if (g_write.threshold == Exporter::kEncodingOff) {
        network->Send(connectionId, reinterpret_cast<const char*>(g_write.message.data()),
                      static_cast<uint32_t>(g_write.length) + 4);
    } else {
        size_t cipherLength = 0;
        const auto cipher =
            xxtea_encrypt(g_write.payload(), static_cast<size_t>(g_write.length), g_settings.netKey, &cipherLength);
        // An empty payload has no cipher and is not sent.
        if (cipher && cipherLength <= static_cast<size_t>(Exporter::kMaxFileLength)) {
            std::memcpy(g_write.enciphered.data(), &g_write.typeWord, 4);
            std::memcpy(g_write.enciphered.data() + 4, cipher.get(), cipherLength);
            network->Send(connectionId, reinterpret_cast<const char*>(g_write.enciphered.data()),
                          static_cast<uint32_t>(cipherLength) + 4);
        }
    }
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    myPerformanceModule::sharePerformance()->TimePrintf("[IO] NetworkManager::Send %u_%d %lu", connectionId,
                                                        static_cast<int32_t>(g_write.typeWord),
                                                        static_cast<unsigned long>(micros));
    return 0;
}

int SetGSID(lua_State* L) {
    g_gs_id = saturate<int32_t>(numberAt(L, 1));
    return 0;
}

int MsgToHexString(lua_State* L) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(static_cast<size_t>(g_read.length) * 3);
    for (int32_t i = 0; i < g_read.length; ++i) {
        const uint8_t byte = g_read.payload[i];
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
        text += ' ';
    }
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

/// A longer name is refused, and the last one stays.
int SetNextFileName(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING) return 0;
    size_t length = 0;
    const char* name = lua_tolstring(L, 1, &length);
    if (length > Exporter::kMaxFileBaseName || strlen(name) != length) {
        CCLog(kLogError, "SetNextFileName: the name is longer than %zu characters", Exporter::kMaxFileBaseName);
        return 0;
    }
    g_next_file_name.assign(name, length);
    lua_pushvalue(L, 1);
    return 1;
}

constexpr luaL_Reg kFunctions[] = {
    {"EngineEncodeMsgBegin", EngineEncodeMsgBegin},
    {"ReadFmt", ReadFmt},
    {"ReadChar", pushNumber<int8_t>},
    {"ReadUchar", pushNumber<uint8_t>},
    {"ReadShort", pushNumber<int16_t>},
    {"ReadUshort", pushNumber<uint16_t>},
    {"ReadInt", pushNumber<int32_t>},
    {"ReadUint", pushNumber<uint32_t>},
    {"ReadLL", pushNumber<int64_t>},
    {"ReadULL", pushNumber<uint64_t>},
    {"ReadFloat", pushNumber<float>},
    {"ReadDouble", pushNumber<double>},
    {"ReadString", ReadString},
    {"ReadFile", ReadFile},
    {"WriteBegin", WriteBegin},
    {"WriteFmt", WriteFmt},
    {"WriteChar", writeNumber<int8_t>},
    {"WriteUchar", writeNumber<uint8_t>},
    {"WriteShort", writeNumber<int16_t>},
    {"WriteUshort", writeNumber<uint16_t>},
    {"WriteInt", writeNumber<int32_t>},
    {"WriteUint", writeNumber<uint32_t>},
    {"WriteLL", writeNumber<int64_t>},
    {"WriteULL", writeNumber<uint64_t>},
    {"WriteFloat", writeNumber<float>},
    {"WriteDouble", writeNumber<double>},
    {"WriteString", WriteString},
    {"WriteFile", WriteFile},
    {"Send", Send},
    {"SetGSID", SetGSID},
    {"MsgToHexString", MsgToHexString},
    {"SetNextFileName", SetNextFileName},
    {nullptr, nullptr},
};

}  // namespace

void myNetWorkScriptExporter::Register(lua_State* L) {
    if (!L) return;
    if (!registeredIn(L)) {
        luaL_register(L, "Protocal", kFunctions);
        lua_pop(L, 1);
    }
    // Only the state's first set-up switches encoding off: once on, the servers expect ciphered messages, also
    // after a reconnect or a reload of the scripts.
    if (setUpIn(L)) return;
    lua_pushboolean(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, kSetUpKey);
    g_write.threshold = kEncodingOff;
}

void myNetWorkScriptExporter::SetSettings(const CodecSettings& settings) { g_settings = settings; }
const CodecSettings& myNetWorkScriptExporter::Settings() { return g_settings; }

int32_t myNetWorkScriptExporter::EncodingThreshold() { return g_write.threshold; }

void myNetWorkScriptExporter::SetReadMessage(int32_t type, const char* payload, int32_t length) {
    length = std::clamp(length, 0, kMaxPayload);
    if (length > 0) std::memcpy(g_read.payload.data(), payload, static_cast<size_t>(length));
    g_read.type = type;
    g_read.length = length;
    g_read.position = 0;
}

}  // namespace quellix
