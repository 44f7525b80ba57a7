#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quellix {

class LoopbackHttpServer;

/// One accepted connection, as the server's handler sees it.
class ServerConnection {
public:
    ServerConnection(LoopbackHttpServer& server, int socket, int number)
        : m_server(server), m_socket(socket), m_number(number) {}

    /// The next request, its header and the body its Content-Length announces; empty once the client closed.
    std::optional<std::string> readRequest();
    /// False when the client has gone.
    bool send(std::string_view bytes);
    /// One write for every byte, so that the client may receive them one at a time.
    bool sendByteByByte(std::string_view bytes);
    /// Holds the connection silent until the client closes it or the server stops.
    void waitForClose();

    /// 0 for the server's first connection.
    int number() const { return m_number; }

private:
    LoopbackHttpServer& m_server;
    int m_socket;
    int m_number;
    std::string m_pending;
};

/// An HTTP server on 127.0.0.1 for tests. Each connection runs the handler on a thread of its own; the requests it
/// reads are recorded. The destructor cuts every connection and joins the threads.
class LoopbackHttpServer {
public:
    using Handler = std::function<void(ServerConnection&)>;

    explicit LoopbackHttpServer(Handler handler);
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
    ~LoopbackHttpServer();

    /// "http://127.0.0.1:port", then `path`.
    std::string url(std::string_view path = "") const;
    int connections() const { return m_connections; }
    /// Every request read so far, in order.
    std::vector<std::string> requests() const;

    /// A handler that answers every request on its connection with the same reply.
    static Handler replying(std::string reply);

private:
    friend class ServerConnection;
    void acceptLoop();
    void record(const std::string& request);

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_connections = 0;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

/// A whole reply with a Content-Length.
std::string reply(std::string_view status, std::string_view body);

/// A server that answers every request with one reply, which a test may change between requests.
class SteadyReplyServer {
public:
    explicit SteadyReplyServer(std::string reply);

    void answer(std::string_view status, std::string_view body);
    std::string url() const { return m_server.url(); }
    /// The request line of every request so far.
    std::vector<std::string> requestLines() const;

private:
    std::string current() const;

    mutable std::mutex m_mutex;
    std::string m_reply;
    LoopbackHttpServer m_server;
};

}  // namespace quellix
