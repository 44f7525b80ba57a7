#pragma once

#include "quellix/actions/action_interval.h"

namespace quellix {

/// Scales its target from the scale it has at the start to a given one, on both axes.
class CCScaleTo : public myCCActionInterval {
    QX_POOLED(CCScaleTo)
public:
    static CCScaleTo* create(float seconds, float scale) {
        return createObjectWith<CCScaleTo>(&CCScaleTo::initWithDuration, seconds, scale);
    }
    bool initWithDuration(float seconds, float scale);
    void startWithTarget(myCCNode* target) override;
    void update(float time) override;
    CCObject* copyWithZone(CCZone* zone) override;

protected:
    float m_fEndScaleX = 1, m_fEndScaleY = 1;
    float m_fStartScaleX = 1, m_fStartScaleY = 1;
};

}  // namespace quellix
