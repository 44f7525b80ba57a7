#pragma once

#include <gmock/gmock.h>
#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quellix/platform/application.h"
#include "shell/lua/lua_engine.h"
#include "support/log_capture.h"
#include "support/temp_directory.h"

namespace quellix {

/// The game server's end: a loopback listener of the test, and the one connection it accepted.
class LoopbackServer {
public:
    LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer();

    uint16_t port() const { return m_port; }
    /// Takes the next waiting connection, closing the one before.
    void accept();
    void write(std::string_view bytes);
    /// Exactly `count` bytes, or fewer when the connection ends first.
    std::string read(size_t count);
    /// One frame's body.
    std::string readFrame();
    void closeConnection();

private:
    int m_listener = -1;
    int m_connection = -1;
    uint16_t m_port = 0;
};

/// Little-endian bytes of the value.
std::string le32(uint32_t value);
/// A frame: the u32 body length and the body.
std::string frame(std::string_view body);

/// A Lua engine whose scripts note each network event in the global `log`, and a server to talk to.
class CodecTest : public testing::Test {
protected:
    CodecTest();
    ~CodecTest() override;

    void run(const std::string& code);
    /// The entries of `log`, and the entries are cleared.
    std::vector<std::string> takeLog();
    /// Calls `net:Update()` until `log` holds `count` entries. False after a long while.
    bool updateUntil(size_t count);
    /// Connects the scripts' network to the server and accepts there; `config` runs before the facade is made.
    void connect(const std::string& config);

    LogCapture log;
    TempDirectory files;
    std::unique_ptr<CCApplication> application;
    LoopbackServer server;
    myCCLuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

}  // namespace quellix
