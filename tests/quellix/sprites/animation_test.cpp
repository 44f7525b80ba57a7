/*
 * Covers animations built directly from sprite frames and animations read from dictionaries in the
 * two supported layouts. The fixture fills the shared sprite frame cache with the frames "a", "b"
 * and "c"; the tests then build animations from those names, or hand nested dictionaries to the
 * animation cache and look the results up by name. Both caches are shared singletons, so they are
 * purged after each test to keep names from leaking into the next.
 */
#include "quellix/sprites/animation.h"

#include <gmock/gmock.h>

#include "foundation/object/autorelease_pool.h"
#include "quellix/sprites/animation_cache.h"
#include "quellix/sprites/sprite_frame_cache.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

class Animations : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a", "b", "c"}) {
            // The frames need no texture, since the tests look at names, rectangles and timing and
            // draw nothing.
            frames->addSpriteFrame(myCCSpriteFrame::createWithTexture(nullptr, CCRect(0, 0, 1, 1)), name);
        }
    }
    void TearDown() override {
        myCCAnimationCache::purgeSharedAnimationCache();
        myCCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCPoolManager::sharedPoolManager()->pop();
    }

    Ref<CCArray> spriteFrames(std::initializer_list<const char*> names) {
        auto array = makeRef<CCArray>();
        for (const char* name : names) array->addObject(frames->spriteFrameByName(name));
        return array;
    }
    // Values go in as text, numbers and booleans included, so the cache has to convert them when
    // it reads an entry.
    static Ref<CCDictionary> textDictionary(std::initializer_list<std::pair<const char*, const char*>> entries) {
        auto dictionary = makeRef<CCDictionary>();
        for (const auto& [key, value] : entries) dictionary->setObject(CCString::create(value), key);
        return dictionary;
    }
    static Ref<CCArray> texts(std::initializer_list<const char*> items) {
        auto array = makeRef<CCArray>();
        for (const char* item : items) array->addObject(CCString::create(item));
        return array;
    }

    // Fetched anew for each test, because TearDown purges both caches and pointers from an earlier
    // test would be stale.
    myCCSpriteFrameCache* frames = myCCSpriteFrameCache::sharedSpriteFrameCache();
    myCCAnimationCache* cache = myCCAnimationCache::sharedAnimationCache();
};

TEST_F(Animations, SpriteFramesTakeOneDelayUnitEach) {
    // Three frames of one unit each at 0.1 s a unit give 3 units and 0.3 s.
    Ref<myCCAnimation> animation = myCCAnimation::createWithSpriteFrames(spriteFrames({"a", "b", "c"}), 0.1f);
    EXPECT_EQ(animation->getTotalDelayUnits(), 3);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);
    EXPECT_EQ(animation->getLoops(), 1u);
    EXPECT_EQ(animation->getLoopType(), kFrameLoop);
    EXPECT_EQ(animation->getAnimFrameByIndex(2)->getSpriteFrame(), frames->spriteFrameByName("c"));
    EXPECT_EQ(animation->getAnimFrameByIndex(3), nullptr);

    // A copy shares the animation frames and starts over with loop type 0.
    animation->setLoopType(kFrameHold);
    animation->setRestoreOriginalFrame(true);
    // copy() returns an object that the caller owns; adopt takes over that reference without
    // adding another, so the copy dies with its Ref.
    auto copy = Ref<myCCAnimation>::adopt(static_cast<myCCAnimation*>(animation->copy()));
    EXPECT_EQ(copy->getLoopType(), kFrameLoop);
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    // The same pointer, not just an equal frame: changing a frame through one animation would show
    // in the other.
    EXPECT_EQ(copy->getAnimFrameByIndex(0), animation->getAnimFrameByIndex(0));
    EXPECT_EQ(copy->getTotalDelayUnits(), 3);

    // A copied frame has a frame of its own with the same rectangle.
    auto frameCopy =
        Ref<myCCAnimationFrame>::adopt(static_cast<myCCAnimationFrame*>(animation->getAnimFrameByIndex(0)->copy()));
    EXPECT_NE(frameCopy->getSpriteFrame(), frames->spriteFrameByName("a"));
    EXPECT_TRUE(frameCopy->getSpriteFrame()->getRect().equals(CCRect(0, 0, 1, 1)));
    EXPECT_EQ(frameCopy->getDelayUnits(), 1);
}

TEST_F(Animations, DictionariesOfBothVersions) {
    // Version 1: names of frames and a delay; names that are not frames are skipped.
    auto walk = makeRef<CCDictionary>();
    // Of the three names, "nothing" is in no cache and drops out, which leaves 2 units. "lost" has
    // no other name, ends up without frames and is not added at all.
    walk->setObject(texts({"a", "nothing", "b"}), "frames");
    walk->setObject(CCString::create("0.5"), "delay");
    auto lost = makeRef<CCDictionary>();
    lost->setObject(texts({"nothing"}), "frames");
    auto version1 = makeRef<CCDictionary>();
    version1->setObject(walk, "walk");
    version1->setObject(lost, "lost");
    auto file1 = makeRef<CCDictionary>();
    file1->setObject(version1, "animations");
    // The file has no "properties" entry, and without a format it is read as version 1.
    cache->addAnimationsWithDictionary(file1);
    ASSERT_NE(cache->animationByName("walk"), nullptr);
    EXPECT_EQ(cache->animationByName("walk")->getTotalDelayUnits(), 2);
    EXPECT_EQ(cache->animationByName("walk")->getDelayPerUnit(), 0.5f);
    EXPECT_EQ(cache->animationByName("lost"), nullptr);

    // Version 2: frames with their own delay units and user data; loops as given, 0 when missing.
    auto frameEntry = textDictionary({{"spriteframe", "c"}, {"delayUnits", "2.5"}});
    frameEntry->setObject(textDictionary({{"sound", "step"}}), "notification");
    auto list = makeRef<CCArray>();
    list->addObject(frameEntry);
    // This entry names an unknown frame and is skipped, so the total stays at the first entry's
    // 2.5 units and index 1 gives null.
    list->addObject(textDictionary({{"spriteframe", "nothing"}}));
    auto run = textDictionary({{"delayPerUnit", "0.2"}, {"restoreOriginalFrame", "true"}});
    run->setObject(list, "frames");
    auto version2 = makeRef<CCDictionary>();
    version2->setObject(run, "run");
    auto file2 = makeRef<CCDictionary>();
    file2->setObject(version2, "animations");
    file2->setObject(textDictionary({{"format", "2"}}), "properties");
    cache->addAnimationsWithDictionary(file2);
    myCCAnimation* animation = cache->animationByName("run");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getLoops(), 0u);
    EXPECT_TRUE(animation->getRestoreOriginalFrame());
    EXPECT_EQ(animation->getTotalDelayUnits(), 2.5f);
    EXPECT_EQ(animation->getAnimFrameByIndex(0)->getUserInfo()->valueForKey("sound")->text(), "step");
    EXPECT_EQ(animation->getAnimFrameByIndex(1), nullptr);

    LogCapture log;
    file2->setObject(textDictionary({{"format", "3"}}), "properties");
    // The earlier "run" has to go first; otherwise the lookup below would find it and could not
    // show that format 3 added nothing.
    cache->removeAnimationByName("run");
    cache->addAnimationsWithDictionary(file2);
    EXPECT_EQ(cache->animationByName("run"), nullptr);
    EXPECT_THAT(log.take(), testing::HasSubstr("Invalid animation format"));
}

}  // namespace
}  // namespace quellix
