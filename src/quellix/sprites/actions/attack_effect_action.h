#pragma once

#include <array>
#include <cstdint>

#include "quellix/actions/action_interval.h"

namespace quellix {

/// Moves, scales and fades a node through up to 64 key frames over a fixed time, then takes the node out of its
/// parent: a floating hit effect. GL thread only.
class CCAttackEffectAction : public myCCActionInterval {
    QX_POOLED(CCAttackEffectAction)
public:
    static constexpr uint32_t kMaxFrames = 64;

    static CCAttackEffectAction* create(float seconds);

    bool init(float seconds);
    /// Appends a key frame while there are fewer than 64; later ones are ignored. The first value is kept only.
    void addFrameValue(int first, int x, int y, int scalePercent, int opacityPercent);

    void startWithTarget(myCCNode* target) override;
    void step(float dt) override;
    /// Takes the node out of its parent, once, unless the parent is taking it out already.
    void stop() override;
    bool isDone() override { return m_bDone; }
    void update(float) override {}
    CCFiniteTimeAction* reverse() override { return nullptr; }
    CCObject* copyWithZone(CCZone* zone) override;

    uint32_t getFrameCount() const { return m_frameCount; }

private:
    struct KeyFrame {
        int32_t first = 0;  // stored, not used
        int32_t x = 0;
        int32_t y = 0;
        int32_t scalePercent = 0;
        int32_t opacityPercent = 0;
    };

    float m_time = 0;  // seconds since the start
    int32_t m_startX = 0;
    int32_t m_startY = 0;
    uint32_t m_frameCount = 0;
    /// Frames up to this one change nothing; never changed.
    int32_t m_lastIndex = 0;
    bool m_bDone = false;
    bool m_bRemoved = false;
    std::array<KeyFrame, kMaxFrames> m_frames{};
};

}  // namespace quellix
