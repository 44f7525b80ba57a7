/*
 * Feeds sprite sheets to the shared sprite frame cache and checks which frames come out, under
 * which names, and when they leave again. Some tests build a sheet in memory with dictionaryOf and
 * sheetOf; others write an image and property lists to a temporary directory and load them by
 * path, which also brings in the property list reader, the texture cache and the animation cache.
 * The frame and texture caches, the content scale and the autorelease pool outlive a test, so the
 * fixture resets them after each one.
 */
#include "quellix/sprites/sprite_frame.h"

#include <gmock/gmock.h>

#include "foundation/object/autorelease_pool.h"
#include "quellix/base/director.h"
#include "quellix/sprites/animation_cache.h"
#include "quellix/sprites/property_list.h"
#include "quellix/sprites/sprite_frame_cache.h"
#include "quellix/sprites/texture_cache.h"
#include "sprite_textures.h"
#include "support/draw_fixture.h"
#include "support/log_capture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

/// A dictionary of texts, nested dictionaries and arrays of texts, as a sheet file reads.
struct Entry {
    std::string key;
    std::string text;
    // An empty list marks a plain text entry, so a key with an empty array cannot be written this
    // way.
    std::vector<std::string> list = {};
};

// An entry with a list becomes an array and its text is ignored; the others become single texts.
// Numbers and booleans go in as text too, such as "6" for a width, which is also the form in which
// the property list reader hands them over.
Ref<CCDictionary> dictionaryOf(std::initializer_list<Entry> entries) {
    auto dictionary = makeRef<CCDictionary>();
    for (const Entry& entry : entries) {
        if (entry.list.empty()) {
            dictionary->setObject(CCString::create(entry.text), entry.key);
        } else {
            // The local reference ends with this block, so the array lives on through the
            // dictionary's own hold on it.
            auto array = makeRef<CCArray>();
            for (const std::string& item : entry.list) array->addObject(CCString::create(item));
            dictionary->setObject(array.get(), entry.key);
        }
    }
    return dictionary;
}

// Lays out a sheet with one frame: the description sits under its name in "frames", and the format
// number, as text, in "metadata". The name given here is the one the cache is later asked for.
Ref<CCDictionary> sheetOf(int format, const std::string& name, Ref<CCDictionary> frame) {
    auto frames = makeRef<CCDictionary>();
    frames->setObject(frame.get(), name);
    auto sheet = makeRef<CCDictionary>();
    sheet->setObject(frames.get(), "frames");
    sheet->setObject(dictionaryOf({{"format", std::to_string(format)}}).get(), "metadata");
    return sheet;
}

class SpriteFrames : public testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the textures are let go while draw still
    // exists.
    void TearDown() override {
        myCCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCTextureCache::purgeSharedTextureCache();
        // PointsArePixelsOverTheContentScale sets 2; left like that, later tests would get pixel
        // rects twice the size they expect.
        myCCDirector::sharedDirector()->setContentScaleFactor(1);
        CCPoolManager::sharedPoolManager()->pop();
    }

    myCCSpriteFrameCache* cache() { return myCCSpriteFrameCache::sharedSpriteFrameCache(); }
    DrawFixture draw{8, 8};
};

