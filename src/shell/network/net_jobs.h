#pragma once

#include <cstdint>

#include "foundation/memory/message_pool.h"
#include "foundation/memory/pooled.h"
#include "shell/network/net_callback.h"

namespace quellix {

class myBasicNetwork;

/// One event of a connection, made on the I/O thread and run and deleted on the GL thread.
class Job {
public:
    virtual ~Job() = default;
    virtual void Invoke(INetworkCallback* callback) = 0;
};

/// A connection that a listening socket accepted.
class myJobAccept : public Job {
    QX_POOLED_AS(myJobAccept, JobAccept, 64, PoolUse::AnyThread)
public:
    myJobAccept(uint32_t connectionId, uint16_t listenPort, uint32_t peerAddress, uint16_t peerPort)
        : m_connectionId(connectionId), m_listenPort(listenPort), m_peerAddress(peerAddress), m_peerPort(peerPort) {}

    void Invoke(INetworkCallback* callback) override;

private:
    uint32_t m_connectionId;
    uint16_t m_listenPort;
    // Taken when the socket is accepted: by the time the job runs, the socket may be closed and its number reused.
    uint32_t m_peerAddress;
    uint16_t m_peerPort;
};

/// A closed connection. Its id stays taken until this job has run or been discarded, so that no new connection can
/// be mistaken for it.
class myJobDisconect : public Job {
    QX_POOLED_AS(myJobDisconect, JobDisconect, 64, PoolUse::AnyThread)
public:
    myJobDisconect(uint32_t connectionId, myBasicNetwork* network) : m_connectionId(connectionId), m_network(network) {}
    /// Gives the id back.
    ~myJobDisconect() override;

    void Invoke(INetworkCallback* callback) override;

private:
    uint32_t m_connectionId;
    myBasicNetwork* m_network;
};

/// One whole frame body.
class myJobRecv : public Job {
    QX_POOLED_AS(myJobRecv, JobRecv, 1024, PoolUse::AnyThread)
public:
    /// Takes `body`, which came from `new MsgMem[]`.
    myJobRecv(uint32_t connectionId, MsgMem* body, uint32_t length)
        : m_connectionId(connectionId), m_body(body), m_length(length) {}
    ~myJobRecv() override { delete[] m_body; }

    void Invoke(INetworkCallback* callback) override;

private:
    uint32_t m_connectionId;
    MsgMem* m_body;
    uint32_t m_length;
};

}  // namespace quellix
