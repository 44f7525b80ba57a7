#pragma once

#include <lua.hpp>

#include <cstdint>
#include <limits>

#include "shell/network/codec_settings.h"

namespace quellix {

/// The scripts' side of the game messages: the Lua table `Protocal`, which writes one outgoing message into a
/// shared write buffer and sends it, and reads the fields of the message being handled out of a shared read buffer.
/// GL thread only.
///
/// A message body is a u32 type word (type plus the bias of its direction) and the payload, little-endian, with no
/// alignment. Once the scripts switch encoding on, outgoing payloads travel as an XXTEA cipher.
class myNetWorkScriptExporter {
public:
    static constexpr int32_t kMaxPayload = 131'072;
    /// The largest file a file field carries.
    static constexpr int32_t kMaxFileLength = kMaxPayload - 1;
    /// The encoding threshold while encoding is off.
    static constexpr int32_t kEncodingOff = std::numeric_limits<int32_t>::max();
    /// The base name of a received file, so that it and ".amr" fit a name of 127 characters.
    static constexpr size_t kMaxFileBaseName = 123;

    /// Registers the table in the state, once: later calls keep the table and its state.
    static void Register(lua_State* L);
    /// The biases and the key that the next messages use.
    static void SetSettings(const CodecSettings& settings);
    static const CodecSettings& Settings();

    /// Incoming types at or above it arrive enciphered; `kEncodingOff` while encoding is off.
    static int32_t EncodingThreshold();

    /// Makes `payload` the message that the read functions read, from its first byte. At most `kMaxPayload` bytes.
    static void SetReadMessage(int32_t type, const char* payload, int32_t length);
};

}  // namespace quellix
