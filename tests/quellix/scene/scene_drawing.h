#pragma once

#include <functional>
#include <string>

#include "foundation/math/matrix_stack.h"
#include "quellix/base/director.h"
#include "quellix/renderer/custom_command.h"
#include "quellix/renderer/quad_command.h"
#include "quellix/scene/node.h"
#include "support/draw_fixture.h"

namespace quellix {

/// Draws itself as one quad of its colour over its content, moved on the CPU and weighted as a sprite is.
class QuadNode : public myCCNode {
public:
    static QuadNode* create(DrawFixture& draw, float width, float height, ccColor4B color, GLuint texture = 0) {
        return createObject<QuadNode>(draw, width, height, color, texture);
    }
    bool init(DrawFixture& draw, float width, float height, ccColor4B color, GLuint texture) {
        m_pDraw = &draw;
        m_color = color;
        m_texture = texture ? texture : draw.whiteTexture;
        setContentSize(CCSize(width, height));
        return true;
    }
    void draw() override {
        ++draws;
        m_quad = DrawFixture::quad(0, 0, getContentSize().width, getContentSize().height, m_color);
        m_command.init(0, m_texture, m_pDraw->program, {GL_ONE, GL_ZERO}, &m_quad, 1, kmGLGetMatrix(KM_GL_MODELVIEW),
                       true);
        m_command.setWeightSort(isSortBeforeDraw());
        m_command.setWeight(getSortWeight());
        myCCDirector::sharedDirector()->addCommand(&m_command);
    }

    int draws = 0;

private:
    DrawFixture* m_pDraw = nullptr;
    ccColor4B m_color;
    GLuint m_texture = 0;
    ccV3F_C4B_T2F_Quad m_quad;
    myQuadCommand m_command;
};

/// Queues a custom command that runs `onDraw` when the renderer reaches it; `onVisit` runs as it is visited.
class MarkerNode : public myCCNode {
public:
    static MarkerNode* create(std::function<void()> onDraw, std::function<void()> onVisit = {}) {
        return createObject<MarkerNode>(std::move(onDraw), std::move(onVisit));
    }
    bool init(std::function<void()> onDraw, std::function<void()> onVisit) {
        m_command.func = std::move(onDraw);
        m_onVisit = std::move(onVisit);
        return true;
    }
    void draw() override {
        if (m_onVisit) m_onVisit();
        myCCDirector::sharedDirector()->addCommand(&m_command);
    }

private:
    CustomCommand m_command;
    std::function<void()> m_onVisit;
};

}  // namespace quellix
