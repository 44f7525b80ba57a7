/*
 * Opens a listening IPv4 TCP socket and turns each connection waiting on it into a handler of its
 * own. Listen prepares the socket, OnCanRead accepts until none is waiting, and Close gives the
 * socket up; accepted and closed connections are reported as jobs pushed to the network.
 */
#include "shell/network/listen_handler.h"

#include <arpa/inet.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "foundation/system/socket.h"
#include "shell/network/basic_network.h"
#include "shell/network/net_jobs.h"

namespace quellix {

myListenHandler::~myListenHandler() { PISocket::Close(m_socket); }

int myListenHandler::Listen(uint16_t port, int backlog, const char* address) {
    const int socket = PISocket::Socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket < 0) return -1;

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = address ? inet_addr(address) : INADDR_NONE;
    if (local.sin_addr.s_addr == INADDR_NONE) local.sin_addr.s_addr = htonl(INADDR_ANY);

    const int reuse = 1;
    int nonBlocking = 1;
    sockaddr_in bound{};
    // The chain stops at the first step that fails, and m_socket is set only after all have
    // passed. The socket must not block, since OnCanRead calls Accept until it fails.
    if (PISocket::SetSockopt(socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        PISocket::Bind(socket, &local) != 0 || PISocket::Listen(socket, backlog) != 0 ||
        PISocket::Ioctl(socket, FIONBIO, &nonBlocking) != 0 || PISocket::SockName(socket, &bound) != 0) {
        PISocket::Close(socket);
        return -1;
    }
    m_socket = socket;
    m_port = ntohs(bound.sin_port);  // the port the system chose, when asked for 0
    return socket;
}

void myListenHandler::Close() {
    if (m_socket == -1) return;
    PISocket::Shutdown(m_socket, SHUT_RDWR);
    PISocket::Close(m_socket);
    // Ends the loop in OnCanRead and turns a second Close into a no-op, so one socket is reported
    // closed once.
    m_socket = -1;
    m_network->PushJob(new myJobDisconect(m_id, m_network));
    m_port = 0;
}

void myListenHandler::OnCanRead() {
    while (m_socket != -1) {
        sockaddr_in peer{};
        const int socket = PISocket::Accept(m_socket, &peer);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        int nonBlocking = 1;
        if (PISocket::Ioctl(socket, FIONBIO, &nonBlocking) != 0) {
            PISocket::Close(socket);
            continue;
        }
        // Added first, because the job carries the id that Add gives.
        const uint32_t id = m_network->Add(new myTcpHandler(socket, m_maxBodyLength));
        m_network->PushJob(new myJobAccept(id, m_port, ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port)));
    }
}

}  // namespace quellix
