/*
 * Cuts the incoming byte stream into frames of a 4-byte length and a body, and writes queued
 * frames out. Received bytes pass from OnCanRead to consume, which pushes a job for each whole
 * frame. Outgoing bytes gather in m_pending under the mutex until OnCanWrite swaps them into
 * m_out, which it writes without the lock. An error goes through fail, which stops reading and
 * writing and asks for the removal; OnClose then closes the socket and frees the buffers.
 */
#include "shell/network/tcp_handler.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

#include "foundation/log/log.h"
#include "foundation/system/socket.h"
#include "foundation/text/format.h"
#include "shell/network/basic_network.h"
#include "shell/network/net_jobs.h"

namespace quellix {
namespace {

/// What a peer may send as its first bytes instead of a frame, with the zero byte that ends it.
constexpr std::string_view kPolicyRequest{"<policy-file-request/>", 23};
/// The answer, with its zero byte. Peers rely on these bytes as they stand.
constexpr std::string_view kPolicyAnswer{
    "<cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"*\" /></cross-domain-policy>", 89};
// The sizes are counted by hand, so this checks that each view really takes in its zero byte.
static_assert(kPolicyRequest.back() == '\0' && kPolicyAnswer.back() == '\0');

/// A buffer that has grown past this shrinks again once a write uses little of it.
constexpr int32_t kLargeBuffer = 2 * 1024 * 1024;

bool isPolicyRequest(std::span<const std::byte> chunk) {
    return chunk.size() >= kPolicyRequest.size() &&
           std::memcmp(chunk.data(), kPolicyRequest.data(), kPolicyRequest.size()) == 0;
}

}  // namespace

// On failure the old buffer and its bytes stay as they were. For 5000 bytes a buffer of 2048 grows
// through 3072 and 4608 to 6912.
bool MsgBuffItem::CheckSize(int64_t size) {
    if (size <= capacity) return true;
    if (size > INT32_MAX) return false;
    int64_t grown = capacity > 0 ? capacity : kInitialCapacity;
    while (grown < size) grown = grown * 3 / 2;
    // The last step can pass the range of the 32-bit capacity, though the wanted size does not.
    grown = std::min<int64_t>(grown, INT32_MAX);

    auto* larger = new MsgMem[grown];
    if (!larger) return false;
    if (length > 0) std::memcpy(larger, data, length);
    delete[] data;
    data = larger;
    capacity = static_cast<int32_t>(grown);
    return true;
}

// Drops the content too, as Clear comes first. If the allocation fails the capacity is 0, and the
// next CheckSize starts again from the initial one.
void MsgBuffItem::ReduceSize(int32_t newCapacity) {
    Clear();
    data = new MsgMem[newCapacity];
    capacity = data ? newCapacity : 0;
}

void MsgBuffItem::Clear() {
    delete[] std::exchange(data, nullptr);
    capacity = 0;
    length = 0;
}

void MsgBuffItem::append(const void* bytes, size_t count) {
    std::memcpy(data + length, bytes, count);
    length += static_cast<int32_t>(count);
}

void MsgBuffItem::swap(MsgBuffItem& other) noexcept {
    std::swap(data, other.data);
    std::swap(capacity, other.capacity);
    std::swap(length, other.length);
}

myTcpHandler::myTcpHandler(int socket, uint32_t maxBodyLength)
    : BasicNetworkHandler(socket, /*listener=*/false), m_maxBodyLength(maxBodyLength) {
    m_out.CheckSize(MsgBuffItem::kInitialCapacity);
    m_pending.CheckSize(MsgBuffItem::kInitialCapacity);
}

myTcpHandler::~myTcpHandler() {
    PISocket::Close(m_socket);
    delete[] m_body;
}

bool myTcpHandler::SendPackage(const char* bytes, uint32_t length) {
    std::scoped_lock lock(m_sendMutex);
    // The sum is 64-bit, so a large length cannot wrap. Room for header and body is made together,
    // so that a frame is queued whole or not at all.
    if (m_socket == -1 || !m_pending.CheckSize(int64_t{m_pending.length} + length + 4)) return false;
    // The length does not count these 4 bytes; a body of 261 bytes gets the header 5, 1, 0, 0.
    const unsigned char header[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                     static_cast<unsigned char>(length >> 16),
                                     static_cast<unsigned char>(length >> 24)};
    m_pending.append(header, sizeof header);
    if (length > 0) m_pending.append(bytes, length);
    return true;
}

void myTcpHandler::SendFlashPolicy() {
    {
        std::scoped_lock lock(m_sendMutex);
        if (!m_pending.CheckSize(int64_t{m_pending.length} + kPolicyAnswer.size())) return;
        m_pending.append(kPolicyAnswer.data(), kPolicyAnswer.size());
    }
    // Registers the bytes just queued, which OnCanWrite takes off again. SendPackage does not
    // register its own.
    m_network->RegisterWrite(m_id, static_cast<int>(kPolicyAnswer.size()));
}

// Reads until the socket has nothing more to give. A result of 0 means that the peer has closed
// its side, and ends the connection as an error does.
void myTcpHandler::OnCanRead() {
    std::byte chunk[kReadChunk];
    while (m_socket != -1 && !m_removing) {
        const ssize_t got = PISocket::Recv(m_socket, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return;
        if (got <= 0) return fail(formatText("Recv ret  [%d] Errno[%d]", static_cast<int>(got), errno).c_str());
        if (!consume({chunk, static_cast<size_t>(got)})) return;
    }
}

// A chunk may hold part of a frame or several frames, so the position in the current frame is kept
// in members between calls.
bool myTcpHandler::consume(std::span<const std::byte> chunk) {
    size_t at = 0;
    while (at < chunk.size()) {
        if (m_readPosition < 0) {
            // The length arrives lowest byte first.
            m_lengthWord |= std::to_integer<uint32_t>(chunk[at++]) << (8 * (m_readPosition + 4));
            // The position runs from -4 to 0 over the length bytes, giving shifts of 0, 8, 16 and
            // 24.
            if (++m_readPosition < 0) continue;

            const auto length = static_cast<int32_t>(m_lengthWord);
            if (length < 0 || static_cast<uint32_t>(length) > m_maxBodyLength) {
                // Only a read that begins with the request can be one: it is what a peer sends first.
                if (at == 4 && isPolicyRequest(chunk)) {
                    // The first four characters of the request, read as a length, give
                    // 1,819,242,556, which is how a request gets to this branch when the limit is
                    // lower. Parsing goes on after its zero byte.
                    SendFlashPolicy();
                    startFrame();
                    at = kPolicyRequest.size();
                    continue;
                }
                fail("flash");
                return false;
            }
            m_body = new MsgMem[length];
            if (!m_body) {
                CCLog(kLogError, "No memory for a network frame of %d bytes", length);
                fail("Recv no memory");
                return false;
            }
            m_bodyLength = length;
        } else {
            const size_t count = std::min<size_t>(m_bodyLength - m_readPosition, chunk.size() - at);
            std::memcpy(m_body + m_readPosition, chunk.data() + at, count);
            m_readPosition += static_cast<int32_t>(count);
            at += count;
        }
        // Stands after both branches so that a frame of length 0 is complete as soon as its length
        // is read.
        if (m_readPosition == m_bodyLength) {
            // The job takes over the body; the exchange leaves null behind, so startFrame does not
            // free it.
            m_network->PushJob(new myJobRecv(m_id, std::exchange(m_body, nullptr), m_bodyLength));
            startFrame();
        }
    }
    return true;
}

void myTcpHandler::startFrame() {
    delete[] std::exchange(m_body, nullptr);
    m_bodyLength = 0;
    m_lengthWord = 0;
    m_readPosition = -4;
}

void myTcpHandler::fail(const char* error) {
    m_network->SetErrorString(error);
    // Set before the removal is asked for; the loops in OnCanRead and OnCanWrite test it, so no
    // more is read or written meanwhile.
    m_removing = true;
    m_network->Remove(m_id);
}

void myTcpHandler::OnCanWrite() {
    while (m_socket != -1 && !m_removing) {
        if (m_out.length == 0) {
            {
                std::scoped_lock lock(m_sendMutex);
                // The emptied m_out goes back as the new pending buffer, so its memory is used
                // again.
                m_out.swap(m_pending);
            }
            if (m_out.length == 0) return;
            // The last byte's share is taken off once it is written, so the count stays above 0 until then.
            if (m_out.length > 1) m_network->UnregisterWrite(m_id, m_out.length - 1);
            m_sendOffset = 0;
        }
        while (m_sendOffset < m_out.length) {
            const ssize_t sent =
                PISocket::Send(m_socket, m_out.data + m_sendOffset, m_out.length - m_sendOffset, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            // The offset is kept, and the next call goes on from the first unsent byte.
            if (sent < 0 && errno == EAGAIN) return;
            if (sent <= 0) return fail(formatText("Send ret  [%d] Errno[%d]", static_cast<int>(sent), errno).c_str());
            m_sendOffset += static_cast<int32_t>(sent);
        }
        m_network->UnregisterWrite(m_id, 1);
        // With a capacity of 3,145,728, a write of less than about 943,718 bytes shrinks the
        // buffer to 1,887,436.
        if (m_out.capacity > kLargeBuffer && m_out.length < 0.3 * m_out.capacity) {
            m_out.ReduceSize(static_cast<int32_t>(0.6 * m_out.capacity));
        }
        m_out.length = 0;
        m_sendOffset = 0;
    }
}

void myTcpHandler::OnClose() {
    if (m_socket != -1) {
        PISocket::Shutdown(m_socket, SHUT_RDWR);
        PISocket::Close(m_socket);
        // Sits inside the socket test, so a second OnClose reports nothing.
        m_network->PushJob(new myJobDisconect(m_id, m_network));
        m_socket = -1;
    }
    {
        // The socket is already -1 here, so a SendPackage that gets the lock later refuses, and
        // what was queued earlier is freed.
        std::scoped_lock lock(m_sendMutex);
        m_pending.Clear();
    }
    m_out.Clear();
    startFrame();
}

}  // namespace quellix
