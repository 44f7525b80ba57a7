/*
 * Keeps a list of observers by name and calls the matching ones, in the order they were added,
 * when a notification is posted. Observers may add or remove entries, or purge the centre, while a
 * post is running.
 */
#include "quellix/platform/notification_center.h"

#include <algorithm>

#include "foundation/object/shared_instance.h"

namespace quellix {
namespace {

SharedInstance<CCNotificationCenter> g_center;

}  // namespace

CCNotificationCenter* CCNotificationCenter::sharedNotificationCenter() { return g_center.get(); }

void CCNotificationCenter::purgeNotificationCenter() { g_center.purge(); }

void CCNotificationCenter::addObserver(CCObject* target, SEL_CallFuncO selector, const std::string& name,
                                       CCObject* object) {
    // The selector and object are not compared, so a second registration of the same target and
    // name is ignored even if those differ.
    const bool present = std::any_of(m_observers.begin(), m_observers.end(),
                                     [&](const Observer& o) { return o.target == target && o.name == name; });
    if (target && selector && !present) m_observers.push_back({target, selector, name, object});
}

void CCNotificationCenter::removeAllObservers(CCObject* target) {
    std::erase_if(m_observers, [&](const Observer& o) { return o.target == target; });
}

void CCNotificationCenter::postNotification(const std::string& name, CCObject* object) {
    // Keeps this object alive until the loop ends, even if an observer purges the centre.
    const Ref<CCNotificationCenter> self(this);
    // Iterates over a copy, since a callback that changes m_observers would invalidate the
    // iterators. Observers added during the post are not called by it.
    const std::vector<Observer> observers = m_observers;
    for (const Observer& observer : observers) {
        // An observer registered with a null object hears every post of its name; otherwise the
        // posted object must be the same one.
        if (observer.name != name || (observer.object && observer.object != object)) continue;
        // Skipped when an earlier observer of this post removed it.
        const bool still = std::any_of(m_observers.begin(), m_observers.end(), [&](const Observer& o) {
            return o.target == observer.target && o.name == name;
        });
        if (still) (observer.target->*observer.selector)(object);
    }
}

}  // namespace quellix