// Gives the same frame name in each of the four layouts and compares the result in pixels. The
// content scale is 1 here, so the numbers in the sheet come out unchanged unless the format itself
// alters them.
TEST_F(SpriteFrames, EverySheetFormatGivesItsFrameInPixels) {
    struct Case {
        int format;
        Ref<CCDictionary> frame;
        CCRect rect;
        bool rotated;
        CCPoint offset;
        CCSize original;
    };
    // Each case has a trap. Format 0 gives a negative original width, -10, which must come out as
    // 10. Format 1 carries a "rotated" key that must be ignored, while format 2 obeys the same
    // key. Format 3 takes only the origin of textureRect, {5,6}, and its size from spriteSize,
    // {7,9}, so the 99s must not show up in the rect.
    const Case cases[] = {
        {0,
         dictionaryOf({{"x", "2"},
                       {"y", "4"},
                       {"width", "6"},
                       {"height", "8"},
                       {"offsetX", "1.5"},
                       {"offsetY", "-1"},
                       {"originalWidth", "-10"},
                       {"originalHeight", "12"}}),
         {2, 4, 6, 8},
         false,
         {1.5f, -1},
         {10, 12}},
        {1,
         dictionaryOf({{"frame", "{{1,2},{3,4}}"}, {"offset", "{1,1}"}, {"sourceSize", "{5,6}"}, {"rotated", "true"}}),
         {1, 2, 3, 4},
         false,
         {1, 1},
         {5, 6}},
        {2,
         dictionaryOf({{"frame", "{{1,2},{3,4}}"}, {"offset", "{0,-2}"}, {"sourceSize", "{5,6}"}, {"rotated", "true"}}),
         {1, 2, 3, 4},
         true,
         {0, -2},
         {5, 6}},
        {3,
         dictionaryOf({{"spriteSize", "{7,9}"},
                       {"spriteOffset", "{2,3}"},
                       {"spriteSourceSize", "{11,13}"},
                       {"textureRect", "{{5,6},{99,99}}"},
                       {"textureRotated", "true"}}),
         {5, 6, 7, 9},
         true,
         {2, 3},
         {11, 13}},
    };
    const Ref<CCTexture2D> texture = quartersTexture(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // A sheet does not replace a frame that is already there, so without this the later cases
        // would be checked against the "hero" of format 0.
        cache()->removeSpriteFrames();
        cache()->addSpriteFramesWithDictionary(sheetOf(c.format, "hero", c.frame), texture);
        myCCSpriteFrame* frame = cache()->spriteFrameByName("hero");
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->getRectInPixels().equals(c.rect));
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_TRUE(frame->getOffsetInPixels().equals(c.offset));
        EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(c.original));
        EXPECT_EQ(frame->getTexture(), texture.get());
    }
}

TEST_F(SpriteFrames, UnknownFormatsAndMissingOriginalSizesAreLogged) {
    LogCapture log;
    // Format 4 is just past the last known one, 3. The sheet is refused as a whole, so no frame
    // appears, and the condition that failed is logged.
    cache()->addSpriteFramesWithDictionary(sheetOf(4, "hero", dictionaryOf({{"x", "1"}})), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("hero"), nullptr);
    EXPECT_THAT(log.take(), testing::HasSubstr("format >=0 && format <= 3"));
    // A missing original size is milder than an unknown format: it is logged, but the frame is
    // still added.
    cache()->addSpriteFramesWithDictionary(sheetOf(0, "hero", dictionaryOf({{"width", "3"}})), nullptr);
    EXPECT_NE(cache()->spriteFrameByName("hero"), nullptr);
    EXPECT_THAT(log.take(), testing::HasSubstr("originalWidth/Height not found"));
}

