#pragma once

#include "extensions/controls/control.h"
#include "extensions/controls/scissor_clip.h"

namespace quellix {

/// A control that draws its children only inside its own rectangle on the screen, and takes touches only there.
/// Its children are drawn in the order they are stored.
class CCControlClipper : public CCControl {
    QX_POOLED(CCControlClipper)
public:
    static CCControlClipper* create() { return createObject<CCControlClipper>(); }

    CCControlClipper();
    CCObject* clone(CCObject* target) override;
    void visit() override;
    /// The clipper visits its children in their stored order, as they came.
    void sortAllChildren() override {}
    bool touchHitInside(CCObject* touch) override;
    /// The rectangle in world space, of a positive size also when mirrored.
    virtual CCRect getViewRect();

private:
    ScissorClip m_clip;
};

/// The rectangle of a node of that size in world space, its scales multiplied through all ancestors; a mirrored
/// axis moves the origin and is made positive.
CCRect worldRectOf(myCCNode* node, const CCSize& size);

}  // namespace quellix
