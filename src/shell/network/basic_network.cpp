#include "shell/network/basic_network.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "foundation/log/log.h"
#include "foundation/system/clock.h"
#include "foundation/system/socket.h"
#include "foundation/text/format.h"
#include "shell/network/net_jobs.h"
#include "shell/network/tcp_handler.h"

namespace quellix {
namespace {

/// A size hint, which the system has long ignored.
constexpr int kEpollSizeHint = 128;
/// The wait while jobs are held back.
constexpr int kHeldJobsPollMs = 1;

const char* operationName(int operation) {
    switch (operation) {
    case EPOLL_CTL_ADD: return "EPOLL_CTL_ADD";
    case EPOLL_CTL_MOD: return "EPOLL_CTL_MOD";
    case EPOLL_CTL_DEL: return "EPOLL_CTL_DEL";
    default: return "op_unknow";
    }
}

const char* errorName(int error) {
    switch (error) {
    case EPERM: return "EPERM";
    case ENOENT: return "ENOENT";
    case EBADF: return "EBADF";
    case ENOMEM: return "ENOMEM";
    case EEXIST: return "EEXIST";
    case EINVAL: return "EINVAL";
    case ENOSPC: return "ENOSPC";
    default: return "err_unknow";
    }
}

}  // namespace

myBasicNetwork::myBasicNetwork(_ThreadQueue<Job*>* jobs) : m_jobs(jobs), m_epoll(epoll_create(kEpollSizeHint)) {
    if (m_epoll < 0) CCLog(kLogError, "The network has no epoll set: errno %d", errno);
}

myBasicNetwork::~myBasicNetwork() {
    Stop();
    if (m_epoll >= 0) close(m_epoll);
    std::vector<BasicNetworkHandler*> handlers;
    {
        std::scoped_lock lock(m_tableMutex);
        for (uint32_t id = m_table.lowest(); id < m_table.end(); ++id) {
            if (m_table.IsUsed(id) && m_table[id].handler)
                handlers.push_back(std::exchange(m_table[id].handler, nullptr));
        }
    }
    // Closing pushes disconnect jobs, and deleting those frees their slots, which takes the table mutex.
    for (BasicNetworkHandler* handler : handlers) {
        handler->OnClose();
        delete handler;
    }
    for (Job* job : m_jobList) delete job;
}

bool myBasicNetwork::Start() {
    if (!m_stopped) return true;
    m_stopped = false;
    if (m_thread.Run([this] { WorkFunc(); }, 0)) return true;
    m_stopped = true;
    return false;
}

void myBasicNetwork::Stop() {
    if (m_stopped.exchange(true)) return;
    m_wake.SignalAll();
    m_thread.Join();
}

uint32_t myBasicNetwork::Add(BasicNetworkHandler* handler, bool watch) {
    std::scoped_lock lock(m_tableMutex);
    const uint32_t id = m_table.Insert({handler, 0, false});
    handler->Attach(this, id);
    if (watch) AddSocket(id, m_table[id]);
    return id;
}

void myBasicNetwork::Watch(uint32_t id) {
    std::scoped_lock lock(m_tableMutex);
    if (RegisterTableItem* item = openItem(id); item && !item->watched) AddSocket(id, *item);
}

void myBasicNetwork::Discard(uint32_t id) {
    BasicNetworkHandler* handler = nullptr;
    {
        std::scoped_lock lock(m_tableMutex);
        RegisterTableItem* item = openItem(id);
        if (!item || item->watched) return;
        handler = item->handler;
        m_table.Erase(id);
    }
    delete handler;
}

void myBasicNetwork::Remove(uint32_t id) {
    std::scoped_lock lock(m_removalMutex);
    m_removals.push_back(id);
}

void myBasicNetwork::ReleaseId(uint32_t id) {
    std::scoped_lock lock(m_tableMutex);
    if (!m_table.IsUsed(id) || m_table[id].handler) return;
    {
        // A removal asked for before the close must not reach the id's next connection.
        std::scoped_lock removals(m_removalMutex);
        std::erase(m_removals, id);
    }
    m_table.Erase(id);
}

bool myBasicNetwork::SendPackage(uint32_t id, const char* bytes, uint32_t length) {
    std::scoped_lock lock(m_tableMutex);
    RegisterTableItem* item = announcedItem(id);
    if (!item || item->handler->isListener()) return false;
    if (!static_cast<myTcpHandler*>(item->handler)->SendPackage(bytes, length)) return false;
    if (item->pendingWrite == 0) RegisterSocketWrite(id, *item);
    item->pendingWrite += int64_t{length} + 4;
    return true;
}

bool myBasicNetwork::RegisterWrite(uint32_t id, int bytes) {
    std::scoped_lock lock(m_tableMutex);
    RegisterTableItem* item = openItem(id);
    if (!item) return false;
    if (item->pendingWrite == 0) RegisterSocketWrite(id, *item);
    item->pendingWrite += bytes;
    return true;
}

bool myBasicNetwork::UnregisterWrite(uint32_t id, int bytes) {
    std::scoped_lock lock(m_tableMutex);
    RegisterTableItem* item = openItem(id);
    if (!item) return false;
    item->pendingWrite -= bytes;
    if (item->pendingWrite == 0) UnregisterSocketWrite(id, *item);
    return true;
}

const char* myBasicNetwork::GetPeerName(uint32_t id) {
    std::scoped_lock lock(m_tableMutex);
    RegisterTableItem* item = announcedItem(id);
    sockaddr_in peer{};
    if (!item || item->handler->isListener() || PISocket::PeerName(item->handler->socket(), &peer) != 0) return nullptr;
    return inet_ntoa(peer.sin_addr);
}

void myBasicNetwork::PushJob(Job* job) { m_jobList.push_back(job); }

void myBasicNetwork::SetErrorString(const char* text) {
    std::scoped_lock lock(m_errorMutex);
    m_errorText.assign(text, std::min(std::strlen(text), kErrorTextLength));
}

std::string myBasicNetwork::GetErrorString() const {
    std::scoped_lock lock(m_errorMutex);
    return m_errorText;
}

void myBasicNetwork::CleanErrorString() {
    std::scoped_lock lock(m_errorMutex);
    m_errorText.clear();
}

void myBasicNetwork::WorkFunc() {
    while (!m_stopped) {
        DeleteDirtySocket();
        PushJobToInvoke();
        bool idle;
        {
            std::scoped_lock lock(m_tableMutex);
            idle = m_table.empty();
        }
        if (idle) {
            m_wake.Wait(kPollMs, [this] { return m_stopped.load(); });
        } else {
            PollSocket();
        }
    }
}

void myBasicNetwork::DeleteDirtySocket() {
    // The list is taken under the table mutex too, so that an id freed meanwhile has left it.
    std::scoped_lock lock(m_tableMutex);
    {
        std::scoped_lock removals(m_removalMutex);
        m_removing.swap(m_removals);
    }
    for (uint32_t id : m_removing) {
        RegisterTableItem* item = announcedItem(id);
        if (!item) continue;
        RemoveSocket(*item);
        BasicNetworkHandler* handler = std::exchange(item->handler, nullptr);
        item->pendingWrite = 0;
        handler->OnClose();
        delete handler;
    }
    m_removing.clear();
}

void myBasicNetwork::PushJobToInvoke() {
    while (!m_jobList.empty() && m_jobs->TryPush(m_jobList.front())) m_jobList.pop_front();
}

void myBasicNetwork::PollSocket() {
    // Jobs held back for want of room are moved on as soon as the GL thread has taken some.
    const int count = epoll_wait(m_epoll, m_events, kMaxEvents, m_jobList.empty() ? kPollMs : kHeldJobsPollMs);
    if (count <= 0) return;

    BasicNetworkHandler* readers[kMaxEvents];
    BasicNetworkHandler* writers[kMaxEvents];
    int readerCount = 0, writerCount = 0;
    {
        std::scoped_lock lock(m_tableMutex);
        for (int i = 0; i < count; ++i) {
            const RegisterTableItem* item = openItem(m_events[i].data.u32);
            if (!item) continue;
            // An error or a hang-up is found by the read that follows.
            if (m_events[i].events & (EPOLLIN | EPOLLERR | EPOLLHUP)) readers[readerCount++] = item->handler;
            if (m_events[i].events & EPOLLOUT) writers[writerCount++] = item->handler;
        }
    }
    // Without the lock: only this thread deletes the handlers of watched sockets.
    for (int i = 0; i < readerCount; ++i) readers[i]->OnCanRead();
    for (int i = 0; i < writerCount; ++i) writers[i]->OnCanWrite();
}

myBasicNetwork::RegisterTableItem* myBasicNetwork::openItem(uint32_t id) {
    return m_table.IsUsed(id) && m_table[id].handler ? &m_table[id] : nullptr;
}

myBasicNetwork::RegisterTableItem* myBasicNetwork::announcedItem(uint32_t id) {
    RegisterTableItem* item = openItem(id);
    return item && item->watched ? item : nullptr;
}

void myBasicNetwork::AddSocket(uint32_t id, RegisterTableItem& item) {
    item.watched = true;
    const uint32_t writable = item.pendingWrite > 0 ? uint32_t{EPOLLOUT} : 0;
    control(EPOLL_CTL_ADD, item.handler->socket(), id, EPOLLIN | writable | EPOLLET);
}

void myBasicNetwork::RegisterSocketWrite(uint32_t id, RegisterTableItem& item) {
    if (item.watched) control(EPOLL_CTL_MOD, item.handler->socket(), id, EPOLLIN | EPOLLOUT | EPOLLET);
}

void myBasicNetwork::UnregisterSocketWrite(uint32_t id, RegisterTableItem& item) {
    if (item.watched) control(EPOLL_CTL_MOD, item.handler->socket(), id, EPOLLIN | EPOLLET);
}

void myBasicNetwork::RemoveSocket(RegisterTableItem& item) {
    item.watched = false;
    control(EPOLL_CTL_DEL, item.handler->socket(), 0, 0);
}

void myBasicNetwork::control(int operation, int socket, uint32_t id, uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.u32 = id;
    if (epoll_ctl(m_epoll, operation, socket, &event) != 0) DealEPollCtlError(operation, socket, errno);
}

void myBasicNetwork::DealEPollCtlError(int operation, int socket, int error) {
    m_epollFailures.last = formatText("FD:%d %s %s", socket, operationName(operation), errorName(error));
    m_epollFailures.time = PITime();
    ++m_epollFailures.count;
    CCLog(kLogWarning, "%s", m_epollFailures.last.c_str());
}

}  // namespace quellix
