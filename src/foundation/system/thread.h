#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace quellix {

/// A thread with a chosen stack size. One that is still attached when this object goes away is detached.
class Thread {
public:
    /// The stack that the log, network and resource workers ask for.
    static constexpr size_t kWorkerStackSize = 102'400;

    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread() { Detach(); }

    /// `stackSize` is a minimum; 0 stands for the platform's default.
    bool Run(std::function<void()> body, size_t stackSize);
    /// False when no thread is attached.
    bool Join();
    /// 0, or the platform's error number.
    int Detach();

    /// Always false: a thread cannot be killed without its process.
    bool Terminate() { return false; }
    /// Priorities are left to the platform.
    int SetPriority(int) { return 0; }

    /// 0 while no thread is attached.
    pthread_t GetThreadID() const { return m_id; }
    static pthread_t GetCurrentThreadID() { return pthread_self(); }

private:
    pthread_t m_id = 0;
};

/// A pointer of which each thread has its own value.
class TLSKey {
public:
    TLSKey() { pthread_key_create(&m_key, nullptr); }
    TLSKey(const TLSKey&) = delete;
    TLSKey& operator=(const TLSKey&) = delete;
    ~TLSKey() { pthread_key_delete(m_key); }

    void* GetKey() const { return pthread_getspecific(m_key); }
    void SetKey(const void* value) { pthread_setspecific(m_key, value); }

private:
    pthread_key_t m_key;
};

}  // namespace quellix
