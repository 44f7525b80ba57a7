#pragma once

#include <sys/epoll.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "foundation/system/synchronization.h"
#include "foundation/system/thread.h"
#include "shell/network/ra_obj_list.h"
#include "shell/network/thread_queue.h"

namespace quellix {

class BasicNetworkHandler;
class Job;

/// The I/O thread and its connections. A connection id is the number of the connection's slot in the table, and a
/// listening socket draws its id from the same table.
///
/// A closed connection keeps its slot until its disconnect job has run or been discarded; only then can the id go to
/// another connection.
class myBasicNetwork {
public:
    static constexpr size_t kErrorTextLength = 255;
    static constexpr int kMaxEvents = 128;
    static constexpr int kPollMs = 100;

    /// `jobs` is where the I/O thread hands its jobs to the GL thread.
    explicit myBasicNetwork(_ThreadQueue<Job*>* jobs);
    myBasicNetwork(const myBasicNetwork&) = delete;
    myBasicNetwork& operator=(const myBasicNetwork&) = delete;
    /// Closes and deletes every handler, and deletes the jobs that did not reach the queue. The thread has stopped.
    ~myBasicNetwork();

    /// Starts the I/O thread unless it runs.
    bool Start();
    /// Stops the I/O thread; the connections stay.
    void Stop();

    /// Takes the handler into the table and returns its id. Unless `watch`, the socket is left out of the epoll set
    /// until `Watch`, so that nothing is read before its owner has heard of the connection.
    uint32_t Add(BasicNetworkHandler* handler, bool watch = true);
    void Watch(uint32_t id);
    /// Deletes a connection that was never watched at once, without a disconnect event, and frees its id.
    void Discard(uint32_t id);
    /// Asks the I/O thread to close the connection at the start of its next pass; a connection that is not yet
    /// watched is left alone.
    void Remove(uint32_t id);
    /// Frees the id of a closed connection.
    void ReleaseId(uint32_t id);

    /// Queues one frame. False for an id that is not an open, watched connection.
    bool SendPackage(uint32_t id, const char* bytes, uint32_t length);
    /// Counts bytes queued on the connection, and watches it for writability while the count is above 0.
    /// False for an id that is not an open connection.
    bool RegisterWrite(uint32_t id, int bytes);
    bool UnregisterWrite(uint32_t id, int bytes);

    /// The peer's dotted address, valid until the calling thread's next call; null when there is none.
    const char* GetPeerName(uint32_t id);

    /// I/O thread only.
    void PushJob(Job* job);

    /// The last connection error. Any thread.
    void SetErrorString(const char* text);
    std::string GetErrorString() const;
    void CleanErrorString();

private:
    struct RegisterTableItem {
        BasicNetworkHandler* handler = nullptr;  // owned; null once closed
        int64_t pendingWrite = 0;                // bytes queued and not yet written
        bool watched = false;                    // in the epoll set
    };

    /// Failed epoll_ctl calls, which are logged and recorded only.
    struct EpollFailures {
        uint32_t count = 0;
        std::string last;
        uint32_t time = 0;
    };

    void WorkFunc();
    void DeleteDirtySocket();
    void PushJobToInvoke();
    void PollSocket();

    /// The open connection `id`, or null. Under m_tableMutex.
    RegisterTableItem* openItem(uint32_t id);
    /// The same for a connection in the epoll set. Until then its owner has not heard of it, so that an id that it
    /// names, left over from an earlier connection, must not reach this one.
    RegisterTableItem* announcedItem(uint32_t id);
    void AddSocket(uint32_t id, RegisterTableItem& item);
    void RegisterSocketWrite(uint32_t id, RegisterTableItem& item);
    void UnregisterSocketWrite(uint32_t id, RegisterTableItem& item);
    void RemoveSocket(RegisterTableItem& item);
    void control(int operation, int socket, uint32_t id, uint32_t events);
    void DealEPollCtlError(int operation, int socket, int error);

    mutable Mutex m_errorMutex;
    std::string m_errorText;

    // The table mutex guards the table, the epoll registrations and the failure record. It is taken before a
    // handler's send mutex, and before the removal mutex.
    Mutex m_tableMutex;
    RAObjList<RegisterTableItem> m_table;
    EpollFailures m_epollFailures;

    Mutex m_removalMutex;
    std::vector<uint32_t> m_removals;
    std::vector<uint32_t> m_removing;  // I/O thread only: the list being worked

    Thread m_thread;
    std::atomic<bool> m_stopped = true;
    Event m_wake;  // ends the idle wait at a stop

    std::deque<Job*> m_jobList;  // I/O thread only: the jobs that did not fit the queue
    _ThreadQueue<Job*>* m_jobs;
    int m_epoll;
    epoll_event m_events[kMaxEvents];
};

}  // namespace quellix
