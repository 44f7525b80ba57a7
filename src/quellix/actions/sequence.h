#pragma once

#include <array>
#include <initializer_list>

#include "foundation/object/containers.h"
#include "foundation/object/ref.h"
#include "quellix/actions/action_interval.h"

namespace quellix {

/// Runs one action and then another.
class CCSequence : public myCCActionInterval {
    QX_POOLED(CCSequence)
public:
    /// Null when either action is.
    static CCSequence* createWithTwoActions(CCFiniteTimeAction* one, CCFiniteTimeAction* two);
    static CCSequence* actionOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
        return createWithTwoActions(one, two);
    }
    /// The actions one after the other, up to the first null. One action is returned itself; none gives null.
    static CCFiniteTimeAction* create(std::initializer_list<CCFiniteTimeAction*> actions);
    static CCFiniteTimeAction* create(CCArray* actions);
    static CCFiniteTimeAction* actionWithArray(CCArray* actions) { return create(actions); }

    bool initWithTwoActions(CCFiniteTimeAction* one, CCFiniteTimeAction* two);

    void startWithTarget(myCCNode* target) override;
    void stop() override;
    void update(float time) override;
    CCFiniteTimeAction* reverse() override;
    CCObject* copyWithZone(CCZone* zone) override;

    /// Index 0 or 1; null for any other.
    CCFiniteTimeAction* getActionByIndex(int index) const;
    /// Whether the action at the index is the one that ran last.
    bool IsCurActionEqualIndex(int index) const { return index == m_last; }

private:
    template <class Range>
    static CCFiniteTimeAction* fold(const Range& actions);

    std::array<Ref<CCFiniteTimeAction>, 2> m_pActions;
    float m_split = 0;
    int m_last = -1;  // -1 until one has run
};

}  // namespace quellix
