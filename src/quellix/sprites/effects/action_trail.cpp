/*
 * Lays copies of a sprite's current frame under it as children and shifts them against the
 * followed node's movement, so that they seem to stay behind. `step` drives it all: it fades and
 * shifts the copies, then gives the oldest ones a new place through `placeCopy` once the interval
 * has passed. The copies are reused as a ring, with `m_ring` at the newest. `SetTrailNumber` has
 * to fill that ring first, since an empty one spawns nothing, and `stop` empties it again.
 */
#include "quellix/sprites/effects/action_trail.h"

#include <algorithm>
#include <cmath>

#include "foundation/log/log.h"
#include "foundation/math/saturate.h"
#include "foundation/object/create.h"
#include "quellix/scene/node.h"
#include "quellix/sprites/sprite.h"

namespace quellix {
namespace {

// `step` can pass an alpha below 0, and a plain cast of a float outside the byte's range would be
// undefined.
uint8_t opacityOf(float alpha) { return saturate<uint8_t>(alpha * 255.0f); }

}  // namespace

CCActionTrail* CCActionTrail::create(myCCNode* followed) { return createObject<CCActionTrail>(followed); }

bool CCActionTrail::init(myCCNode* followed) {
    m_followed = followed;
    return true;
}

void CCActionTrail::SetColor(float r, float g, float b, float a) {
    m_colour[0] = r;
    m_colour[1] = g;
    m_colour[2] = b;
    m_colour[3] = a;
}

void CCActionTrail::SetTrailNumber(int number) {
    if (number > kMaxCopies) {
        CCLog(kLogWarning, "CCActionTrail: %d copies are held to %d", number, kMaxCopies);
        number = kMaxCopies;
    }
    while (std::ssize(m_trail) < number) m_trail.push_back(makeRef<myCCSprite>());
    // Runs even when no copy was added, so calling again with the same number picks up a changed
    // alpha or interval.
    CalculateAlphaSpeed();
}

// The speed takes a copy from the full alpha to 0 while the ring goes round: 5 copies at 0.3 s and
// alpha 1 have 4 steps, 1.2 s, so about 0.83 a second.
void CCActionTrail::CalculateAlphaSpeed() {
    // One copy fades over one interval, as two would; no interval fades at once.
    const float steps = static_cast<float>(std::max<size_t>(m_trail.size(), 2) - 1);
    const float seconds = steps * m_interval;
    m_fadeSpeed = seconds > 0 ? m_alpha / seconds : m_alpha * 1e6f;
}

void CCActionTrail::InitTrailFromSource(myCCSprite& source, myCCSprite& sprite) {
    CCTexture2D* texture = source.getTexture();
    // `SetTrailNumber` makes the sprites bare, so a copy gets its first texture here; later rounds
    // only swap the frame.
    if (!sprite.getTexture()) {
        sprite.initWithTexture(texture, source.getTextureRect());
    } else {
        sprite.setTexture(texture);
        sprite.setTextureRect(source.getTextureRect(), source.isTextureRectRotated(), source.getContentSize());
    }
    sprite.setContentSize(source.getContentSize());
    sprite.setPosition(source.getPosition());
    // Although they hang under the source: stored looks rely on it.
    sprite.setScaleX(source.getScaleX());
    sprite.setScaleY(source.getScaleY());
    sprite.setRotationX(source.getRotationX());
    sprite.setRotationY(source.getRotationY());
    sprite.setFlipX(source.isFlipX());
    sprite.setFlipY(source.isFlipY());
    sprite.setUnflippedOffsetPositionFromCenter(source.getUnflippedOffsetPositionFromCenter());
}

void CCActionTrail::placeCopy(myCCSprite& target, myCCSprite& copy, const CCPoint& position, float alpha) {
    InitTrailFromSource(target, copy);
    copy.setColor(ccc3(saturate<uint8_t>(m_colour[0] * 255.0f), saturate<uint8_t>(m_colour[1] * 255.0f),
                       saturate<uint8_t>(m_colour[2] * 255.0f)));
    copy.setOpacity(opacityOf(alpha));
    // Has to follow `InitTrailFromSource`, which sets the source's own position; a copy is the
    // target's child and needs a place relative to it.
    copy.setPosition(position);
    copy.setAnchorPoint(CCPoint(0, 0));
    if (copy.getParent() != &target) target.addChild(&copy, m_zOrder);
}

void CCActionTrail::step(float dt) {
    if (!m_followed) return;
    m_totalTime += dt;
    auto* target = dynamic_cast<myCCSprite*>(m_pTarget);
    if (!target) return;
    // Keeps the action alive to the end of this method, as `stopAction` below may drop the last
    // other reference.
    const Ref<CCActionTrail> self = this;
    const CCPoint now = m_followed->getPosition();
    // The first step only notes where the node is; measured from the initial (-1, -1), the
    // movement would be a false jump.
    if (!m_bStarted) {
        m_bStarted = true;
        m_lastPosition = now;
        return;
    }
    // The node's movement, reversed: the copies stay where they were left.
    const CCPoint delta(m_lastPosition.x - now.x, m_lastPosition.y - now.y);
    // `m_lastPosition` stays as it was, so movement made without a texture is part of the next
    // delta.
    if (!target->getTexture()) return;

    // Stays true when nothing was spawned, so a trail that is ended before its first copy stops
    // here at once.
    bool allFaded = true;
    if (m_lastSpawnTime > kNoSpawnYet) {
        const int fade = saturate<int>(dt * m_fadeSpeed * 255.0f);
        for (const Ref<myCCSprite>& copy : m_trail) {
            const int opacity = std::max(0, int{copy->getOpacity()} - fade);
            copy->setOpacity(static_cast<uint8_t>(opacity));
            if (!m_bEnding) copy->setPosition(copy->getPosition() + delta);
            allFaded = allFaded && opacity <= 0;
        }
    }
    if (m_bEnding) {
        if (allFaded) target->stopAction(this);
        return;
    }
    // Without copies there is nothing to leave behind.
    if (!m_trail.empty()) {
        const float sinceSpawn = m_totalTime - m_lastSpawnTime;
        if (m_lastSpawnTime < kNoSpawnYet) {
            m_ring = 0;
            placeCopy(*target, *m_trail[0], delta, m_alpha);
            m_lastSpawnTime = m_totalTime;
        } else if (sinceSpawn > m_interval) {
            // An interval of 0, or one so short that the copies due overflow, lays every copy along the move.
            const float due = sinceSpawn / m_interval;
            const float k = std::isfinite(due) ? due : static_cast<float>(m_trail.size());
            const CCPoint stepBack(delta.x / k, delta.y / k);
            CCPoint position(stepBack.x * k, stepBack.y * k);
            float alpha = m_alpha - (k - std::floor(k)) * m_fadeSpeed * m_interval;
            const size_t count = m_trail.size();
            const size_t made = std::min(saturate<size_t>(k), count);
            // Moves on by the copies due and then fills backwards from the newest: with 5 copies,
            // `m_ring` at 1 and 2 due, it becomes 3, and slots 3 and 2, the oldest, are reused.
            m_ring = (m_ring + made) % count;
            for (size_t i = 0; i < made; ++i) {
                // Adding `count` first keeps the unsigned difference from wrapping below 0, as `i`
                // is less than `count`.
                myCCSprite& copy = *m_trail[(m_ring + count - i) % count];
                placeCopy(*target, copy, position, alpha);
                alpha -= m_fadeSpeed * m_interval;
                position = CCPoint(position.x - stepBack.x, position.y - stepBack.y);
            }
            m_lastSpawnTime = m_totalTime;
        }
    }
    m_lastPosition = now;
}

void CCActionTrail::stop() {
    for (Ref<myCCSprite>& copy : m_trail) {
        if (copy && copy->getParent()) copy->removeFromParentAndCleanup(true);
    }
    m_trail.clear();
    myCCAction::stop();
}

// The number is set last because it works out the fade speed from the alpha and interval. The copy
// gets sprites of its own and starts afresh: clock, ring and ending state are not taken over.
CCObject* CCActionTrail::copyWithZone(CCZone*) {
    Ref<CCActionTrail> copy = makeRef<CCActionTrail>();
    copy->init(m_followed);
    copy->m_zOrder = m_zOrder;
    copy->m_alpha = m_alpha;
    std::copy(std::begin(m_colour), std::end(m_colour), std::begin(copy->m_colour));
    copy->m_interval = m_interval;
    copy->SetTrailNumber(static_cast<int>(m_trail.size()));
    return copy.detach();
}

}  // namespace quellix
