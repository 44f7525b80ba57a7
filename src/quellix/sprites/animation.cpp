/*
 * Builds frames and animations from sprite frames, ready-made animation frames or textures, and
 * copies them. The paths that add frames keep two things in step: the frame array and the running
 * total of delay units, from which the duration is the total times the delay per unit. Sprite
 * frames passed in bare are wrapped as frames of one unit by the append helper. The init methods
 * add to the total without resetting it, so they expect an object whose total is still 0.
 */
#include "quellix/sprites/animation.h"

#include "foundation/object/create.h"
#include "quellix/sprites/texture_cache.h"

namespace quellix {

bool myCCAnimationFrame::initWithSpriteFrame(myCCSpriteFrame* spriteFrame, float delayUnits, CCDictionary* userInfo) {
    setSpriteFrame(spriteFrame);
    setDelayUnits(delayUnits);
    setUserInfo(userInfo);
    return true;
}

// Fills the object the zone supplies, or a new one when there is none. The sprite frame is copied,
// so changing the copy's frame leaves this one alone.
CCObject* myCCAnimationFrame::copyWithZone(CCZone* zone) {
    auto* copy =
        zone && zone->m_pCopyObject ? dynamic_cast<myCCAnimationFrame*>(zone->m_pCopyObject) : new myCCAnimationFrame;
    Ref<myCCSpriteFrame> frame;
    // The copy already carries a reference for its caller, so it is adopted here.
    if (m_pSpriteFrame) frame = Ref<myCCSpriteFrame>::adopt(static_cast<myCCSpriteFrame*>(m_pSpriteFrame->copy()));
    Ref<CCDictionary> info;
    if (m_pUserInfo) {
        // Only the dictionary is new. The values in it are the same objects as in the source.
        info = makeRef<CCDictionary>();
        for (const auto& [key, value] : *m_pUserInfo) info->setObject(value.get(), key);
    }
    copy->initWithSpriteFrame(frame.get(), m_fDelayUnits, info.get());
    return copy;
}

myCCAnimation* myCCAnimation::create() { return createObject<myCCAnimation>(); }

myCCAnimation* myCCAnimation::createWithSpriteFrames(CCArray* spriteFrames, float delay) {
    return createObjectWith<myCCAnimation>(&myCCAnimation::initWithSpriteFrames, spriteFrames, delay);
}

myCCAnimation* myCCAnimation::create(CCArray* animationFrames, float delayPerUnit, unsigned loops) {
    return createObjectWith<myCCAnimation>(&myCCAnimation::initWithAnimationFrames, animationFrames, delayPerUnit,
                                           loops);
}

bool myCCAnimation::initWithSpriteFrames(CCArray* spriteFrames, float delay) {
    m_uLoops = 1;
    m_fDelayPerUnit = delay;
    m_pFrames = makeRef<CCArray>();
    if (!spriteFrames) return true;
    for (const auto& object : *spriteFrames) {
        auto* frame = dynamic_cast<myCCSpriteFrame*>(object.get());
        // The first entry that is not a sprite frame ends the list; the frames before it stay.
        if (!frame) break;
        appendFrame(frame);
    }
    return true;
}

bool myCCAnimation::initWithAnimationFrames(CCArray* animationFrames, float delayPerUnit, unsigned loops) {
    m_uLoops = loops;
    m_fDelayPerUnit = delayPerUnit;
    m_pFrames = makeRef<CCArray>();
    if (!animationFrames) return true;
    for (const auto& object : *animationFrames) {
        auto* frame = dynamic_cast<myCCAnimationFrame*>(object.get());
        // Here an entry of another type is passed over and the rest are still read.
        if (!frame) continue;
        m_pFrames->addObject(frame);
        // Units of 1, 2 and 1 make a total of 4; at 0.1 seconds per unit the animation lasts 0.4
        // seconds.
        m_fTotalDelayUnits += frame->getDelayUnits();
    }
    return true;
}

void myCCAnimation::appendFrame(myCCSpriteFrame* frame) {
    auto animationFrame = makeRef<myCCAnimationFrame>();
    animationFrame->initWithSpriteFrame(frame, 1, nullptr);
    // An animation on which no init has run has no array yet.
    if (!m_pFrames) m_pFrames = makeRef<CCArray>();
    m_pFrames->addObject(animationFrame.get());
    m_fTotalDelayUnits += 1;
}

void myCCAnimation::addSpriteFrame(myCCSpriteFrame* frame) { appendFrame(frame); }

void myCCAnimation::addSpriteFrameWithFileName(const std::string& file) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(file);
    if (!texture) return;
    appendFrame(myCCSpriteFrame::createWithTexture(texture, CCRect(CCPoint(), texture->getContentSize())));
}

void myCCAnimation::addSpriteFrameWithTexture(CCTexture2D* texture, const CCRect& rect) {
    appendFrame(myCCSpriteFrame::createWithTexture(texture, rect));
}

myCCAnimationFrame* myCCAnimation::getAnimFrameByIndex(unsigned index) const {
    if (!m_pFrames) return nullptr;
    return dynamic_cast<myCCAnimationFrame*>(m_pFrames->objectAtIndex(index));
}

CCObject* myCCAnimation::copyWithZone(CCZone* zone) {
    auto* copy = zone && zone->m_pCopyObject ? dynamic_cast<myCCAnimation*>(zone->m_pCopyObject) : new myCCAnimation;
    // The init builds a separate array and sums the units afresh, so frames added to the copy
    // later do not show up in this animation.
    copy->initWithAnimationFrames(m_pFrames.get(), m_fDelayPerUnit, m_uLoops);
    copy->setRestoreOriginalFrame(m_bRestoreOriginalFrame);
    return copy;
}

}  // namespace quellix
