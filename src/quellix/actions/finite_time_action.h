#pragma once

#include "quellix/actions/action.h"

namespace quellix {

/// An action that takes a known time.
class CCFiniteTimeAction : public myCCAction {
    QX_POOLED(CCFiniteTimeAction)
public:
    float getDuration() const { return m_fDuration; }
    void setDuration(float seconds) { m_fDuration = seconds; }
    /// An action that undoes this one, new and autoreleased; null when there is none.
    virtual CCFiniteTimeAction* reverse() { return nullptr; }

protected:
    float m_fDuration = 0;
};

}  // namespace quellix
