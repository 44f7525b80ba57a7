/*
 * Clips children to a stencil node by giving each nesting level one bit of the stencil buffer.
 * visit queues the commands in drawing order: prepare the bit, draw the stencil, switch to
 * testing, draw the children, restore the GL state. Two static counters track nesting,
 * s_nVisitDepth while visiting and s_nLayer while the renderer runs, and each must be raised and
 * lowered in pairs.
 */
#include "quellix/nodes/clipping_node.h"

#include "foundation/math/matrix_stack.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_program.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/nodes/draw_primitives.h"

namespace quellix {
namespace {

constexpr const char* kAlphaTestProgram = "ShaderPositionTextureColorAlphaTest";

void setProgramRecursive(myCCNode* node, CCGLProgram* program) {
    node->setShaderProgram(program);
    for (const Ref<myCCNode>& child : node->children()) setProgramRecursive(child.get(), program);
}

}  // namespace

CCClippingNode::~CCClippingNode() {
    // The stencil is held apart from the children, so its actions are stopped here, and the enter
    // and exit calls below are passed on to it by hand.
    if (m_pStencil) m_pStencil->stopAllActions();
}

bool CCClippingNode::init(myCCNode* stencil) {
    m_pStencil = stencil;
    m_fAlphaThreshold = 1;
    m_bInverted = false;
    static bool bitsRead = false;
    // Asked once and shared by all clipping nodes; a GL context must be current at the first init.
    if (!bitsRead) {
        GLint bits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &bits);
        s_nStencilBits = bits;
        bitsRead = true;
    }
    return true;
}

void CCClippingNode::onEnter() {
    myCCNode::onEnter();
    if (m_pStencil) m_pStencil->onEnter();
}

void CCClippingNode::onEnterTransitionDidFinish() {
    myCCNode::onEnterTransitionDidFinish();
    if (m_pStencil) m_pStencil->onEnterTransitionDidFinish();
}

void CCClippingNode::onExit() {
    if (m_pStencil) m_pStencil->onExit();
    myCCNode::onExit();
}

void CCClippingNode::onExitTransitionDidStart() {
    if (m_pStencil) m_pStencil->onExitTransitionDidStart();
    myCCNode::onExitTransitionDidStart();
}

void CCClippingNode::queue(CustomCommand& command, const char* name, void (CCClippingNode::*step)()) {
    command.setName(name);
    command.setGlobalOrder(0);
    // Each step needs a command object of its own, because the renderer gets a pointer to it and
    // runs it after the visit.
    command.func = [this, step] { (this->*step)(); };
    myCCDirector::sharedDirector()->addCommand(&command);
}

void CCClippingNode::applyAlphaTest() {
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kAlphaTestProgram);
    // Needs a stencil, which visit has checked. Running at every visit also reaches descendants
    // added since the last one.
    if (program) setProgramRecursive(m_pStencil.get(), program);
}

void CCClippingNode::visit() {
    if (!m_bVisible) return;
    if (s_nStencilBits < 1) {
        myCCNode::visit();
        return;
    }
    if (!m_pStencil || !m_pStencil->isVisible()) {
        // A missing or hidden stencil marks no pixels: normal clipping then shows nothing,
        // inverted clipping shows everything.
        if (m_bInverted) myCCNode::visit();
        return;
    }
    // Counted here rather than from the layer, which moves only while the renderer runs.
    if (s_nVisitDepth + 1 > s_nStencilBits) {
        myCCNode::visit();
        return;
    }

    queue(m_beforeVisitCmd, "CCClippingNode-onBeforeVisit", &CCClippingNode::onBeforeVisit);
    // The program goes to the stencil before it queues its commands, so that they draw with it from this frame on.
    if (m_fAlphaThreshold < 1) applyAlphaTest();
    // The stencil lies in this node's space.
    const Ref<myCCNode> stencil = m_pStencil;
    // Raised before the stencil's visit too, so that clipping nodes inside the stencil take a
    // deeper bit than this one.
    ++s_nVisitDepth;
    {
        const MatrixScope matrix;
        transform();
        stencil->visit();
    }
    queue(m_afterDrawStencilCmd, "CCClippingNode-onAfterDrawStencil", &CCClippingNode::onAfterDrawStencil);
    myCCNode::visit();
    --s_nVisitDepth;
    queue(m_afterVisitCmd, "CCClippingNode-onAfterVisit", &CCClippingNode::onAfterVisit);
}

