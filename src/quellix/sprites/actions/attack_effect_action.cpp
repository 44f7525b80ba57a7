#include "quellix/sprites/actions/attack_effect_action.h"

#include <algorithm>

#include "foundation/math/saturate.h"
#include "foundation/object/create.h"
#include "quellix/scene/node.h"
#include "quellix/sprites/sprite.h"

namespace quellix {
namespace {

/// A frame shorter than this ends the effect.
constexpr float kShortestFrame = 0.001f;

}  // namespace

CCAttackEffectAction* CCAttackEffectAction::create(float seconds) {
    return createObject<CCAttackEffectAction>(seconds);
}

bool CCAttackEffectAction::init(float seconds) { return initWithDuration(seconds); }

void CCAttackEffectAction::addFrameValue(int first, int x, int y, int scalePercent, int opacityPercent) {
    if (m_frameCount >= kMaxFrames) return;
    m_frames[m_frameCount++] = {first, x, y, scalePercent, opacityPercent};
}

void CCAttackEffectAction::startWithTarget(myCCNode* target) {
    myCCActionInterval::startWithTarget(target);
    if (!target) return;
    m_startX = saturate<int32_t>(target->getPosition().x);
    m_startY = saturate<int32_t>(target->getPosition().y);
}

void CCAttackEffectAction::step(float dt) {
    m_time += dt;
    if (m_time > m_fDuration || m_frameCount == 0) {
        m_bDone = true;
        return;
    }
    const auto count = static_cast<int32_t>(m_frameCount);
    const int32_t index = saturate<int32_t>(m_time / m_fDuration * static_cast<float>(count));
    // Stored effects idle through their first frame.
    if (index <= m_lastIndex) return;
    const float frameLength = m_fDuration / static_cast<float>(count);
    if (index > static_cast<int32_t>(kMaxFrames) - 1 || index > count || frameLength < kShortestFrame) {
        m_bDone = true;
        return;
    }
    if (!m_pTarget) return;
    // No frame at or past the count is read: the last one holds, and moves towards itself.
    const KeyFrame& frame = m_frames[static_cast<size_t>(std::min(index, count - 1))];
    const KeyFrame& next = m_frames[static_cast<size_t>(std::min(index + 1, count - 1))];
    // Seconds into the frame, not a fraction of it: stored effects rely on this.
    const float t = m_time - static_cast<float>(index) * frameLength;
    m_pTarget->setPosition(CCPoint(static_cast<float>(frame.x + m_startX) + t * static_cast<float>(next.x - frame.x),
                                   static_cast<float>(frame.y + m_startY) + t * static_cast<float>(next.y - frame.y)));
    m_pTarget->setScale(static_cast<float>(frame.scalePercent) / 100.0f);
    const uint8_t opacity = saturate<uint8_t>(frame.opacityPercent * 255.0 / 100.0);
    for (const Ref<myCCNode>& child : std::vector<Ref<myCCNode>>(m_pTarget->children())) {
        if (auto* sprite = dynamic_cast<myCCSprite*>(child.get())) sprite->setOpacity(opacity);
    }
}

void CCAttackEffectAction::stop() {
    const Ref<myCCNode> target = m_pTarget;
    // Cleared first: the removal's cleanup stops this action again, and finds nothing left to do.
    myCCActionInterval::stop();
    if (!target || m_bRemoved) return;
    myCCNode* parent = target->getParent();
    if (!parent) return;
    // A running parent has told the node of its exit already when it is the one taking it out.
    if (parent->isRunning() && !target->isRunning()) return;
    m_bRemoved = true;
    // With flag 1 the node's actions are being removed already, as a cleanup would: it is not cleaned twice.
    target->removeFromParentAndCleanup(getFlag() != 1);
}

CCObject* CCAttackEffectAction::copyWithZone(CCZone*) {
    Ref<CCAttackEffectAction> copy = makeRef<CCAttackEffectAction>();
    copy->init(m_fDuration);
    return copy.detach();
}

}  // namespace quellix
