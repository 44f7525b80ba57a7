/*
 * Drives the UI sprite, the UI batch node and the image-set frame loader through asynchronous
 * loading, and checks what their clients are told, in which order, and when the client objects are
 * freed. Callbacks write short entries into one trace owned by the fixture, so an expected
 * sequence is compared as a list of strings. A test stores its files, creates the object and runs
 * frames until the load is done; decoding waits for decoder->Start(). The autorelease pool can
 * still hold what a test has let go, so some tests pop it before they look for "freed".
 */
#include "csprite_scene.h"
#include "foundation/io/whole_file.h"
#include "quellix/sprites/csprite/sprite_batch_node_ui.h"
#include "quellix/sprites/csprite/sprite_frame_loader.h"
#include "quellix/sprites/csprite/sprite_ui.h"
#include "quellix/sprites/texture_atlas.h"
#include "support/deflated_text.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using Trace = std::vector<std::string>;

// Records its load and its release in the trace. Free() deletes the object, so instances must come
// from new and belong to whatever they are registered with; the trace must outlive them.
class Noting final : public UIResLoadCallback {
public:
    Noting(Trace& trace, std::string name) : m_trace(trace), m_name(std::move(name)) {}
    void onSourceLoaded() override { m_trace.push_back(m_name); }
    void Free() override {
        m_trace.push_back(m_name + " freed");
        delete this;
    }

private:
    Trace& m_trace;
    std::string m_name;
};

/// The service hands XML files out inflated: they are stored deflated.
void writeXml(const std::string& file, std::string_view text) {
    // A failed write marks the test as failed but returns only from this helper, so the calling
    // test runs on.
    ASSERT_TRUE(replaceFile(file, asBytes(deflated(text))));
}

// The load hook is a plain function pointer and can capture nothing, so it reaches the running
// test's trace through this pointer. It is set only while a fixture exists.
Trace* g_hookTrace = nullptr;
void noteHook(myCCSpriteUI* sprite) { g_hookTrace->push_back("hook " + sprite->getImageName()); }

class UIResources : public CspriteScene {
protected:
    UIResources() { g_hookTrace = &trace; }
    ~UIResources() override { g_hookTrace = nullptr; }

    Trace trace;
};

TEST_F(UIResources, ASpriteUIRunsItsCallbacksInOrderOnceItsImageArrives) {
    decoder->Start();
    ASSERT_TRUE(draw.gl);
    write("ui_hd.csprite");
    Ref<myCCSpriteUI> sprite = myCCSpriteUI::createWithResCSpriteLoader("/res/ui_hd.csprite", "stand", noteHook);
    ASSERT_TRUE(sprite);
    for (const char* name : {"a", "b", "c"}) sprite->registerUserCallback(new Noting(trace, name));
    EXPECT_TRUE(trace.empty());
    ASSERT_TRUE(framesUntil([&] { return sprite->isUISourceLoaded(); }));
    // Each callback is told and freed before the next one is told, and the hook runs after the
    // last of them.
    EXPECT_THAT(trace, ElementsAre("a", "a freed", "b", "b freed", "c", "c freed", "hook stand"));

    trace.clear();
    // On a loaded node the callback runs and is freed inside the call, without another frame, and
    // the hook does not run again.
    sprite->registerUserCallback(new Noting(trace, "late"));
    EXPECT_THAT(trace, ElementsAre("late", "late freed"));
    EXPECT_GT(channel(row(sprite)[3], 16), 240u) << "the green image";
}

