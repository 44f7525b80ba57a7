#pragma once

#include <cstdint>

#include "shell/network/tcp_handler.h"

namespace quellix {

/// A listening socket, whose accepted connections enter the same table.
class myListenHandler : public BasicNetworkHandler {
public:
    /// `maxBodyLength` is what the accepted connections take.
    explicit myListenHandler(uint32_t maxBodyLength)
        : BasicNetworkHandler(-1, /*listener=*/true), m_maxBodyLength(maxBodyLength) {}
    /// Closes a socket that is still open, without reporting it.
    ~myListenHandler() override;

    /// Listens on any address when `address` is null or not a dotted IPv4 address. The socket, or -1.
    int Listen(uint16_t port, int backlog, const char* address);
    /// Closes the socket and reports it closed.
    void Close();

    void OnCanRead() override;
    void OnClose() override { Close(); }

    /// 0 once closed.
    uint16_t port() const { return m_port; }

private:
    uint16_t m_port = 0;
    const uint32_t m_maxBodyLength;
};

}  // namespace quellix
