#pragma once

#include "quellix/actions/finite_time_action.h"

namespace quellix {

/// An action with a duration, stepped from time 0 to 1.
class myCCActionInterval : public CCFiniteTimeAction {
    QX_POOLED_AS(myCCActionInterval, CCActionInterval)
public:
    /// The shortest duration; a zero one becomes this, so that time never divides by 0.
    static constexpr float kMinimumDuration = 1.1920929e-07f;

    static myCCActionInterval* create(float seconds) {
        return createObjectWith<myCCActionInterval>(&myCCActionInterval::initWithDuration, seconds);
    }
    static myCCActionInterval* actionWithDuration(float seconds) { return create(seconds); }

    bool initWithDuration(float seconds);

    float getElapsed() const { return m_elapsed; }
    bool isDone() override { return m_elapsed >= m_fDuration; }
    void startWithTarget(myCCNode* target) override;
    void step(float dt) override;
    CCFiniteTimeAction* reverse() override;
    virtual void setAmplitudeRate(float rate);
    virtual float getAmplitudeRate();

    CCObject* copyWithZone(CCZone* zone) override;

protected:
    float m_elapsed = 0;
    bool m_bFirstTick = true;
};

}  // namespace quellix