TEST_F(SpriteFrames, NamesComeBeforeAliasesAndRemovingAFrameAllowsSheetsAgain) {
    // The last entry has an empty text and a list, so dictionaryOf stores it as an array with the
    // two aliases.
    auto frame = dictionaryOf({{"spriteSize", "{1,1}"},
                               {"spriteOffset", "{0,0}"},
                               {"spriteSourceSize", "{1,1}"},
                               {"textureRect", "{{0,0},{1,1}}"},
                               {"aliases", "", {"walk", "idle"}}});
    cache()->addSpriteFramesWithDictionary(sheetOf(3, "hero", frame), nullptr);
    myCCSpriteFrame* hero = cache()->spriteFrameByName("hero");
    // The alias leads to the very same frame object, not to a copy.
    EXPECT_EQ(cache()->spriteFrameByName("walk"), hero);

    // A frame named like an alias wins over it; a sheet already present keeps its frame.
    Ref<myCCSpriteFrame> idle = myCCSpriteFrame::createWithTexture(nullptr, CCRect(0, 0, 2, 2));
    cache()->addSpriteFrame(idle, "idle");
    EXPECT_EQ(cache()->spriteFrameByName("idle"), idle.get());
    cache()->addSpriteFramesWithDictionary(sheetOf(3, "hero", frame), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("hero"), hero);

    // The mark is set by hand, so no file has to exist for the check below.
    cache()->markSheetLoaded("hero.plist");
    // Removing by an alias takes away the frame behind it, "hero". It also clears the loaded
    // marks; otherwise a sheet would count as present although one of its frames is gone. The
    // frame added as "idle" stays, as it is a frame of its own.
    cache()->removeSpriteFrameByName("walk");
    EXPECT_EQ(cache()->spriteFrameByName("hero"), nullptr);
    EXPECT_FALSE(cache()->isSheetLoaded("hero.plist"));
    EXPECT_EQ(cache()->spriteFrameByName("idle"), idle.get());
}

TEST_F(SpriteFrames, UnusedFramesAndFramesOfATextureAreRemoved) {
    const Ref<CCTexture2D> texture = quartersTexture(2, 2);
    // This reference is what makes "held" count as used in removeUnusedSpriteFrames; "loose" gets
    // no such holder.
    Ref<myCCSpriteFrame> held = myCCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 1, 1));
    cache()->addSpriteFrame(held, "held");
    cache()->addSpriteFrame(myCCSpriteFrame::createWithTexture(nullptr, CCRect(0, 0, 1, 1)), "loose");
    // create() leaves its objects in the autorelease pool, and the pool's reference would make
    // "loose" look used. After the pop the cache is its last holder.
    CCPoolManager::sharedPoolManager()->pop();
    cache()->markSheetLoaded("sheet.plist");
    cache()->removeUnusedSpriteFrames();
    EXPECT_EQ(cache()->spriteFrameByName("loose"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("held"), held.get());
    EXPECT_FALSE(cache()->isSheetLoaded("sheet.plist"));
    // Removal by texture does not ask whether a frame is in use: "held" goes although the test
    // still refers to it, and the cache ends up empty.
    cache()->removeSpriteFramesFromTexture(texture);
    EXPECT_EQ(cache()->count(), 0u);
}

TEST_F(SpriteFrames, PointsArePixelsOverTheContentScale) {
    // With a factor of 2, points are half the pixels: a rect of 10 points is 20 pixels wide, and
    // an offset of (4, -6) pixels reads as (2, -3) points.
    myCCDirector::sharedDirector()->setContentScaleFactor(2);
    auto frame = makeRef<myCCSpriteFrame>();
    frame->initWithTexture(nullptr, CCRect(0, 0, 10, 10));
    EXPECT_TRUE(frame->getRectInPixels().equals(CCRect(0, 0, 20, 20)));
    EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(CCSize(20, 20)));
    frame->setOffsetInPixels(CCPoint(4, -6));
    EXPECT_TRUE(frame->getOffset().equals(CCPoint(2, -3)));
    frame->setInnerRect(CCRect(1, 1, 2, 2));
    EXPECT_TRUE(frame->getInnerRectInPixels().equals(CCRect(2, 2, 4, 4)));

    frame->setMirror(true);
    frame->setResScale(2);
    // copy() hands over a reference the caller owns, so it is adopted; taking another one would
    // leak the copy.
    auto copy = Ref<myCCSpriteFrame>::adopt(static_cast<myCCSpriteFrame*>(frame->copy()));
    EXPECT_TRUE(copy->isMirror());
    EXPECT_EQ(copy->getResScale(), 2);
    EXPECT_TRUE(copy->getRectInPixels().equals(frame->getRectInPixels()));
    EXPECT_TRUE(copy->getOffsetInPixels().equals(frame->getOffsetInPixels()));
    // The inner rect is the one value set above that a copy does not carry over.
    EXPECT_TRUE(copy->getInnerRect().equals(CCRectZero));

    // Initialising again clears the mirror but keeps the resource scale.
    frame->initWithTexture(nullptr, CCRect(0, 0, 1, 1));
    EXPECT_FALSE(frame->isMirror());
    EXPECT_EQ(frame->getResScale(), 2);
}

