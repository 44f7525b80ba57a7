#pragma once

#include <cstdint>
#include <vector>

#include "foundation/geometry/color.h"
#include "foundation/geometry/geometry.h"
#include "foundation/geometry/vertex.h"
#include "foundation/math/matrix.h"
#include "foundation/object/ref.h"
#include "quellix/renderer/custom_command.h"
#include "quellix/scene/node.h"

namespace quellix {

class myCCSprite;

enum CCProgressTimerType : int32_t {
    kCCProgressTimerTypeRadial = 0,
    kCCProgressTimerTypeBar = 1,
};

/// Shows part of a sprite as progress: a sweep around a midpoint like a clock hand uncovering it, or a bar that
/// grows from the midpoint along the change rate. The geometry is rebuilt only when the percentage changes (and at
/// the first draw); type, sprite and direction changes discard it until then. GL thread only.
class CCProgressTimer : public myCCNode {
public:
    static CCProgressTimer* create(myCCSprite* sprite) { return createObject<CCProgressTimer>(sprite); }
    static CCProgressTimer* progressWithSprite(myCCSprite* sprite) { return create(sprite); }

    CCProgressTimer() = default;
    ~CCProgressTimer() override = default;
    bool init(myCCSprite* sprite) { return initWithSprite(sprite); }
    bool initWithSprite(myCCSprite* sprite);

    int getType() const { return m_eType; }
    void setType(int type);
    float getPercentage() const { return m_fPercentage; }
    /// Clamped to 0 to 100; the geometry is rebuilt when it changes.
    void setPercentage(float percentage);
    myCCSprite* getSprite() const { return m_pSprite.get(); }
    void setSprite(myCCSprite* sprite);
    void setReverseProgress(bool reverse) { setReverseDirection(reverse); }
    bool isReverseDirection() const { return m_bReverseDirection; }
    void setReverseDirection(bool reverse);
    CCPoint getMidpoint() const { return m_tMidpoint; }
    /// Clamped to the unit square; takes effect at the next rebuild.
    void setMidpoint(const CCPoint& midpoint);
    CCPoint getBarChangeRate() const { return m_tBarChangeRate; }
    void setBarChangeRate(const CCPoint& rate) { m_tBarChangeRate = rate; }

    // Looks: the sprite's
    void setColor(const ccColor3B& color);
    ccColor3B getColor() const;
    uint8_t getOpacity() const;
    void setOpacity(uint8_t opacity);
    void setOpacityModifyRGB(bool /*modify*/) {}
    bool isOpacityModifyRGB() const { return false; }
    void SetRecuOpacity(uint8_t opacity) override;

    void updateProgress();
    void draw() override;
    /// Draws the vertices under this model-view; the renderer calls it through the node's command.
    void draw_custom(const kmMat4& modelView);

    const std::vector<ccV2F_C4B_T2F>& getVertices() const { return m_vertices; }

private:
    /// Where the point of the sprite's unit square lies in the sprite's texture and in its quad.
    ccTex2F textureCoordFromAlphaPoint(CCPoint alpha) const;
    kmVec2 vertexFromAlphaPoint(CCPoint alpha) const;
    ccV2F_C4B_T2F vertexOf(CCPoint alpha) const;
    /// A corner of the unit square, clockwise from the top right, or the other way round when reversed.
    CCPoint boundaryTexCoord(int index) const;
    /// False, after logging, when there is no memory for them.
    bool allocateVertices(size_t count);
    void updateColor();
    void updateRadial();
    void updateBar();

    int m_eType = kCCProgressTimerTypeRadial;
    float m_fPercentage = 0;
    Ref<myCCSprite> m_pSprite;
    std::vector<ccV2F_C4B_T2F> m_vertices;  // empty: discarded
    CCPoint m_tMidpoint{0.5f, 0.5f};
    CCPoint m_tBarChangeRate{1, 1};
    bool m_bReverseDirection = false;
    bool m_bUpdated = false;
    CustomCommand m_drawCommand;
    kmMat4 m_modelView;
};

}  // namespace quellix