TEST_F(UIResources, ASpriteUICopiedBeforeItsImageArrivedLoadsItAgain) {
    decoder->Start();
    ASSERT_TRUE(draw.gl);
    write("ui_hd.csprite");
    Ref<myCCSpriteUI> sprite = myCCSpriteUI::createWithResCSpriteLoader("/res/ui_hd.csprite", "stand");
    // Cloned before the first frame, so the copy has no texture to take over and must finish a
    // load of its own.
    Ref<myCCSpriteUI> copy = static_cast<myCCSpriteUI*>(sprite->clone(nullptr));
    sprite->registerUserCallback(new Noting(trace, "sprite"));
    copy->registerUserCallback(new Noting(trace, "copy"));
    ASSERT_TRUE(framesUntil([&] { return sprite->isUISourceLoaded() && copy->isUISourceLoaded(); }));
    // Either node may finish first; what counts is that each callback is told once and freed once.
    EXPECT_THAT(trace, testing::UnorderedElementsAre("sprite", "sprite freed", "copy", "copy freed"));
    EXPECT_EQ(copy->getResName(), "/res/ui_hd.csprite");
    EXPECT_EQ(copy->getImageName(), "stand");
    EXPECT_EQ(copy->getTexture(), sprite->getTexture());
    EXPECT_EQ(copy->getTextureRect().size.width, 8);
}

TEST_F(UIResources, MissingAnimationsAndShortPathsLeaveTheNodeWaiting) {
    decoder->Start();
    // "empty" has no frames and "one" has a single frame with default values, so only "one" can be
    // shown.
    write("ui_hd.csprite", R"({"images": [{}], "animations": [{"name": "empty"}, {"name": "one", "frames": [{}]}]})");
    LogCapture log;
    struct Case {
        const char* path;
        const char* animation;
        // Null where the test looks for no particular message.
        const char* logged;
    };
    const Case cases[] = {
        {"/res/ui_hd.csprite", "nobody", "!! no Animation found with name: nobody"},
        // An animation without frames is as good as none.
        {"/res/ui_hd.csprite", "empty", "!! no Animation found with name: empty"},
        {"/res/missing.csprite", "one", nullptr},
        {"/", "one", nullptr},
    };
    std::vector<Ref<myCCSpriteUI>> sprites;
    for (const Case& c : cases) {
        sprites.push_back(myCCSpriteUI::createWithResCSpriteLoader(c.path, c.animation));
        sprites.back()->registerUserCallback(new Noting(trace, c.animation));
    }
    // A node on the same file that does load: once it is ready, the file has been processed, and a
    // node still waiting is not merely slow.
    Ref<myCCSpriteUI> good = myCCSpriteUI::createWithResCSpriteLoader("/res/ui_hd.csprite", "one");
    ASSERT_TRUE(framesUntil([&] { return good->isUISourceLoaded(); }));
    // A few spare frames give a wrong late notification the chance to show up.
    for (int i = 0; i < 5; ++i) frame();
    const std::string logged = log.take();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].animation);
        EXPECT_FALSE(sprites[i]->isUISourceLoaded());
        if (cases[i].logged) {
            EXPECT_THAT(logged, testing::HasSubstr(cases[i].logged));
        }
    }
    // The waiting nodes have neither told their callbacks nor freed them; they keep them until
    // they die themselves.
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(myCCSpriteUI::createWithResCSpriteLoader(nullptr, "one"), nullptr);
    // Both holders have to let go: the vector's references here, the autoreleased ones with the
    // pool. Only then do the nodes die and free their callbacks, in the order of the cases.
    sprites.clear();
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_THAT(trace, ElementsAre("nobody freed", "empty freed", "one freed", "one freed"));
}

