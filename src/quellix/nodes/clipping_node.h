#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "foundation/object/ref.h"
#include "quellix/renderer/custom_command.h"
#include "quellix/scene/node.h"

namespace quellix {

/// Draws its children only where its stencil node draws, or, inverted, only where it does not, through the GL
/// stencil buffer. Clipping nodes nest: each level of nesting owns one bit of the buffer, and a node nested deeper
/// than the buffer has bits draws its children unclipped. The stencil state changes run as three custom commands
/// around the stencil's and the children's own, since everything is drawn after the visit. GL thread only.
class CCClippingNode : public myCCNode {
public:
    static CCClippingNode* create() { return createObject<CCClippingNode>(); }
    static CCClippingNode* create(myCCNode* stencil) { return createObject<CCClippingNode>(stencil); }

    CCClippingNode() = default;
    ~CCClippingNode() override;
    virtual bool init() { return init(nullptr); }
    /// Reads the stencil buffer's bits from GL the first time any clipping node is initialised.
    virtual bool init(myCCNode* stencil);

    myCCNode* getStencil() const { return m_pStencil.get(); }
    void setStencil(myCCNode* stencil) { m_pStencil = stencil; }
    /// Below 1, stencil pixels whose alpha is not above it do not count; the stencil and all its descendants then
    /// draw with the alpha-test program for good.
    float getAlphaThreshold() const { return m_fAlphaThreshold; }
    void setAlphaThreshold(float threshold) { m_fAlphaThreshold = threshold; }
    bool isInverted() const { return m_bInverted; }
    void setInverted(bool inverted) { m_bInverted = inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void visit() override;

    /// The bits of the stencil buffer; -1 until a clipping node was initialised.
    static int getStencilBits() { return s_nStencilBits; }

private:
    /// Run by the renderer, in this order.
    void onBeforeVisit();
    void onAfterDrawStencil();
    void onAfterVisit();
    void queue(CustomCommand& command, const char* name, void (CCClippingNode::*step)());
    void applyAlphaTest();

    Ref<myCCNode> m_pStencil;
    float m_fAlphaThreshold = 1;
    bool m_bInverted = false;

    // The GL state before the clipped drawing began, put back after it.
    GLboolean m_bCurrentStencilEnabled = GL_FALSE;
    GLint m_nCurrentStencilWriteMask = ~0;
    GLint m_nCurrentStencilFunc = GL_ALWAYS;
    GLint m_nCurrentStencilRef = 0;
    GLint m_nCurrentStencilValueMask = ~0;
    GLint m_nCurrentStencilFail = GL_KEEP;
    GLint m_nCurrentStencilPassDepthFail = GL_KEEP;
    GLint m_nCurrentStencilPassDepthPass = GL_KEEP;
    GLboolean m_bCurrentDepthWriteMask = GL_TRUE;
    // Set at construction and read by nothing; kept with the saved state.
    GLint m_nCurrentAlphaTestFunc = GL_ALWAYS;
    GLfloat m_fCurrentAlphaTestRef = 1;

    GLint m_nMaskLayerLE = 0;  // this layer's bit and every outer one's

    CustomCommand m_beforeVisitCmd;
    CustomCommand m_afterDrawStencilCmd;
    CustomCommand m_afterVisitCmd;

    /// The level being drawn while the renderer runs the commands.
    static inline int s_nLayer = -1;
    /// The clipping nodes around the one being visited that took a bit.
    static inline int s_nVisitDepth = 0;
    static inline int s_nStencilBits = -1;
};

}  // namespace quellix
