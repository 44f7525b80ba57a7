#pragma once

#include "foundation/object/ref.h"
#include "quellix/base/timer.h"
#include "quellix/script/handler_entry.h"

namespace quellix {

/// A script function that the scheduler calls at an interval, under the id that the script was given.
class myCCSchedulerScriptHandlerEntry : public CCScriptHandlerEntry {
public:
    static myCCSchedulerScriptHandlerEntry* create(int handler, float interval, bool paused);
    explicit myCCSchedulerScriptHandlerEntry(int handler) : CCScriptHandlerEntry(handler) {}
    bool init(float interval, bool paused);

    CCTimer* getTimer() const { return m_pTimer; }
    bool isPaused() const { return m_bPaused; }
    bool isMarkedForDeletion() const { return m_bMarkedForDeletion; }
    void markForDeletion() { m_bMarkedForDeletion = true; }

private:
    Ref<CCTimer> m_pTimer;
    bool m_bPaused = false;
    bool m_bMarkedForDeletion = false;
};

}  // namespace quellix
