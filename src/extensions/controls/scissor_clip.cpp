/*
 * Confines the drawing queued between begin() and end() to a node's rectangle on the screen. Both
 * calls only queue a command; start() and finish() run later, when the renderer reaches them, so
 * this object and the node must live until then. start() saves a scissor that is already on and
 * finish() puts it back, which lets clips nest as long as each has its own object.
 */
#include "extensions/controls/scissor_clip.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "extensions/controls/control.h"
#include "quellix/base/director.h"
#include "quellix/platform/egl_view.h"
#include "quellix/scene/node.h"

namespace quellix {

ScissorClip::ScissorClip(const char* beforeName, const char* afterName) {
    m_before.setName(beforeName);
    // The command keeps this object's address, so the clip must stay where it was built.
    m_before.func = [this] { start(); };
    m_after.setName(afterName);
    m_after.func = [this] { finish(); };
}

void ScissorClip::begin(myCCNode* node, const CCSize& size) {
    m_node = node;
    m_size = size;
    myCCDirector::sharedDirector()->addCommand(&m_before);
}

void ScissorClip::end() { myCCDirector::sharedDirector()->addCommand(&m_after); }

CCRect ScissorClip::frameOf(myCCNode* node, const CCSize& size) {
    myCCDirector* director = myCCDirector::sharedDirector();
    myCCNode* parent = node->getParent();
    const CCPoint position = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
    const float k = node->getScale() * director->getContentScaleFactor();
    const CCSize& window = director->getWinSize();
    // World space has its origin at the window's centre. In a 960 by 640 window, position (-100,
    // 50) gives the corner (380, 370), and a 200 by 100 size with k = 0.5 becomes 100 by 50.
    return CCRect(window.width * 0.5f + position.x, window.height * 0.5f + position.y, k * size.width, k * size.height);
}

void ScissorClip::start() {
    // Cleared first, so that finish() does not restore a rectangle left from an earlier run.
    m_hadScissor = false;
    CCEGLView* view = myCCDirector::sharedDirector()->getOpenGLView();
    if (!view || !m_node) return;
    const CCRect frame = frameOf(m_node, m_size);
    if (view->isScissorEnabled()) {
        m_hadScissor = true;
        m_savedScissor = view->getScissorRect();
        // Apart, the inner children draw nothing: an empty scissor at the inner frame.
        const CCRect inside = CCControlUtils::CCRectInsect(frame, m_savedScissor);
        view->setScissorInPoints(inside.origin.x, inside.origin.y, inside.size.width, inside.size.height);
    } else {
        glEnable(GL_SCISSOR_TEST);
        view->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

void ScissorClip::finish() {
    CCEGLView* view = myCCDirector::sharedDirector()->getOpenGLView();
    // No outer scissor was found, so the test goes off again for what is drawn next.
    if (!m_hadScissor) {
        glDisable(GL_SCISSOR_TEST);
    } else if (view) {
        view->setScissorInPoints(m_savedScissor.origin.x, m_savedScissor.origin.y, m_savedScissor.size.width,
                                 m_savedScissor.size.height);
    }
    m_node = nullptr;
}

}  // namespace quellix
