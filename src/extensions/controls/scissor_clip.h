#pragma once

#include "foundation/geometry/geometry.h"
#include "quellix/renderer/custom_command.h"

namespace quellix {

class myCCNode;

/// Clips what is drawn between its two commands to a node's rectangle on the screen with the scissor test. A clip
/// inside another draws only in the intersection of both rectangles, nothing when they do not meet, and puts the
/// outer scissor back at its end. The commands run in the renderer, in queue order.
class ScissorClip {
public:
    /// Names the commands in the renderer's statistics.
    ScissorClip(const char* beforeName, const char* afterName);

    /// Queues the start; the rectangle is read when the renderer runs it.
    void begin(myCCNode* node, const CCSize& size);
    void end();

    /// The node's frame on the screen in points, the window's lower left at (0, 0): its position in world space
    /// by its parent, scaled by its scale and the content scale factor.
    static CCRect frameOf(myCCNode* node, const CCSize& size);

private:
    void start();
    void finish();

    CustomCommand m_before;
    CustomCommand m_after;
    myCCNode* m_node = nullptr;  // not retained; set for the frame being drawn
    CCSize m_size;
    CCRect m_savedScissor;
    bool m_hadScissor = false;
};

}  // namespace quellix