void CCClippingNode::onBeforeVisit() {
    ++s_nLayer;
    // The outermost node has layer 0 and bit 1. At layer 2 the bit is 4 and the combined mask 4 |
    // 3 = 7.
    const GLint maskLayer = 1 << s_nLayer;
    m_nMaskLayerLE = maskLayer | (maskLayer - 1);

    m_bCurrentStencilEnabled = glIsEnabled(GL_STENCIL_TEST);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &m_nCurrentStencilWriteMask);
    glGetIntegerv(GL_STENCIL_FUNC, &m_nCurrentStencilFunc);
    glGetIntegerv(GL_STENCIL_REF, &m_nCurrentStencilRef);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &m_nCurrentStencilValueMask);
    glGetIntegerv(GL_STENCIL_FAIL, &m_nCurrentStencilFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &m_nCurrentStencilPassDepthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &m_nCurrentStencilPassDepthPass);

    glEnable(GL_STENCIL_TEST);
    // Limits writes to this layer's bit, so the outer layers' masks survive the fill and the
    // stencil drawing.
    glStencilMask(static_cast<GLuint>(maskLayer));
    glGetBooleanv(GL_DEPTH_WRITEMASK, &m_bCurrentDepthWriteMask);
    glDepthMask(GL_FALSE);

    // This layer's bit over the whole screen: set when inverted, else cleared. Nothing reaches the colours.
    glStencilFunc(GL_NEVER, maskLayer, static_cast<GLuint>(maskLayer));
    // GL_NEVER fails every fragment, so the first operation, the one for failing, is what writes
    // the bit.
    glStencilOp(m_bInverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    // With both matrices at identity, -1 to 1 spans the whole viewport.
    ccDrawSolidRect(CCPoint(-1, -1), CCPoint(1, 1), ccColor4F{1, 1, 1, 1});
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPopMatrix();

    // Every pixel the stencil draws sets the bit, or, inverted, clears it.
    glStencilFunc(GL_NEVER, maskLayer, static_cast<GLuint>(maskLayer));
    glStencilOp(m_bInverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);

    if (m_fAlphaThreshold < 1) {
        // Set here, as the stencil is drawn: clipping nodes of other thresholds share the program.
        CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kAlphaTestProgram);
        if (program) {
            program->use();
            glUniform1f(program->getUniformLocationForName("CC_alpha_value"), m_fAlphaThreshold);
        }
    }
}

void CCClippingNode::onAfterDrawStencil() {
    glDepthMask(m_bCurrentDepthWriteMask);
    // The children draw only where this layer's bit and every outer layer's bit are set.
    glStencilFunc(GL_EQUAL, m_nMaskLayerLE, static_cast<GLuint>(m_nMaskLayerLE));
    // The children must not alter the mask they are tested against. With a mask of 7, a pixel
    // holding 7 passes and one holding 5 fails.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void CCClippingNode::onAfterVisit() {
    // For a nested node this brings back the outer node's test, so the outer node's remaining
    // children stay clipped. The bit itself is left as it is; the next node on this layer fills it
    // afresh.
    glStencilFunc(static_cast<GLenum>(m_nCurrentStencilFunc), m_nCurrentStencilRef,
                  static_cast<GLuint>(m_nCurrentStencilValueMask));
    glStencilOp(static_cast<GLenum>(m_nCurrentStencilFail), static_cast<GLenum>(m_nCurrentStencilPassDepthFail),
                static_cast<GLenum>(m_nCurrentStencilPassDepthPass));
    glStencilMask(static_cast<GLuint>(m_nCurrentStencilWriteMask));
    if (!m_bCurrentStencilEnabled) glDisable(GL_STENCIL_TEST);
    --s_nLayer;
}

}  // namespace quellix
