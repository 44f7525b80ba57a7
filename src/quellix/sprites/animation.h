#pragma once

#include <cstdint>

#include "foundation/memory/pooled.h"
#include "foundation/object/containers.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/sprites/sprite_frame.h"

namespace quellix {

/// How the game's animation action treats the end of the frames.
enum FrameLoopType : int32_t {
    kFrameLoop = 0,      // the frame index wraps around
    kFramePlayOnce = 1,  // the action ends after the last frame
    kFrameHold = 2,      // the last frame stays shown
};

/// One frame of an animation: a sprite frame shown for a number of delay units, with optional user data.
class myCCAnimationFrame : public CCObject {
    QX_POOLED_AS(myCCAnimationFrame, CCAnimationFrame)
public:
    bool initWithSpriteFrame(myCCSpriteFrame* spriteFrame, float delayUnits, CCDictionary* userInfo);
    /// A new frame with a copy of the sprite frame and of the user info; the caller owns it.
    CCObject* copyWithZone(CCZone* zone) override;

    virtual myCCSpriteFrame* getSpriteFrame() { return m_pSpriteFrame.get(); }
    virtual void setSpriteFrame(myCCSpriteFrame* frame) { m_pSpriteFrame = frame; }
    virtual float getDelayUnits() { return m_fDelayUnits; }
    virtual void setDelayUnits(float units) { m_fDelayUnits = units; }
    virtual CCDictionary* getUserInfo() { return m_pUserInfo.get(); }
    virtual void setUserInfo(CCDictionary* info) { m_pUserInfo = info; }

private:
    Ref<myCCSpriteFrame> m_pSpriteFrame;
    float m_fDelayUnits = 0;
    Ref<CCDictionary> m_pUserInfo;
};

/// An ordered list of animation frames played at a delay per unit, with a loop count and a loop type.
class myCCAnimation : public CCObject {
    QX_POOLED_AS(myCCAnimation, CCAnimation)
public:
    static myCCAnimation* create();
    static myCCAnimation* animation() { return create(); }
    /// Frames of one delay unit each.
    static myCCAnimation* createWithSpriteFrames(CCArray* spriteFrames, float delay = 0);
    static myCCAnimation* create(CCArray* animationFrames, float delayPerUnit, unsigned loops);
    static myCCAnimation* animationWithSpriteFrames(CCArray* spriteFrames, float delay = 0) {
        return createWithSpriteFrames(spriteFrames, delay);
    }
    static myCCAnimation* animationWithAnimationFrames(CCArray* animationFrames, float delayPerUnit, unsigned loops) {
        return create(animationFrames, delayPerUnit, loops);
    }

    bool init() { return initWithSpriteFrames(nullptr, 0); }
    bool initWithSpriteFrames(CCArray* spriteFrames, float delay);
    /// Shares the animation frames; their delay units add to the total.
    bool initWithAnimationFrames(CCArray* animationFrames, float delayPerUnit, unsigned loops);

    void addSpriteFrame(myCCSpriteFrame* frame);
    /// A frame of the whole texture, loaded through the texture cache.
    void addSpriteFrameWithFileName(const std::string& file);
    /// The rectangle in points.
    void addSpriteFrameWithTexture(CCTexture2D* texture, const CCRect& rect);
    /// Null past the last frame.
    myCCAnimationFrame* getAnimFrameByIndex(unsigned index) const;

    /// A new animation sharing the frames, with loop type 0; the caller owns it.
    CCObject* copyWithZone(CCZone* zone) override;

    virtual float getTotalDelayUnits() { return m_fTotalDelayUnits; }
    virtual float getDelayPerUnit() { return m_fDelayPerUnit; }
    virtual void setDelayPerUnit(float delay) { m_fDelayPerUnit = delay; }
    virtual float getDuration() { return m_fTotalDelayUnits * m_fDelayPerUnit; }
    virtual CCArray* getFrames() { return m_pFrames.get(); }
    virtual void setFrames(CCArray* frames) { m_pFrames = frames; }
    virtual bool getRestoreOriginalFrame() { return m_bRestoreOriginalFrame; }
    virtual void setRestoreOriginalFrame(bool restore) { m_bRestoreOriginalFrame = restore; }
    virtual unsigned getLoops() { return m_uLoops; }
    virtual void setLoops(unsigned loops) { m_uLoops = loops; }
    virtual FrameLoopType getLoopType() { return m_eLoopType; }
    virtual void setLoopType(FrameLoopType type) { m_eLoopType = type; }

private:
    void appendFrame(myCCSpriteFrame* frame);

    float m_fTotalDelayUnits = 0;
    float m_fDelayPerUnit = 0;
    Ref<CCArray> m_pFrames;
    bool m_bRestoreOriginalFrame = false;
    unsigned m_uLoops = 0;
    FrameLoopType m_eLoopType = kFrameLoop;
};

}  // namespace quellix
