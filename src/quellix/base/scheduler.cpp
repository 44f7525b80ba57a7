#include "quellix/base/scheduler.h"

#include <algorithm>
#include <cmath>

#include "foundation/log/log.h"

namespace quellix {

myCCScheduler::~myCCScheduler() {
    unscheduleAll();
    m_scriptEntries.clear();
}

myCCScheduler::UpdateList* myCCScheduler::listFor(int priority) {
    if (priority < 0) return &m_negativeUpdates;
    return priority == 0 ? &m_zeroUpdates : &m_positiveUpdates;
}

void myCCScheduler::appendIn(UpdateList& list, CCObject* target, int priority, bool paused) {
    // After every entry of equal or lower priority, so equal priorities run in the order they were scheduled.
    auto position = std::ranges::find_if(list, [&](const UpdateEntry& entry) { return entry.priority > priority; });
    auto entry = list.insert(position, UpdateEntry{.target = target, .priority = priority, .paused = paused});
    m_updateIndex.emplace(target, UpdateIndexEntry{&list, entry});
}

std::vector<std::pair<CCObject*, int>> myCCScheduler::updateTargets() const {
    std::vector<std::pair<CCObject*, int>> targets;
    for (const UpdateList* list : {&m_negativeUpdates, &m_zeroUpdates, &m_positiveUpdates}) {
        for (const UpdateEntry& entry : *list) {
            if (!entry.markedForDeletion) targets.emplace_back(entry.target.get(), entry.priority);
        }
    }
    return targets;
}

void myCCScheduler::scheduleUpdateForTarget(CCObject* target, int priority, bool paused) {
    if (!target) return;
    if (auto found = m_updateIndex.find(target); found != m_updateIndex.end()) {
        // Revives an entry that was unscheduled earlier in this frame; its priority stays.
        found->second.entry->markedForDeletion = false;
        return;
    }
    appendIn(*listFor(priority), target, priority, paused);
}

void myCCScheduler::removeUpdateEntry(const UpdateIndexEntry& index) {
    UpdateList* list = index.list;
    const auto entry = index.entry;
    m_updateIndex.erase(entry->target.get());
    list->erase(entry);  // releases the target, which may die here
}

void myCCScheduler::unscheduleUpdateForTarget(const CCObject* target) {
    if (!target) return;
    auto found = m_updateIndex.find(target);
    if (found == m_updateIndex.end()) return;
    if (m_bUpdateHashLocked) {
        found->second.entry->markedForDeletion = true;
    } else {
        removeUpdateEntry(found->second);
    }
}

void myCCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, uint32_t repeat,
                                     float delay, bool paused) {
    const bool hasSelector = checkThat(selector, "pfnSelector", "Argument selector must be non-NULL");
    const bool hasTarget = checkThat(target, "pTarget", "Argument target must be non-NULL");
    if (!hasSelector || !hasTarget || !acceptsInterval(interval)) return;

    auto found = m_timerIndex.find(target);
    if (found == m_timerIndex.end()) {
        m_timerElements.push_back(TimerElement{.target = target, .timers = {}, .paused = paused});
        found = m_timerIndex.emplace(target, std::prev(m_timerElements.end())).first;
        found->second->timers.reserve(10);
    } else {
        checkThat(found->second->paused == paused, "pElement->paused == bPaused");
    }
    TimerElement& element = *found->second;
    for (const Ref<CCTimer>& timer : element.timers) {
        if (timer->getSelector() == selector) {
            // Scheduling again changes the interval only; scripts rely on the repeat count staying.
            timer->setInterval(interval);
            return;
        }
    }
    element.timers.emplace_back(CCTimer::create(target, selector, interval, repeat, delay));
}

void myCCScheduler::removeTimerAt(TimerElement& element, size_t index) {
    // The timer being run is held by the frame update, so it outlives its own removal.
    element.timers.erase(element.timers.begin() + static_cast<ptrdiff_t>(index));
    // Moves back over the removed one, so that the walk skips no timer.
    if (element.timerIndex >= static_cast<ptrdiff_t>(index)) --element.timerIndex;
}

