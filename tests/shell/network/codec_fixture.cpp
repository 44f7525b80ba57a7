/*
 * Provides both ends of a connection for the codec tests: a blocking server on the loopback
 * address, and a Lua engine whose scripts turn network events into lines of a log. A test first
 * calls connect(), which runs the settings, starts the scripts' network, waits for its event and
 * then accepts on the server. After that it writes frames to the server, drives the scripts with
 * updateUntil() and compares what takeLog() returns, or reads the frames that the scripts sent.
 */
#include "codec_fixture.h"

#include <arpa/inet.h>
#include <poll.h>

#include <chrono>
#include <memory>
#include <thread>

#include "foundation/system/socket.h"
#include "quellix/platform/application.h"
#include "shell/composition.h"
#include "shell/network/net_manager.h"

namespace quellix {
namespace {

// Limits a single wait on a socket, so a peer that stays silent fails the test instead of hanging
// it.
constexpr uint32_t kWaitMilliseconds = 20'000;

// Every network event becomes one line of `log`; `OnMessage` may read a message's fields, else its bytes are noted.
constexpr const char* kScriptSide = R"(
    log = {}
    function note(...)
        local words = {}
        for i = 1, select('#', ...) do words[i] = tostring((select(i, ...))) end
        log[#log + 1] = table.concat(words, ' ')
    end
    function OnNetAsyncConnected(connected, connectId, id)
        note('connect', connected)
        if connected then connection = id end
    end
    function OnNetDisconnect(id) note('disconnect', id == connection) end
    function OnNetRecv(type, id)
        if OnMessage then note('recv', type, id == connection, OnMessage(type))
        else note('recv', type, id == connection, Protocal.MsgToHexString()) end
    end
)";

}  // namespace

// The address is bound with port 0, so the system picks a free port, and SockName reads it back
// for the scripts to connect to.
LoopbackServer::LoopbackServer() {
    m_listener = PISocket::Socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(PISocket::Bind(m_listener, &address), 0);
    EXPECT_EQ(PISocket::Listen(m_listener, 8), 0);
    EXPECT_EQ(PISocket::SockName(m_listener, &address), 0);
    m_port = ntohs(address.sin_port);
}

LoopbackServer::~LoopbackServer() {
    closeConnection();
    PISocket::Close(m_listener);
}

void LoopbackServer::accept() {
    closeConnection();
    ASSERT_EQ(PISocket::Wait(m_listener, POLLIN, kWaitMilliseconds), 1);
    sockaddr_in peer{};
    m_connection = PISocket::Accept(m_listener, &peer);
    ASSERT_GE(m_connection, 0);
}

// Loops because a send may take part of the bytes. MSG_NOSIGNAL turns a closed peer into an error
// result, where a SIGPIPE would end the whole test process.
void LoopbackServer::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = PISocket::Send(m_connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ASSERT_GT(sent, 0);
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
}

std::string LoopbackServer::read(size_t count) {
    std::string bytes(count, '\0');
    size_t got = 0;
    while (got < count && PISocket::Wait(m_connection, POLLIN, kWaitMilliseconds) == 1) {
        const ssize_t part = PISocket::Recv(m_connection, bytes.data() + got, count - got, 0);
        if (part <= 0) break;
        got += static_cast<size_t>(part);
    }
    // A timeout, an error or the peer's close ends the loop early; the string is then cut to the
    // bytes that came.
    bytes.resize(got);
    return bytes;
}

std::string LoopbackServer::readFrame() {
    const std::string length = read(4);
    // The marker tells a closed connection from a frame with an empty body, which comes back as an
    // empty string.
    if (length.size() < 4) return "<closed>";
    uint32_t size = 0;
    // Goes from the last byte to the first, so 05 01 00 00 gives 0x105. The cast keeps bytes from
    // 0x80 up from being sign-extended into the higher bits.
    for (int i = 3; i >= 0; --i) size = size << 8 | static_cast<uint8_t>(length[i]);
    return read(size);
}

void LoopbackServer::closeConnection() {
    if (m_connection >= 0) PISocket::Close(m_connection);
    // Makes a second call harmless, as happens when accept() or the destructor follows a test that
    // closed the connection itself.
    m_connection = -1;
}

std::string le32(uint32_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

std::string frame(std::string_view body) { return le32(static_cast<uint32_t>(body.size())).append(body); }

CodecTest::CodecTest() {
    composeSubsystems();
    engine = myCCLuaEngine::defaultEngine();
    // The manager takes ownership of the engine; engine and L only borrow it until the destructor
    // purges the manager.
    myCCScriptEngineManager::sharedManager()->setScriptEngine(std::unique_ptr<CCScriptEngineProtocol>(engine));
    L = engine->getLuaState();
    // The game's application, whose cache directory the host gives it.
    application.reset(CCApplication::createFromFactory());
    application->setCachePath(files.path());
    run(kScriptSide);
}

CodecTest::~CodecTest() {
    // The network goes first, while the Lua state that receives its events still exists.
    myCCNetManager::sharedNetManager()->DeleteMe();
    myCCScriptEngineManager::purgeSharedManager();
}

void CodecTest::run(const std::string& code) {
    const int before = lua_gettop(L);
    ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
    // Drops the values that the chunk returned, which luaL_dostring leaves on the stack.
    lua_settop(L, before);
}

std::vector<std::string> CodecTest::takeLog() {
    std::vector<std::string> entries;
    lua_getglobal(L, "log");
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
        lua_rawgeti(L, -1, i);
        entries.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // Starts a new log, so the next updateUntil() counts from zero.
    run("log = {}");
    return entries;
}

// Looks at the log before each update, so entries already there count. The log may hold more than
// count when it returns true.
bool CodecTest::updateUntil(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        lua_getglobal(L, "log");
        const size_t entries = lua_objlen(L, -1);
        lua_pop(L, 1);
        if (entries >= count) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        run("net:Update()");
        std::this_thread::yield();
    }
}

void CodecTest::connect(const std::string& config) {
    run(config);
    run("net = CCNetManager:sharedNetManager() net:Start() connectId = net:ConnectAsyn('127.0.0.1', " +
        std::to_string(server.port()) + ", 5000)");
    ASSERT_TRUE(updateUntil(1));
    ASSERT_THAT(takeLog(), testing::ElementsAre("connect true"));
    // The system completes a connection from the listener's backlog, so the scripts can see it as
    // connected before the server accepts it.
    server.accept();
}

}  // namespace quellix
