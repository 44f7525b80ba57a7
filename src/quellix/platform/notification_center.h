#pragma once

#include <string>
#include <vector>

#include "foundation/object/object.h"
#include "foundation/object/ref.h"

namespace quellix {

/// A method that an observer is called with: the object posted with the notification.
using SEL_CallFuncO = void (CCObject::*)(CCObject*);

/// Tells observers by name about process events, such as the game going to the background. GL thread only; an
/// observer may add or remove observers from its call, which changes only later posts.
class CCNotificationCenter : public CCObject {
public:
    static CCNotificationCenter* sharedNotificationCenter();
    static void purgeNotificationCenter();

    /// The observer is not retained; it removes itself before it dies. `object`, when given, filters posts.
    void addObserver(CCObject* target, SEL_CallFuncO selector, const std::string& name, CCObject* object);
    void removeAllObservers(CCObject* target);
    void postNotification(const std::string& name, CCObject* object = nullptr);

private:
    struct Observer {
        CCObject* target;
        SEL_CallFuncO selector;
        std::string name;
        CCObject* object;
    };
    std::vector<Observer> m_observers;
};

}  // namespace quellix
