#pragma once

#include <cstdint>
#include <string>

namespace quellix {

class myCCLuaEngine;

/// What the game messages must share with the game servers, from `ConfigTable.ScriptModule`.
struct CodecSettings {
    static constexpr const char* kDefaultKey = "0x4d9b7e";

    /// The cipher key of enciphered payloads: up to 16 characters, zero-padded.
    std::string netKey = kDefaultKey;
    /// Added to the type word of every outgoing message.
    uint32_t sendBias = 0;
    /// Taken off the type word of every incoming one.
    uint32_t recvBias = 0;
    /// The message type of the scene-change wrapper.
    int32_t sceneType = 0;
};

/// Reads `scene_protocal`, `net_key`, `send_bias` and `recv_bias`; a missing one keeps its default.
CodecSettings readCodecSettings(myCCLuaEngine& engine);

/// The directory of the files that messages carry: the application's cache directory, without a slash at the end.
/// Empty without an application, and then no file field is read or written.
std::string messageFileDirectory();

}  // namespace quellix
