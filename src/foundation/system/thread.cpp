/*
 * Starts a thread on a heap copy of the body and tracks its id until it is joined or detached.
 */
#include "foundation/system/thread.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace quellix {
namespace {

/// A Java VM refuses to attach a thread with much less.
constexpr size_t kSmallestStack = 512 * 1024;

void* runBody(void* argument) {
    // Takes over the body and frees it once it has run.
    const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
    (*body)();
    return nullptr;
}

}  // namespace

bool Thread::Run(std::function<void()> body, size_t stackSize) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A request for 102400 bytes is raised to 524288.
    if (stackSize != 0) pthread_attr_setstacksize(&attributes, std::max(stackSize, kSmallestStack));

    auto* argument = new std::function<void()>(std::move(body));
    pthread_t id;
    const bool started = pthread_create(&id, &attributes, runBody, argument) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        // runBody never ran, so the body still belongs to this function.
        delete argument;
        return false;
    }
    // Lets go of an earlier thread before its id is overwritten; a failed start leaves it
    // attached.
    Detach();
    m_id = id;
    return true;
}

bool Thread::Join() {
    if (m_id == 0 || pthread_join(m_id, nullptr) != 0) return false;
    m_id = 0;
    return true;
}

int Thread::Detach() { return m_id == 0 ? 0 : pthread_detach(std::exchange(m_id, 0)); }

}  // namespace quellix
