#pragma once

#include <cstdint>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "foundation/object/ref.h"
#include "quellix/actions/action.h"

namespace quellix {

class myCCSprite;

/// Leaves fading copies of a sprite's current frame behind along the path of a moving node. After
/// `NotifyEndTrail` the copies stop following and fade out, and the action ends once all are transparent.
/// GL thread only.
class CCActionTrail : public myCCAction {
    QX_POOLED(CCActionTrail)
public:
    static CCActionTrail* create(myCCNode* followed);

    bool init(myCCNode* followed);
    /// Red, green and blue from 0 to 1; alpha is not used.
    void SetColor(float r, float g, float b, float a);
    void SetAlpha(float alpha) { m_alpha = alpha; }
    void SetTrailInterval(float seconds) { m_interval = seconds; }
    void SetTrailZOrder(int z) { m_zOrder = z; }
    /// The most copies a trail keeps; each is drawn every frame.
    static constexpr int kMaxCopies = 256;

    /// Adds copies until there are n, at most `kMaxCopies` (never fewer than before), then works out how fast they
    /// fade: the alpha and the interval must be set first.
    void SetTrailNumber(int number);
    void NotifyEndTrail() override { m_bEnding = true; }

    const char* getActionType() override { return "CCActionTrail"; }
    bool isDone() override { return m_bDone; }
    void step(float dt) override;
    /// Takes the copies out of the target; it may run twice.
    void stop() override;
    CCObject* copyWithZone(CCZone* zone) override;

    size_t getTrailCount() const { return m_trail.size(); }
    myCCSprite* getTrailSprite(size_t index) const { return index < m_trail.size() ? m_trail[index].get() : nullptr; }
    float getFadeSpeed() const { return m_fadeSpeed; }

private:
    /// Without a shown first copy, `m_lastSpawnTime` stays below this.
    static constexpr float kNoSpawnYet = 0.000001f;

    void CalculateAlphaSpeed();
    static void InitTrailFromSource(myCCSprite& source, myCCSprite& sprite);
    /// A copy of the target as it is now, at the place and opacity given.
    void placeCopy(myCCSprite& target, myCCSprite& copy, const CCPoint& position, float alpha);

    Ref<myCCNode> m_followed;
    std::vector<Ref<myCCSprite>> m_trail;
    size_t m_ring = 0;  // the newest copy
    float m_lastSpawnTime = 0;
    float m_totalTime = 0;
    float m_interval = 0.3f;
    float m_fadeSpeed = 0;  // alpha per second
    float m_colour[4] = {1, 1, 1, 1};
    float m_alpha = 1.0f;
    int m_zOrder = -10;
    bool m_bStarted = false;
    bool m_bEnding = false;
    CCPoint m_lastPosition{-1, -1};
    bool m_bDone = false;  // never set
};

}  // namespace quellix
