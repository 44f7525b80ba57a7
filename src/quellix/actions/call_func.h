#pragma once

#include <functional>

#include "quellix/actions/finite_time_action.h"

namespace quellix {

/// Calls a function with its target once, at once. The function may stop the target's actions, this one included.
class CCCallFuncN : public CCFiniteTimeAction {
    QX_POOLED(CCCallFuncN)
public:
    using Function = std::function<void(myCCNode*)>;

    static CCCallFuncN* create(Function function) {
        return createObjectWith<CCCallFuncN>(&CCCallFuncN::initWithFunction, std::move(function));
    }
    bool initWithFunction(Function function) {
        m_function = std::move(function);
        return true;
    }
    bool isDone() override { return m_done; }
    void startWithTarget(myCCNode* target) override {
        CCFiniteTimeAction::startWithTarget(target);
        m_done = false;
    }
    void step(float /*dt*/) override { update(1); }
    void update(float /*time*/) override;
    CCObject* copyWithZone(CCZone* zone) override;

private:
    Function m_function;
    bool m_done = false;
};

}  // namespace quellix