TEST_F(UIResources, ABatchNodeUITakesTheFirstTextureAndItsCopiesKeepTheCapacityAskedFor) {
    decoder->Start();
    ASSERT_TRUE(draw.gl);
    write("ui_hd.csprite");
    Ref<myCCSpriteBatchNodeUI> node = myCCSpriteBatchNodeUI::createWithResCSpriteLoader("/res/ui_hd.csprite", 5);
    ASSERT_TRUE(node);
    EXPECT_EQ(myCCSpriteBatchNodeUI::createWithResCSpriteLoader(nullptr, 5), nullptr);
    // This copy is made while the node still waits, so the capacity of 5 has to travel with it to
    // the atlas that is built later.
    Ref<myCCSpriteBatchNodeUI> early = static_cast<myCCSpriteBatchNodeUI*>(node->clone(nullptr));
    node->registerUserCallback(new Noting(trace, "node"));
    ASSERT_TRUE(framesUntil([&] { return node->isUISourceLoaded() && early->isUISourceLoaded(); }));
    EXPECT_THAT(trace, ElementsAre("node", "node freed"));
    ASSERT_TRUE(node->getTexture());
    // The texture's name is the resource path followed by the index of the image, here 0.
    EXPECT_EQ(node->getTexture()->GetTextureName(), "/res/ui_hd.csprite0");
    EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 5u);
    EXPECT_EQ(early->getTextureAtlas()->getCapacity(), 5u);

    // A copy of a loaded node with a sprite gets a copy of the sprite, drawn once its own texture arrives.
    node->addChild(myCCSprite::createWithTexture(node->getTexture(), CCRect(0, 0, 8, 8)));
    Ref<myCCSpriteBatchNodeUI> late = static_cast<myCCSpriteBatchNodeUI*>(node->clone(nullptr));
    ASSERT_TRUE(framesUntil([&] { return late->isUISourceLoaded(); }));
    ASSERT_EQ(late->getChildrenCount(), 1u);
    EXPECT_EQ(row(late), row(node));
    // Two black rows would be equal as well, so this shows that the copied sprite was really
    // drawn.
    EXPECT_NE(row(late)[4], kBlack);
}

/// What the image-set loader told its client.
class SetClient final : public ISpriteFrameLoadCallBack {
public:
    explicit SetClient(Trace& trace) : m_trace(trace) {}
    // A load reports through this method or through onTextureLoaded, as the last argument of
    // create() asks; the cases below expect a single entry for each file.
    void onLoadFinish(bool ok) override { m_trace.push_back(ok ? "finished" : "failed"); }
    void onTextureLoaded(CCTexture2D* texture) override { m_trace.push_back("texture " + texture->GetTextureName()); }
    void Free() override {
        m_trace.push_back("freed");
        delete this;
    }

private:
    Trace& m_trace;
};

