#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/memory/message_pool.h"
#include "foundation/system/synchronization.h"

namespace quellix {

class myBasicNetwork;

/// A socket that the I/O thread serves. The connection table owns it, and only the I/O thread deletes one that the
/// epoll set has seen.
class BasicNetworkHandler {
public:
    explicit BasicNetworkHandler(int socket, bool listener) : m_socket(socket), m_listener(listener) {}
    BasicNetworkHandler(const BasicNetworkHandler&) = delete;
    BasicNetworkHandler& operator=(const BasicNetworkHandler&) = delete;
    virtual ~BasicNetworkHandler() = default;

    virtual void OnCanRead() {}
    virtual void OnCanWrite() {}
    /// Closes the socket, and reports it closed once.
    virtual void OnClose() {}

    /// Called as the handler enters the table.
    void Attach(myBasicNetwork* network, uint32_t id) {
        m_network = network;
        m_id = id;
    }
    int socket() const { return m_socket; }
    uint32_t id() const { return m_id; }
    bool isListener() const { return m_listener; }

protected:
    myBasicNetwork* m_network = nullptr;
    int m_socket;  // -1 once closed
    uint32_t m_id = 0;

private:
    const bool m_listener;
};

/// A byte buffer from the message pools.
struct MsgBuffItem {
    static constexpr int32_t kInitialCapacity = 2'048;

    MsgBuffItem() = default;
    MsgBuffItem(const MsgBuffItem&) = delete;
    MsgBuffItem& operator=(const MsgBuffItem&) = delete;
    ~MsgBuffItem() { Clear(); }

    /// Grows the capacity by halves until `size` bytes fit, keeping the bytes. False when they cannot.
    bool CheckSize(int64_t size);
    /// Replaces the buffer by an empty one of `newCapacity` bytes.
    void ReduceSize(int32_t newCapacity);
    /// Frees the buffer.
    void Clear();
    /// Appends bytes that `CheckSize` has made room for.
    void append(const void* bytes, size_t count);

    void swap(MsgBuffItem& other) noexcept;

    MsgMem* data = nullptr;
    int32_t capacity = 0;
    int32_t length = 0;
};

/// One TCP connection: frames in, frames out.
class myTcpHandler : public BasicNetworkHandler {
public:
    /// Bytes of one read.
    static constexpr size_t kReadChunk = 2'048;

    /// `socket` is connected and non-blocking.
    myTcpHandler(int socket, uint32_t maxBodyLength);
    /// Closes a socket that is still open, without reporting it.
    ~myTcpHandler() override;

    /// Queues one frame. False when it cannot be held.
    bool SendPackage(const char* bytes, uint32_t length);
    /// Queues the answer to a policy-file request, which is sent without a length.
    void SendFlashPolicy();

    void OnCanRead() override;
    void OnCanWrite() override;
    void OnClose() override;

private:
    /// False once the connection has to go.
    bool consume(std::span<const std::byte> chunk);
    void startFrame();
    void fail(const char* error);

    // The frame being received; I/O thread only.
    MsgMem* m_body = nullptr;
    int32_t m_bodyLength = 0;
    uint32_t m_lengthWord = 0;
    int32_t m_readPosition = -4;  // -4 to -1 in the length, then 0 to m_bodyLength - 1 in the body

    MsgBuffItem m_out;      // I/O thread only
    MsgBuffItem m_pending;  // guarded by m_sendMutex
    Mutex m_sendMutex;
    int32_t m_sendOffset = 0;  // how much of m_out has been written

    const uint32_t m_maxBodyLength;
    bool m_removing = false;  // its removal has been asked for, so it reads and writes no more
};

}  // namespace quellix
