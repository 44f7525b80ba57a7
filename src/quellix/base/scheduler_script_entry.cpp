/*
 * Builds a script entry in two steps: the constructor passes on the handler, then init() makes the
 * timer from that handler's id. The result is autoreleased, so a caller that keeps it needs its
 * own reference.
 */
#include "quellix/base/scheduler_script_entry.h"

namespace quellix {

myCCSchedulerScriptHandlerEntry* myCCSchedulerScriptHandlerEntry::create(int handler, float interval, bool paused) {
    Ref<myCCSchedulerScriptHandlerEntry> entry = makeRef<myCCSchedulerScriptHandlerEntry>(handler);
    entry->init(interval, paused);
    return autoreleased(std::move(entry));
}

bool myCCSchedulerScriptHandlerEntry::init(float interval, bool paused) {
    m_pTimer = CCTimer::createWithScriptHandler(getHandler().id(), interval);
    m_bPaused = paused;
    return true;
}

}  // namespace quellix
