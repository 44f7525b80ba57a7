#pragma once

#include "foundation/object/containers.h"
#include "foundation/object/ref.h"
#include "quellix/input/touch_delegate.h"

namespace quellix {

/// A delegate in the touch dispatcher's lists, with its priority: lower numbers are asked first.
class CCTouchHandler : public CCObject {
public:
    static CCTouchHandler* handlerWithDelegate(CCTouchDelegate* delegate, int priority);

    virtual bool initWithDelegate(CCTouchDelegate* delegate, int priority);

    CCTouchDelegate* getDelegate() const { return m_pDelegate; }
    /// Retains the new delegate and releases the old.
    void setDelegate(CCTouchDelegate* delegate);
    int getPriority() const { return m_nPriority; }
    void setPriority(int priority) { m_nPriority = priority; }
    int getEnabledSelectors() const { return m_nEnabledSelectors; }
    void setEnalbedSelectors(int selectors) { m_nEnabledSelectors = selectors; }

private:
    CCTouchDelegate* m_pDelegate = nullptr;
    Ref<CCObject> m_delegateObject;  // keeps the delegate alive while the handler lives
    int m_nPriority = 0;
    int m_nEnabledSelectors = 0;
};

/// A delegate asked one touch at a time, which may claim it and then swallow it.
class CCTargetedTouchHandler : public CCTouchHandler {
public:
    static CCTargetedTouchHandler* handlerWithDelegate(CCTouchDelegate* delegate, int priority, bool swallows);

    bool initWithDelegate(CCTouchDelegate* delegate, int priority, bool swallows);

    bool isSwallowsTouches() const { return m_bSwallowsTouches; }
    void setSwallowsTouches(bool swallows) { m_bSwallowsTouches = swallows; }
    CCSet* getClaimedTouches() const { return m_pClaimedTouches; }

private:
    bool m_bSwallowsTouches = false;
    Ref<CCSet> m_pClaimedTouches;
};

/// A delegate that gets every event's touches as one set.
class myCCStandardTouchHandler : public CCTouchHandler {
public:
    static myCCStandardTouchHandler* handlerWithDelegate(CCTouchDelegate* delegate, int priority);
};

}  // namespace quellix