TEST_F(UIResources, AnImageSetAddsItsRectanglesOnceItsImageHasLoaded) {
    decoder->Start();
    write("ui_hd.csprite");
    // The set covers a repeated name, a frame with an inner rectangle, an image without any
    // numbers and an element of an unknown kind.
    writeXml(gameRoot + "/res/set.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<Imageset Name="ui" Imagefile="/res/ui_hd.csprite">
  <Image Name="button" XPos="1" YPos="2" Width="6" Height="4"/>
  <Image Name="button" XPos="9" YPos="9" Width="9" Height="9"/>
  <ImageFrame Name="panel" XPos="0" YPos="0" Width="16" Height="16" InnerRect="{{2,3},{10,12}}"/>
  <Image Name="bare"/>
  <Other Name="ignored"/>
</Imageset>)");
    // Without a Name the set's part of the frame key stays empty, which gives "set: image:dot".
    writeXml(gameRoot + "/res/nameless.xml", R"(<Imageset Imagefile="/res/ui_hd.csprite">
  <Image Name="dot" Width="1" Height="1"/></Imageset>)");
    // Well-formed XML whose root is not an Imageset: the load must fail although an Image is in
    // it.
    writeXml(gameRoot + "/res/noset.xml", R"(<Images><Image Name="dot" Width="1" Height="1"/></Images>)");
    // A proper set whose image file does not exist, so the failure comes from the image and not
    // from the XML.
    writeXml(gameRoot + "/res/badimage.xml", R"(<Imageset Name="x" Imagefile="/res/nothing.csprite"/>)");

    // The loader takes over the client and frees it when it dies itself, not when the load ends;
    // hence "finished" stands alone until the loader is let go.
    Ref<myCCSpriteFrameLoader> loader = myCCSpriteFrameLoader::create("/res/set.xml", new SetClient(trace), false);
    ASSERT_TRUE(framesUntil([&] { return !trace.empty(); }));
    EXPECT_THAT(trace, ElementsAre("finished"));
    myCCSpriteFrameCache* cache = myCCSpriteFrameCache::sharedSpriteFrameCache();
    // Frames are stored under "set:", the set's name, " image:" and the image's name, so equal
    // image names in different sets do not collide.
    myCCSpriteFrame* button = cache->spriteFrameByName("set:ui image:button");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getRect().origin.x, 1) << "the first of a name wins";
    EXPECT_EQ(button->getRect().size.width, 6);
    EXPECT_EQ(button->getTexture()->GetTextureName(), "/res/ui_hd.csprite0");
    myCCSpriteFrame* panel = cache->spriteFrameByName("set:ui image:panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->getInnerRect().origin.x, 2);
    EXPECT_EQ(panel->getInnerRect().origin.y, 3);
    EXPECT_EQ(panel->getInnerRect().size.width, 10);
    EXPECT_EQ(panel->getInnerRect().size.height, 12);
    ASSERT_TRUE(cache->spriteFrameByName("set:ui image:bare"));
    // Missing numbers count as zero; the frame is still added.
    EXPECT_EQ(cache->spriteFrameByName("set:ui image:bare")->getRect().size.width, 0);
    EXPECT_FALSE(cache->spriteFrameByName("set:ui image:ignored"));
    loader = nullptr;
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_THAT(trace, ElementsAre("finished", "freed"));

    struct Case {
        const char* file;
        bool textureNotice;
        const char* told;
        const char* frame;
    };
    const Case cases[] = {
        {"/res/nameless.xml", true, "texture /res/ui_hd.csprite0", "set: image:dot"},
        {"/res/noset.xml", false, "failed", nullptr},
        {"/res/badimage.xml", false, "failed", nullptr},
        {"/res/absent.xml", false, "failed", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        trace.clear();
        Ref<myCCSpriteFrameLoader> one = myCCSpriteFrameLoader::create(c.file, new SetClient(trace), c.textureNotice);
        ASSERT_TRUE(framesUntil([&] { return !trace.empty(); }));
        EXPECT_THAT(trace, ElementsAre(c.told));
        if (c.frame) {
            EXPECT_TRUE(cache->spriteFrameByName(c.frame));
        }
    }
    // A file without a set keeps the name "Undefine", but its image file is none.
    EXPECT_FALSE(cache->spriteFrameByName("set:Undefine image:dot"));
}

TEST_F(UIResources, ALoaderGoneInMidLoadTellsNobody) {
    write("ui_hd.csprite");
    writeXml(gameRoot + "/res/set.xml", R"(<Imageset Name="ui" Imagefile="/res/ui_hd.csprite"/>)");
    Ref<myCCSpriteFrameLoader> loader = myCCSpriteFrameLoader::create("/res/set.xml", new SetClient(trace), false);
    // Dropped before any frame has run, so the load is given up at its very start.
    loader = nullptr;
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_THAT(trace, ElementsAre("freed"));
    trace.clear();
    loader = myCCSpriteFrameLoader::create("/res/set.xml", new SetClient(trace), false);
    auto* resource = static_cast<myCCResCsprite*>(manager->Create("/res/ui_hd.csprite"));
    // The decoder has not been started, so a requested decode stays outstanding. That holds the
    // load at a known point, between the request for the image and its result.
    ASSERT_TRUE(framesUntil([&] { return resource->OutstandingDecodes() == 1; }));
    loader = nullptr;
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_THAT(trace, ElementsAre("freed"));
    // The decode can finish now that the loader is gone; the ten frames would deliver its result
    // to the freed client if anything still pointed there.
    decoder->Start();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_THAT(trace, ElementsAre("freed"));
}

}  // namespace
}  // namespace quellix