// A frame created from a path asks the texture cache when its texture is wanted, so it survives
// the cache being emptied.
TEST_F(SpriteFrames, AFrameOfAFileLoadsItsTextureEachTimeItHasNone) {
    ASSERT_TRUE(draw.gl);
    TempDirectory files;
    auto image = makeRef<CCImage>();
    // Four pixels of four bytes each, 2 x 2 x 4 = 16: red and green in the first row, blue and
    // white in the second.
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(image->myinitWithImageData(pixels, 16, kImageFormatRawData, 2, 2));
    const std::string path = files / "frame.png";
    ASSERT_TRUE(image->saveToFile(path.c_str(), false));

    Ref<myCCSpriteFrame> frame = myCCSpriteFrame::create(path, CCRect(0, 0, 2, 2));
    CCTexture2D* first = frame->getTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPixelsWide(), 2u);
    EXPECT_EQ(frame->getTexture(), first);
    // The first texture may be destroyed here, so its pointer is not used again; the second is
    // compared with what the cache now holds under the path.
    CCTextureCache::sharedTextureCache()->removeAllTextures();
    CCTexture2D* second = frame->getTexture();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey(path), second);

    LogCapture log;
    // Creating a frame for a missing file still gives a frame. The failure shows when the texture
    // is asked for: null is returned and the log names the file.
    EXPECT_EQ(myCCSpriteFrame::create(files / "missing.png", CCRect(0, 0, 1, 1))->getTexture(), nullptr);
    EXPECT_THAT(log.take(), testing::HasSubstr("missing.png"));
}

