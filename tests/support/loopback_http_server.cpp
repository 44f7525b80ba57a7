/*
 * Serves HTTP on a loopback socket so that tests decide what each connection is sent. The accept
 * thread gives each connection a socket, a number and a thread that runs the handler, which pulls
 * requests with `readRequest` and answers with `send`. One mutex guards the recorded requests and,
 * while connections arrive, the lists of sockets and threads. Shutdown has a fixed order: the
 * accept thread ends first, then the sockets are shut down to wake the handlers, and the
 * descriptors are closed once the handlers are joined.
 */
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace quellix {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// The Content-Length of a request header, 0 without one.
size_t announcedLength(std::string_view header) {
    std::string folded(header);
    std::ranges::transform(folded, folded.begin(), lower);
    const size_t field = folded.find("\r\ncontent-length:");
    // 17 is the length of the searched text, line break included; `strtoul` skips the blank before
    // the number and stops at the line's end.
    return field == folded.npos ? 0 : std::strtoul(folded.c_str() + field + 17, nullptr, 10);
}

}  // namespace

std::optional<std::string> ServerConnection::readRequest() {
    // npos until the blank line has arrived. If that is found at 40 and the header announces 5
    // bytes, the request is 40 + 4 + 5 = 49 bytes long.
    size_t needed = std::string::npos;
    while (true) {
        if (needed == std::string::npos) {
            const size_t end = m_pending.find("\r\n\r\n");
            if (end != std::string::npos)
                needed = end + 4 + announcedLength(std::string_view(m_pending).substr(0, end));
        }
        if (needed != std::string::npos && m_pending.size() >= needed) {
            std::string request = m_pending.substr(0, needed);
            // Bytes past the request stay for the next call, so requests sent back to back come
            // out one by one.
            m_pending.erase(0, needed);
            m_server.record(request);
            return request;
        }
        char buffer[16 * 1024];
        const ssize_t count = recv(m_socket, buffer, sizeof buffer, 0);
        if (count <= 0) return std::nullopt;
        m_pending.append(buffer, static_cast<size_t>(count));
    }
}

bool ServerConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the
        // test program. The kernel may take only part of the bytes, hence the loop.
        const ssize_t count = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (count <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(count));
    }
    return true;
}

bool ServerConnection::sendByteByByte(std::string_view bytes) {
    const int on = 1;
    // Otherwise the kernel may hold small writes back and join them into one segment.
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (!send(bytes.substr(i, 1))) return false;
    }
    return true;
}

void ServerConnection::waitForClose() {
    char buffer[4096];
    while (recv(m_socket, buffer, sizeof buffer, 0) > 0) {
    }
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_handler(std::move(handler)) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address asks for port 0, so the system picks a free one, and `getsockname` tells
    // which.
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::abort();
    }
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    m_stopping = true;
    // Wakes the blocked accept.
    shutdown(m_listener, SHUT_RDWR);
    m_acceptor.join();
    {
        std::lock_guard lock(m_mutex);
        for (const int socket : m_sockets) shutdown(socket, SHUT_RDWR);
    }
    // Joined without the mutex, which a handler may still need in `record`; the lists no longer
    // change, as the accept thread is gone.
    for (std::thread& thread : m_threads) thread.join();
    for (const int socket : m_sockets) close(socket);
    close(m_listener);
}

void LoopbackHttpServer::acceptLoop() {
    while (true) {
        const int socket = accept(m_listener, nullptr, nullptr);
        if (socket < 0) return;
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            close(socket);
            return;
        }
        m_sockets.push_back(socket);
        const int number = m_connections++;
        m_threads.emplace_back([this, socket, number] {
            ServerConnection connection(*this, socket, number);
            m_handler(connection);
            // Only shut down, not closed: the number stays in `m_sockets` and must not be reused
            // before the destructor is done with it.
            shutdown(socket, SHUT_RDWR);
        });
    }
}

std::string LoopbackHttpServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::vector<std::string> LoopbackHttpServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

LoopbackHttpServer::Handler LoopbackHttpServer::replying(std::string reply) {
    return [reply = std::move(reply)](ServerConnection& connection) {
        while (connection.readRequest()) {
            if (!connection.send(reply)) return;
        }
    };
}

void LoopbackHttpServer::record(const std::string& request) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
}

std::string reply(std::string_view status, std::string_view body) {
    return "HTTP/1.1 " + std::string(status) + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           std::string(body);
}

// The server is the last member, so the mutex and the reply exist before its threads start and
// outlive them.
SteadyReplyServer::SteadyReplyServer(std::string reply)
    : m_reply(std::move(reply)), m_server([this](ServerConnection& connection) {
          while (connection.readRequest()) {
              if (!connection.send(current())) return;
          }
      }) {}

void SteadyReplyServer::answer(std::string_view status, std::string_view body) {
    std::scoped_lock lock(m_mutex);
    m_reply = reply(status, body);
}

std::vector<std::string> SteadyReplyServer::requestLines() const {
    std::vector<std::string> lines;
    for (const std::string& request : m_server.requests()) lines.push_back(request.substr(0, request.find("\r\n")));
    return lines;
}

// Returns a copy, so the lock is not held while the reply is being sent.
std::string SteadyReplyServer::current() const {
    std::scoped_lock lock(m_mutex);
    return m_reply;
}

}  // namespace quellix
