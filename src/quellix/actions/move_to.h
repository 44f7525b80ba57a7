#pragma once

#include "foundation/geometry/geometry.h"
#include "quellix/actions/action_interval.h"

namespace quellix {

/// Moves its target in a straight line from where it is at the start to a position.
class CCMoveTo : public myCCActionInterval {
    QX_POOLED(CCMoveTo)
public:
    static CCMoveTo* create(float seconds, const CCPoint& position) {
        return createObjectWith<CCMoveTo>(&CCMoveTo::initWithDuration, seconds, position);
    }
    bool initWithDuration(float seconds, const CCPoint& position);
    void startWithTarget(myCCNode* target) override;
    void update(float time) override;
    CCObject* copyWithZone(CCZone* zone) override;

private:
    CCPoint m_endPosition;
    CCPoint m_startPosition;
};

}  // namespace quellix
