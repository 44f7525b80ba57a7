#pragma once

#include "quellix/actions/action_interval.h"
#include "quellix/script/script_handler.h"

namespace quellix {

/// Moves a progress timer's percentage from one value to another, telling a script function at every update and
/// another one once, when the end value is reached. GL thread only.
class CCProgressFromTo : public myCCActionInterval {
    QX_POOLED(CCProgressFromTo)
public:
    static CCProgressFromTo* create(float seconds, float fromPercentage, float toPercentage);
    static CCProgressFromTo* actionWithDuration(float seconds, float fromPercentage, float toPercentage) {
        return create(seconds, fromPercentage, toPercentage);
    }

    bool initWithDuration(float seconds, float fromPercentage, float toPercentage);

    void update(float time) override;
    CCFiniteTimeAction* reverse() override { return create(m_fDuration, m_fTo, m_fFrom); }
    /// The functions are not copied.
    CCObject* copyWithZone(CCZone* zone) override;

    virtual void RegistFinishCallBackFunc(int function) { m_finishFunction.reset(function); }
    virtual void RegisterUpdateCallFunc(int function) { m_updateFunction.reset(function); }
    /// Calls the finish function and lets it go: it runs at most once.
    virtual void DealFinishCallBackFunc();
    virtual void DealUpdateCallBackFunc();
    virtual void ClearFinishCallBackFunc() { m_finishFunction.reset(); }
    virtual void ClearUpdateCallBackFunc() { m_updateFunction.reset(); }

private:
    static constexpr const char* kCallLabel = "CCProgressFromToCallBack";

    float m_fTo = 0;
    float m_fFrom = 0;
    ScriptHandler m_finishFunction;
    ScriptHandler m_updateFunction;
};

}  // namespace quellix
