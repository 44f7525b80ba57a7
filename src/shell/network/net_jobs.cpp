/*
 * Passes the values stored in each job to the matching callback, and gives a closed connection's
 * id back when its job is destroyed, not when it runs.
 */
#include "shell/network/net_jobs.h"

#include "shell/network/basic_network.h"

namespace quellix {

void myJobAccept::Invoke(INetworkCallback* callback) {
    callback->OnAccept(m_listenPort, m_connectionId, m_peerAddress, m_peerPort);
}

myJobDisconect::~myJobDisconect() { m_network->ReleaseId(m_connectionId); }

void myJobDisconect::Invoke(INetworkCallback* callback) { callback->OnDisconnect(m_connectionId); }

void myJobRecv::Invoke(INetworkCallback* callback) {
    callback->OnRecv(m_connectionId, reinterpret_cast<const char*>(m_body), m_length);
}

}  // namespace quellix