void myCCScheduler::removeElementIfUnused(TimerList::iterator element) {
    // While the frame update walks the elements it removes the empty ones itself, after its walk.
    if (!element->timers.empty() || m_bUpdateHashLocked) return;
    m_timerIndex.erase(element->target.get());
    m_timerElements.erase(element);  // releases the target, which may die here
}

void myCCScheduler::unscheduleSelector(SEL_SCHEDULE selector, CCObject* target) {
    if (!selector || !target) return;
    auto found = m_timerIndex.find(target);
    if (found == m_timerIndex.end()) return;
    TimerElement& element = *found->second;
    for (size_t i = 0; i < element.timers.size(); ++i) {
        if (element.timers[i]->getSelector() == selector) {
            removeTimerAt(element, i);
            removeElementIfUnused(found->second);
            return;
        }
    }
}

void myCCScheduler::unscheduleAllForTarget(CCObject* target) {
    if (!target) return;
    if (auto found = m_timerIndex.find(target); found != m_timerIndex.end()) {
        const Ref<CCObject> holder = target;  // the element's reference may be the last one
        TimerElement& element = *found->second;
        while (!element.timers.empty()) removeTimerAt(element, element.timers.size() - 1);
        removeElementIfUnused(found->second);
    }
    unscheduleUpdateForTarget(target);
}

void myCCScheduler::unscheduleAllWithMinPriority(int minPriority) {
    std::vector<Ref<CCObject>> targets;
    targets.reserve(m_timerElements.size());
    for (const TimerElement& element : m_timerElements) targets.emplace_back(element.target);
    for (const Ref<CCObject>& target : targets) unscheduleAllForTarget(target);

    auto unscheduleFrom = [&](UpdateList& list) {
        std::vector<Ref<CCObject>> chosen;
        for (const UpdateEntry& entry : list) {
            if (entry.priority >= minPriority) chosen.emplace_back(entry.target);
        }
        for (const Ref<CCObject>& target : chosen) unscheduleUpdateForTarget(target);
    };
    if (minPriority < 0) unscheduleFrom(m_negativeUpdates);
    if (minPriority <= 0) unscheduleFrom(m_zeroUpdates);
    unscheduleFrom(m_positiveUpdates);

    m_scriptEntries.clear();
}

unsigned myCCScheduler::scheduleScriptFunc(int handler, float interval, bool paused) {
    if (!acceptsInterval(interval)) {
        const ScriptHandler refused(handler);  // lets the script's function go, as an entry would when removed
        return 0;                              // no entry has id 0
    }
    if (m_scriptEntries.capacity() == 0) m_scriptEntries.reserve(20);
    myCCSchedulerScriptHandlerEntry* entry = myCCSchedulerScriptHandlerEntry::create(handler, interval, paused);
    m_scriptEntries.emplace_back(entry);
    return static_cast<unsigned>(entry->getEntryId());
}

void myCCScheduler::unscheduleScriptEntry(unsigned id) {
    for (auto entry = m_scriptEntries.rbegin(); entry != m_scriptEntries.rend(); ++entry) {
        if (static_cast<unsigned>((*entry)->getEntryId()) == id) {
            (*entry)->markForDeletion();
            return;
        }
    }
}

void myCCScheduler::pauseTarget(CCObject* target) {
    if (!checkThat(target, "pTarget != NULL")) return;
    if (auto found = m_timerIndex.find(target); found != m_timerIndex.end()) found->second->paused = true;
    if (auto found = m_updateIndex.find(target); found != m_updateIndex.end()) found->second.entry->paused = true;
}

void myCCScheduler::resumeTarget(CCObject* target) {
    if (!checkThat(target, "pTarget != NULL")) return;
    if (auto found = m_timerIndex.find(target); found != m_timerIndex.end()) found->second->paused = false;
    if (auto found = m_updateIndex.find(target); found != m_updateIndex.end()) found->second.entry->paused = false;
}

bool myCCScheduler::isTargetPaused(CCObject* target) {
    if (!checkThat(target, "pTarget != NULL", "target must be non nil")) return false;
    if (auto found = m_timerIndex.find(target); found != m_timerIndex.end()) return found->second->paused;
    if (auto found = m_updateIndex.find(target); found != m_updateIndex.end()) return found->second.entry->paused;
    return false;
}

