/*
 * Wraps the BSD socket calls thinly and adds a TCP connect with a time limit. Connecting by host
 * name resolves a list of addresses and tries them in turn; each try opens its own socket, starts
 * a non-blocking connect, polls until the socket is writable and then asks it for its error. A try
 * that fails closes its socket, so the caller owns a descriptor only on success. Errors travel
 * through errno, which must therefore survive the clean-up.
 */
#include "foundation/system/socket.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <system_error>

namespace quellix {
namespace {

const sockaddr* generic(const sockaddr_in* address) { return reinterpret_cast<const sockaddr*>(address); }

/// Makes a call that fills in an optional IPv4 address and its length.
template <class Call>
auto fillAddress(sockaddr_in* address, Call call) {
    socklen_t length = sizeof *address;
    // A null address goes with a null length, which tells the call that the peer is not wanted.
    // The length is local, so callers do not learn the size written.
    return call(reinterpret_cast<sockaddr*>(address), address ? &length : nullptr);
}

/// 0, or the number of the error that kept the socket from connecting.
int connectWithin(int socket, const sockaddr* address, socklen_t length, uint32_t milliseconds) {
    int nonBlocking = 1;
    // This has to come before connect, which would otherwise block for as long as the system
    // likes, whatever the limit. The socket stays non-blocking afterwards.
    if (PISocket::Ioctl(socket, FIONBIO, &nonBlocking) != 0) return errno;
    // With EINPROGRESS, and equally after an interrupting signal, the connection goes on being
    // made in the background, so both lead to the wait below.
    if (connect(socket, address, length) != 0 && errno != EINPROGRESS && errno != EINTR) return errno;

    const int ready = PISocket::Wait(socket, POLLOUT, milliseconds);
    if (ready <= 0) return ready == 0 ? ETIMEDOUT : errno;

    int error = 0;
    socklen_t errorLength = sizeof error;
    // A socket turns writable when connecting fails as well as when it succeeds; only SO_ERROR
    // tells the two apart, with 0 for connected.
    return PISocket::GetSockopt(socket, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0 ? error : errno;
}

}  // namespace

int PISocket::Startup() {
    // This holds for the whole process. A send to a closed connection then returns -1 with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    return 0;
}

int PISocket::Socket(int family, int type, int protocol) { return socket(family, type, protocol); }

int PISocket::Close(int socket) { return socket < 0 ? 0 : close(socket); }

int PISocket::Shutdown(int socket, int how) { return shutdown(socket, how); }

int PISocket::Listen(int socket, int backlog) { return listen(socket, backlog); }

int PISocket::Ioctl(int socket, unsigned long request, int* value) { return ioctl(socket, request, value); }

int PISocket::SetSockopt(int socket, int level, int name, const void* value, socklen_t length) {
    return setsockopt(socket, level, name, value, length);
}

int PISocket::GetSockopt(int socket, int level, int name, void* value, socklen_t* length) {
    socklen_t none = 0;
    // A null length is replaced by one of 0, which leaves no room for a value.
    return getsockopt(socket, level, name, value, length ? length : &none);
}

ssize_t PISocket::Send(int socket, const void* data, size_t length, int flags) {
    return send(socket, data, length, flags);
}

ssize_t PISocket::Recv(int socket, void* buffer, size_t length, int flags) {
    return recv(socket, buffer, length, flags);
}

int PISocket::Bind(int socket, const sockaddr_in* address) { return bind(socket, generic(address), sizeof *address); }

int PISocket::Connect(int socket, const sockaddr_in* address) {
    return connect(socket, generic(address), sizeof *address);
}

int PISocket::Accept(int socket, sockaddr_in* address) {
    return fillAddress(address, [&](sockaddr* out, socklen_t* length) { return accept(socket, out, length); });
}

int PISocket::SockName(int socket, sockaddr_in* address) {
    return fillAddress(address, [&](sockaddr* out, socklen_t* length) { return getsockname(socket, out, length); });
}

int PISocket::PeerName(int socket, sockaddr_in* address) {
    return fillAddress(address, [&](sockaddr* out, socklen_t* length) { return getpeername(socket, out, length); });
}

ssize_t PISocket::SendTo(int socket, const void* data, size_t length, int flags, const sockaddr_in* address) {
    return sendto(socket, data, length, flags, generic(address), sizeof *address);
}

ssize_t PISocket::RecvFrom(int socket, void* buffer, size_t length, int flags, sockaddr_in* address) {
    return fillAddress(address, [&](sockaddr* out, socklen_t* outLength) {
        return recvfrom(socket, buffer, length, flags, out, outLength);
    });
}

int PISocket::Errno() { return errno; }

std::string PISocket::GetErrStr(int error) { return std::generic_category().message(error); }

int PISocket::GetIPList(const char* host, const char* service, addrinfo** list) {
    addrinfo hints{};
    // The service must be written in digits, as names such as "http" are not looked up.
    hints.ai_flags = AI_NUMERICSERV;
    hints.ai_family = AF_UNSPEC;
    // Fixing the type and protocol avoids a repeat of each address for every kind of socket.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    if (getaddrinfo(host, service, &hints, list) != 0) return 0;

    int count = 0;
    for (const addrinfo* entry = *list; entry; entry = entry->ai_next) ++count;
    return count;
}

int PISocket::Connect(const sockaddr* address, socklen_t length, uint32_t milliseconds) {
    if (!address) return -1;
    // The family comes from the address, so IPv4 and IPv6 both work.
    const int socket = Socket(address->sa_family, SOCK_STREAM, IPPROTO_TCP);
    if (socket < 0) return -1;

    const int error = connectWithin(socket, address, length, milliseconds);
    if (error == 0) return socket;
    Close(socket);
    // Close may change errno, so the reason for the failure is put back after it.
    errno = error;
    return -1;
}

int PISocket::Connect(const char* host, const char* service, uint32_t milliseconds) {
    addrinfo* list = nullptr;
    if (GetIPList(host, service, &list) == 0) return -1;

    int socket = -1;
    // Stops at the first valid descriptor. Three silent addresses with a limit of 5000 can take 15
    // seconds in all.
    for (const addrinfo* entry = list; entry && socket < 0; entry = entry->ai_next) {
        socket = Connect(entry->ai_addr, entry->ai_addrlen, milliseconds);
    }
    freeaddrinfo(list);
    return socket;
}

int PISocket::Wait(int socket, short events, uint32_t milliseconds) {
    using Clock = std::chrono::steady_clock;
    // A fixed deadline keeps interrupted polls from starting the time afresh, and the steady clock
    // ignores changes to the wall clock.
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    pollfd wanted{socket, events, 0};
    while (true) {
        // Rounding up turns a remaining 0.4 ms into 1, where 0 would end the wait early.
        const int64_t left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The lower bound matters because poll takes a negative time as no limit at all.
        const int ready = poll(&wanted, 1, static_cast<int>(std::clamp<int64_t>(left, 0, INT_MAX)));
        if (ready >= 0 || errno != EINTR) return ready;
    }
}

}  // namespace quellix
