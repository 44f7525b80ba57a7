/*
 * Loads animation property lists and registers the animations by name. A file is read into a
 * dictionary, the sprite sheets it names go into the shared sprite frame cache, and then one of
 * two parsers, chosen by the format number, turns the entries into animations. The parsers look up
 * sprite frames by name in that cache, so the sheets have to come first. Both end in the same add
 * call, where a later animation takes the place of an earlier one with its name.
 */
#include "quellix/sprites/animation_cache.h"

#include "foundation/log/log.h"
#include "foundation/object/shared_instance.h"
#include "quellix/platform/file_utils.h"
#include "quellix/sprites/property_list.h"
#include "quellix/sprites/sprite_frame_cache.h"

namespace quellix {
namespace {

SharedInstance<myCCAnimationCache> s_pSharedAnimationCache;

// Null for a missing key as well as for a value of another type, so callers need a single test.
CCDictionary* dictionaryAt(const CCDictionary& dictionary, std::string_view key) {
    return dynamic_cast<CCDictionary*>(dictionary.objectForKey(key));
}

CCArray* arrayAt(const CCDictionary& dictionary, std::string_view key) {
    return dynamic_cast<CCArray*>(dictionary.objectForKey(key));
}

}  // namespace

myCCAnimationCache* myCCAnimationCache::sharedAnimationCache() { return s_pSharedAnimationCache.get(); }

void myCCAnimationCache::purgeSharedAnimationCache() { s_pSharedAnimationCache.purge(); }

void myCCAnimationCache::addAnimation(myCCAnimation* animation, const std::string& name) {
    m_pAnimations->setObject(animation, name);
}

void myCCAnimationCache::removeAnimationByName(std::string_view name) {
    if (!name.empty()) m_pAnimations->removeObjectForKey(std::string(name));
}

myCCAnimation* myCCAnimationCache::animationByName(std::string_view name) const {
    return dynamic_cast<myCCAnimation*>(m_pAnimations->objectForKey(name));
}

void myCCAnimationCache::addAnimationsWithFile(const std::string& plist) {
    if (!checkThat(!plist.empty(), "plist", "Invalid texture file name")) return;
    // The reference keeps the parsed tree alive until the animations are built from it.
    const Ref<CCDictionary> dictionary =
        readPropertyListFile(CCFileUtils::sharedFileUtils()->fullPathForFilename(plist));
    if (!checkThat(dictionary, "dict", "CCAnimationCache: File could not be found")) return;
    addAnimationsWithDictionary(dictionary);
}

void myCCAnimationCache::addAnimationsWithDictionary(CCDictionary* dictionary) {
    CCDictionary* animations = dictionary ? dictionaryAt(*dictionary, "animations") : nullptr;
    if (!animations) return;
    // The default holds when there is no "properties" dictionary. When there is one, its "format"
    // value decides.
    int version = 1;
    if (CCDictionary* properties = dictionaryAt(*dictionary, "properties")) {
        version = properties->valueForKey("format")->intValue();
        if (auto* sheets = dynamic_cast<CCArray*>(properties->objectForKey("spritesheets"))) {
            for (const auto& sheet : *sheets) {
                if (auto* name = dynamic_cast<CCString*>(sheet.get())) {
                    // Without its sheet in the cache, a frame name would not be found below and
                    // the frame would be dropped.
                    myCCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(name->text());
                }
            }
        }
    }
    if (version == 1) {
        parseVersion1(*animations);
    } else if (version == 2) {
        parseVersion2(*animations);
    } else {
        // Another format number adds no animations, though the sheets loaded above stay in the
        // frame cache.
        logFailedAssertion("false", "Invalid animation format");
    }
}

// Format 1 lists plain frame names with one "delay" per animation; each frame lasts one unit and
// the animation has a loop count of 1. With three names, one of them unknown, and a delay of 0.2,
// the result has two frames and lasts 0.4 seconds.
void myCCAnimationCache::parseVersion1(CCDictionary& animations) {
    myCCSpriteFrameCache* frames = myCCSpriteFrameCache::sharedSpriteFrameCache();
    for (const auto& [name, value] : animations) {
        auto* entry = dynamic_cast<CCDictionary*>(value.get());
        CCArray* frameNames = entry ? arrayAt(*entry, "frames") : nullptr;
        if (!frameNames) continue;
        auto animationFrames = makeRef<CCArray>();
        for (const auto& frameName : *frameNames) {
            auto* text = dynamic_cast<CCString*>(frameName.get());
            myCCSpriteFrame* frame = text ? frames->spriteFrameByName(text->text()) : nullptr;
            if (!frame) continue;
            auto animationFrame = makeRef<myCCAnimationFrame>();
            animationFrame->initWithSpriteFrame(frame, 1, nullptr);
            animationFrames->addObject(animationFrame.get());
        }
        // When none of its frames is found, nothing is registered and an earlier animation of that
        // name remains.
        if (animationFrames->count() == 0) continue;
        addAnimation(myCCAnimation::create(animationFrames, entry->valueForKey("delay")->floatValue(), 1), name);
    }
}

// Format 2 gives each frame its own length. Frames of 2 and 1 delay units at 0.1 seconds per unit
// last 0.2 and 0.1 seconds, 0.3 together. Unlike format 1, an entry without usable frames is still
// registered, as an empty animation.
void myCCAnimationCache::parseVersion2(CCDictionary& animations) {
    myCCSpriteFrameCache* frames = myCCSpriteFrameCache::sharedSpriteFrameCache();
    for (const auto& [name, value] : animations) {
        auto* entry = dynamic_cast<CCDictionary*>(value.get());
        if (!entry) continue;
        auto animationFrames = makeRef<CCArray>();
        if (CCArray* list = arrayAt(*entry, "frames")) {
            for (const auto& item : *list) {
                auto* frameEntry = dynamic_cast<CCDictionary*>(item.get());
                if (!frameEntry) continue;
                myCCSpriteFrame* frame = frames->spriteFrameByName(frameEntry->valueForKey("spriteframe")->text());
                if (!frame) continue;
                auto animationFrame = makeRef<myCCAnimationFrame>();
                // The "notification" dictionary becomes the frame's user info, or null when the
                // entry has none.
                animationFrame->initWithSpriteFrame(frame, frameEntry->valueForKey("delayUnits")->floatValue(),
                                                    dictionaryAt(*frameEntry, "notification"));
                animationFrames->addObject(animationFrame.get());
            }
        }
        auto animation = makeRef<myCCAnimation>();
        // The loop count passes through a signed integer, so -1 in the file becomes the largest
        // unsigned value.
        animation->initWithAnimationFrames(animationFrames, entry->valueForKey("delayPerUnit")->floatValue(),
                                           static_cast<unsigned>(entry->valueForKey("loops")->intValue()));
        animation->setRestoreOriginalFrame(entry->valueForKey("restoreOriginalFrame")->boolValue());
        addAnimation(animation, name);
    }
}

}  // namespace quellix
