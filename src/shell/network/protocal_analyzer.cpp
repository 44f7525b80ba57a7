/*
 * Turns each received message body into one script call, after taking the bias off its type word
 * and choosing by type among three forms: plain, scene change and enciphered. All three end in
 * deliver, which fills the read buffer shared with the scripts and then calls them. A body whose
 * lengths do not add up is dropped without a call. Init has to run first, since the handlers
 * return at once while there is no engine.
 */
#include "shell/network/protocal_analyzer.h"

#include <cstring>
#include <string>

#include "foundation/crypto/xxtea.h"
#include "shell/lua/lua_engine.h"
#include "shell/network/network_manager.h"
#include "shell/network/protocal.h"

namespace quellix {
namespace {

using Exporter = myNetWorkScriptExporter;

// Goes through memcpy because the words in a body may lie at any address.
uint32_t wordAt(const char* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

}  // namespace

void myProtocalAnalyzer::Init(myCCLuaEngine* engine, myNetworkManager* network) {
    m_engine = engine;
    m_network = network;
    // Without a Lua state the settings stay unread and the scene type keeps its earlier value.
    if (!engine || !engine->getLuaState()) return;
    Exporter::Register(engine->getLuaState());
    const CodecSettings settings = readCodecSettings(*engine);
    Exporter::SetSettings(settings);
    m_sceneType = settings.sceneType;
}

void myProtocalAnalyzer::OnAccept(uint16_t, uint32_t, uint32_t, uint16_t) {}

void myProtocalAnalyzer::OnRecv(uint32_t connectionId, const char* body, int length) {
    // The type word alone takes 4 bytes, so length - 4 below cannot go negative; a body of exactly
    // 4 bytes is a message with an empty payload.
    if (!m_engine || length < 4 || length > Exporter::kMaxPayload) return;
    const int32_t type = static_cast<int32_t>(wordAt(body) - Exporter::Settings().recvBias);
    // Tested before the threshold, so a scene change is unwrapped as plain bytes even when its
    // type lies at or above the threshold.
    if (type == m_sceneType) {
        unwrapSceneChange(connectionId, body, length);
    } else if (type < Exporter::EncodingThreshold()) {
        deliver(type, connectionId, body + 4, length - 4);
    } else {
        decipher(connectionId, body, length);
    }
}

void myProtocalAnalyzer::deliver(int32_t type, uint32_t connectionId, const char* payload, int32_t length) {
    // The buffer has to be set before the call, because the script reads the fields while
    // OnNetRecv runs.
    Exporter::SetReadMessage(type, payload, length);
    m_engine->CallFunction("OnNetRecv", type, static_cast<int>(connectionId));
}

// [u32 type word][u32 scene argument][u32 inner length L][u32 inner type][L - 4 bytes of payload]; the inner type
// carries no bias and the inner payload is never enciphered.
void myProtocalAnalyzer::unwrapSceneChange(uint32_t connectionId, const char* body, int length) {
    if (length < 16) return;
    const uint32_t sceneArgument = wordAt(body + 4);
    const uint32_t innerLength = wordAt(body + 8);
    // The inner length counts the inner type but not the 12 bytes before it. With a body of 24
    // bytes it may be 4 to 12, and 12 leaves a payload of 8 bytes.
    if (innerLength < 4 || innerLength > static_cast<uint32_t>(length - 12)) return;
    const int32_t innerType = static_cast<int32_t>(wordAt(body + 12));
    // When the first call fails the second is given 0.
    uint32_t restore = 0;
    // The scripts get the scene argument before the inner message and, after it, the value they
    // returned here.
    m_engine->CallFunction("OnHandleSceneChange", sceneArgument, &restore);
    deliver(innerType, connectionId, body + 16, static_cast<int32_t>(innerLength) - 4);
    uint32_t ignored = 0;
    m_engine->CallFunction("OnHandleSceneChange", restore, &ignored);
}

// The payload's plain text is [u32 inner type word][payload]; the outer type only says that it is enciphered.
void myProtocalAnalyzer::decipher(uint32_t connectionId, const char* body, int length) {
    size_t plainLength = 0;
    const auto plain = xxtea_decrypt(reinterpret_cast<const unsigned char*>(body + 4), static_cast<size_t>(length - 4),
                                     Exporter::Settings().netKey, &plainLength);
    // A failed decryption, or a text too short for its type word, drops the message.
    if (!plain || plainLength < 4) return;
    const char* text = reinterpret_cast<const char*>(plain.get());
    const int32_t type = static_cast<int32_t>(wordAt(text) - Exporter::Settings().recvBias);
    // Goes straight to deliver, so a scene type found inside a cipher is not unwrapped. The plain
    // text lives until this function returns, which covers the script call.
    deliver(type, connectionId, text + 4, static_cast<int32_t>(plainLength) - 4);
}

void myProtocalAnalyzer::OnDisconnect(uint32_t connectionId) {
    if (!m_engine) return;
    const std::string error = m_network ? m_network->GetErrorString() : std::string();
    if (!error.empty()) {
        m_engine->ErrorReport(error.c_str());
        // Cleared once reported, so that the next disconnect does not report the same error again.
        m_network->CleanError();
    }
    m_engine->CallFunction("OnNetDisconnect", connectionId);
}

void myProtocalAnalyzer::OnConnect(bool connected, int32_t connectId, uint32_t connectionId, const char*, const char*) {
    if (!m_engine) return;
    m_engine->CallFunction("OnNetAsyncConnected", connected, connectId, connectionId);
}

}  // namespace quellix
