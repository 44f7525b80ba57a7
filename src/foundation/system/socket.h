#pragma once

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <string>

namespace quellix {

/// The BSD socket calls. Failures are -1, with the reason in `Errno`.
class PISocket {
public:
    /// Keeps a write to a closed connection from ending the process.
    static int Startup();
    static int Cleanup() { return 0; }

    static int Socket(int family, int type, int protocol);
    /// Ignores a negative descriptor.
    static int Close(int socket);
    static int Shutdown(int socket, int how);
    static int Listen(int socket, int backlog);
    static int Ioctl(int socket, unsigned long request, int* value);
    static int SetSockopt(int socket, int level, int name, const void* value, socklen_t length);
    static int GetSockopt(int socket, int level, int name, void* value, socklen_t* length);
    static ssize_t Send(int socket, const void* data, size_t length, int flags);
    static ssize_t Recv(int socket, void* buffer, size_t length, int flags);

    static int Bind(int socket, const sockaddr_in* address);
    static int Connect(int socket, const sockaddr_in* address);
    static int Accept(int socket, sockaddr_in* address);
    static int SockName(int socket, sockaddr_in* address);
    static int PeerName(int socket, sockaddr_in* address);
    static ssize_t SendTo(int socket, const void* data, size_t length, int flags, const sockaddr_in* address);
    static ssize_t RecvFrom(int socket, void* buffer, size_t length, int flags, sockaddr_in* address);

    static int Errno();
    static std::string GetErrStr(int error);

    /// Resolves a host and a port number for TCP, and returns the number of addresses.
    /// Unless that is 0, the caller frees the list with `freeaddrinfo`.
    static int GetIPList(const char* host, const char* service, addrinfo** list);
    /// A connected, non-blocking TCP socket.
    static int Connect(const sockaddr* address, socklen_t length, uint32_t milliseconds);
    /// The same for the first of the host's addresses that answers. Each gets the whole time.
    static int Connect(const char* host, const char* service, uint32_t milliseconds);

    /// Waits for `POLLIN` or `POLLOUT`: 1 when the socket is ready or has failed, 0 on time-out.
    static int Wait(int socket, short events, uint32_t milliseconds);
};

}  // namespace quellix