// Needs neither the caches nor a GL context, so it stands outside the fixture.
TEST(PropertyList, ReadsNestedValuesAndRefusesWhatIsNoList) {
    // Numbers and booleans are kept as texts, which is why the checks below cast the array's items
    // to CCString and convert them there. Their order in the array is that of the file: 3, 1.5,
    // true.
    const Ref<CCDictionary> list = readPropertyList(asBytes(R"(<?xml version="1.0" encoding="UTF-8"?>
        <plist version="1.0"><dict>
          <key>name</key><string>hero</string>
          <key>sizes</key><array><integer>3</integer><real>1.5</real><true/></array>
          <key>inner</key><dict><key>flag</key><false/></dict>
        </dict></plist>)"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->valueForKey("name")->text(), "hero");
    auto* sizes = dynamic_cast<CCArray*>(list->objectForKey("sizes"));
    ASSERT_NE(sizes, nullptr);
    ASSERT_EQ(sizes->count(), 3u);
    EXPECT_EQ(static_cast<CCString*>(sizes->objectAtIndex(1))->floatValue(), 1.5f);
    EXPECT_TRUE(static_cast<CCString*>(sizes->objectAtIndex(2))->boolValue());
    EXPECT_FALSE(static_cast<CCDictionary*>(list->objectForKey("inner"))->valueForKey("flag")->boolValue());

    // One case for each kind of refusal: empty input, input cut off in the middle of a tag, no
    // plist element around the dictionary, a key without a value, an unknown element as a value,
    // and an array at the top. The result is null, not a list of what could be read so far.
    for (const char* bad : {"", "<plist><dict><key>a</key><string>b</str",
                            "<dict><key>a</key><string>b</string></dict>", "<plist><dict><key>a</key></dict></plist>",
                            "<plist><dict><key>a</key><frame/></dict></plist>", "<plist><array/></plist>"}) {
        EXPECT_EQ(readPropertyList(asBytes(bad)), nullptr) << bad;
    }
}

TEST_F(SpriteFrames, SheetAndAnimationFilesLoadWithTheirTextures) {
    ASSERT_TRUE(draw.gl);
    TempDirectory files;
    auto image = makeRef<CCImage>();
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(image->myinitWithImageData(pixels, 16, kImageFormatRawData, 2, 2));
    ASSERT_TRUE(image->saveToFile((files / "hero.png").c_str(), false));
    // The right column of the 2 x 2 image: x 1, width 1, height 2.
    const std::string frame = R"(<key>x</key><integer>1</integer><key>y</key><integer>0</integer>
        <key>width</key><integer>1</integer><key>height</key><integer>2</integer>
        <key>originalWidth</key><integer>2</integer><key>originalHeight</key><integer>2</integer>)";
    // The sheet has no metadata, so its frame is read with the keys of format 0, and it names no
    // texture: the image is found by the sheet's own path with the ending .png, as the check of
    // the texture name shows.
    files.write("hero.plist",
                "<plist><dict><key>frames</key><dict><key>stand</key><dict>" + frame + "</dict></dict></dict></plist>");
    const std::string sheet = files / "hero.plist";

    cache()->addSpriteFramesWithFile(sheet);
    myCCSpriteFrame* stand = cache()->spriteFrameByName("stand");
    ASSERT_NE(stand, nullptr);
    EXPECT_TRUE(stand->getRectInPixels().equals(CCRect(1, 0, 1, 2)));
    ASSERT_NE(stand->getTexture(), nullptr);
    EXPECT_EQ(stand->getTexture()->GetTextureName(), files / "hero.png");
    EXPECT_TRUE(cache()->isSheetLoaded(sheet));

    // Removed from the file, its frames go and the sheet may load again.
    cache()->removeSpriteFramesFromFile(sheet);
    EXPECT_EQ(cache()->spriteFrameByName("stand"), nullptr);
    EXPECT_FALSE(cache()->isSheetLoaded(sheet));

    // "stand" was removed just above, so it can be in the cache again only if loading the
    // animations also loads the sheet listed under "spritesheets".
    files.write("walk.plist",
                "<plist><dict><key>properties</key><dict><key>format</key><integer>2</integer>"
                "<key>spritesheets</key><array><string>" +
                    sheet +
                    "</string></array></dict>"
                    "<key>animations</key><dict><key>walk</key><dict><key>delayPerUnit</key><real>0.5</real>"
                    "<key>loops</key><integer>3</integer><key>frames</key><array><dict>"
                    "<key>spriteframe</key><string>stand</string><key>delayUnits</key><real>2</real>"
                    "</dict></array></dict></dict></dict></plist>");
    myCCAnimationCache::sharedAnimationCache()->addAnimationsWithFile(files / "walk.plist");
    myCCAnimation* walk = myCCAnimationCache::sharedAnimationCache()->animationByName("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getLoops(), 3u);
    // One frame of 2 delay units at 0.5 seconds each makes 1 second; the 3 loops are not counted
    // in.
    EXPECT_EQ(walk->getDuration(), 1.0f);
    EXPECT_EQ(walk->getAnimFrameByIndex(0)->getSpriteFrame(), cache()->spriteFrameByName("stand"));

    LogCapture log;
    myCCAnimationCache::sharedAnimationCache()->addAnimationsWithFile(files / "missing.plist");
    cache()->addSpriteFramesWithFile(files / "missing.plist");
    EXPECT_THAT(log.take(), testing::HasSubstr("File could not be found"));
    // The fixture does not clear the animation cache, so "walk" would otherwise stay for later
    // tests.
    myCCAnimationCache::purgeSharedAnimationCache();
}

}  // namespace
}  // namespace quellix