CCSet* myCCScheduler::pauseAllTargetsWithMinPriority(int minPriority) {
    CCSet* paused = CCSet::create();
    for (TimerElement& element : m_timerElements) {
        element.paused = true;
        paused->addObject(element.target);
    }
    auto pauseIn = [&](UpdateList& list) {
        for (UpdateEntry& entry : list) {
            if (entry.priority < minPriority) continue;
            entry.paused = true;
            paused->addObject(entry.target);
        }
    };
    if (minPriority < 0) pauseIn(m_negativeUpdates);
    if (minPriority <= 0) pauseIn(m_zeroUpdates);
    pauseIn(m_positiveUpdates);
    return paused;
}

void myCCScheduler::resumeTargets(CCSet* targets) {
    if (!targets) return;
    const Ref<CCSet> held = targets;
    for (const Ref<CCObject>& target : *targets) resumeTarget(target);
}

void myCCScheduler::updateTimers(float dt) {
    for (TimerElement& element : m_timerElements) {
        if (element.paused) continue;
        // The count is read anew after each timer, since a timer may add or remove others.
        for (element.timerIndex = 0; element.timerIndex < std::ssize(element.timers); ++element.timerIndex) {
            const Ref<CCTimer> timer = element.timers[static_cast<size_t>(element.timerIndex)];
            timer->update(dt);
        }
    }
}

void myCCScheduler::removeMarked() {
    // Still locked, so that what the released targets unschedule as they die is only marked: the walks stay valid.
    for (auto element = m_timerElements.begin(); element != m_timerElements.end();) {
        const auto current = element++;
        if (!current->timers.empty()) continue;
        const Ref<CCObject> target = std::move(current->target);
        m_timerIndex.erase(target.get());
        m_timerElements.erase(current);
    }
    for (UpdateList* list : {&m_negativeUpdates, &m_zeroUpdates, &m_positiveUpdates}) {
        for (auto entry = list->begin(); entry != list->end();) {
            const auto current = entry++;
            if (current->markedForDeletion) removeUpdateEntry(UpdateIndexEntry{list, current});
        }
    }
}

bool myCCScheduler::acceptsInterval(float interval) {
    // An interval of 0 or below fires every frame. An infinite one would never fire and one that is no number never
    // compares as elapsed: either timer would lie there silently.
    if (std::isfinite(interval)) return true;
    CCLog(kLogWarning, "scheduler: an interval of %g is refused; nothing is scheduled", interval);
    return false;
}

void myCCScheduler::setTimeScale(float scale) {
    // Time that ran backwards or was no finite number would leave every timer and action stuck or racing.
    if (!std::isfinite(scale) || scale < 0) {
        CCLog(kLogWarning, "scheduler: a time scale of %g is refused; it stays %g", scale, m_fTimeScale);
        return;
    }
    m_fTimeScale = scale;
}

void myCCScheduler::update(float dt) {
    const Ref<myCCScheduler> self = this;  // a callback may drop the director's reference
    m_bUpdateHashLocked = true;
    if (m_fTimeScale != 1.0f) dt *= m_fTimeScale;

    for (UpdateList* list : {&m_negativeUpdates, &m_zeroUpdates, &m_positiveUpdates}) {
        // Removals are only marked while locked, so the walk's iterators stay valid.
        for (UpdateEntry& entry : *list) {
            if (!entry.paused && !entry.markedForDeletion) entry.target->update(dt);
        }
    }

    updateTimers(dt);

    // Newest first; an entry added during this walk lies beyond the starting point and waits for the next frame.
    for (size_t i = m_scriptEntries.size(); i-- > 0;) {
        if (i >= m_scriptEntries.size()) continue;
        const Ref<myCCSchedulerScriptHandlerEntry> entry = m_scriptEntries[i];
        if (entry->isMarkedForDeletion()) {
            m_scriptEntries.erase(m_scriptEntries.begin() + static_cast<ptrdiff_t>(i));
        } else if (!entry->isPaused()) {
            entry->getTimer()->update(dt);
        }
    }

    removeMarked();
    m_bUpdateHashLocked = false;
}

}  // namespace quellix
