#include "quellix/sprites/csprite/res_csprite.h"

#include <gmock/gmock.h>

#include <sstream>

#include "foundation/io/whole_file.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/sprites/csprite/res_csprite_loader.h"
#include "quellix/sprites/csprite/res_csprite_manager.h"
#include "support/csprite_media.h"
#include "support/sample_writer.h"
#include "support/service_fixture.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// What the listeners were told, in order.
using Trace = std::vector<std::string>;

/// An image with alpha and two opaque ones; "run" has a mirrored twin "back" and an alias, "stand" a rectangle group;
/// the twin "jump_m" contains its record's own name.
constexpr const char* kSprites = R"({"scale": 150,
    "images": [{"width": 64, "height": 32, "alpha": 128}, {"width": 16, "height": 8}, {"width": 8, "height": 8}],
    "animations": [
        {"name": "run", "twin": "back", "loop": 1, "delay": 125, "sort": [3, 4],
         "frames": [{"left": 0.5, "top": 0.25, "offset": [-2.7, -2.7], "size": [-40, 30], "image": 0},
                    {"offset": [1, 2], "size": [16, 8], "image": 1}]},
        {"name": "stand", "frames": [{"size": [8, 8], "image": 2}]},
        {"name": "run", "frames": [{"image": 2}]},
        {"name": "jump", "twin": "jump_m", "frames": [{"image": 1}]},
        {"name": "empty"}],
    "aliases": [{"name": "walk", "target": "run"}, {"name": "ghost", "target": "nobody"}],
    "groups": [{"animation": "stand", "value": 7, "flag": 1, "rects": [[1, 2, 3, 4]]},
               {"animation": "run", "value": 9, "rects": [[5, 5, 5, 5]]}]})";

// Records the answer and the release as separate lines, so a double answer, a missing one or a
// wrong order shows up in the trace. It deletes itself in Free(), so a test must not keep or
// delete the pointer it hands to a loader. The trace is held by reference and has to outlive every
// listener.
class Listener final : public myResObj::Listner {
public:
    Listener(Trace& trace, std::string name) : m_trace(trace), m_name(std::move(name)) {}
    void OnPreparedCompleted(myResObj* object) override {
        // The state is read at the moment of the answer, so the line shows what a listener could
        // rely on then, not how the resource ended up.
        m_trace.push_back(m_name + (object->IsOk() ? " ok" : " failed"));
    }
    void Free() override {
        m_trace.push_back(m_name + " freed");
        delete this;
    }

private:
    Trace& m_trace;
    std::string m_name;
};

class CspriteResources : public ServiceTest {
protected:
    // The pool and the media are in place before the manager is first asked for, so whatever it
    // creates or decodes finds both.
    CspriteResources() {
        service->AddDevelopFilePack("/res", "develop");
        CCPoolManager::sharedPoolManager()->push();
        setCspriteMedia(&media);
        manager = myCCResCspriteManager::mysharedCCResCspriteManger();
    }
    // The manager goes first, while the media can still take aborts. Members are destroyed only
    // after this body, so listeners freed by the purge still find the trace.
    ~CspriteResources() override {
        myCCResCspriteManager::purgeSharedManager();
        setCspriteMedia(nullptr);
        CCPoolManager::sharedPoolManager()->pop();
    }

    void write(const std::string& name, const std::string& description) {
        runSampleWriter("csprite", gameRoot + "/res/" + name, description);
    }
    Listener* listener(const std::string& name) { return new Listener(trace, name); }
    /// One frame of the engine: file answers, decoded batches, then the manager's tick.
    void frame() {
        // The order lets work move on within one frame: a file answered here can queue a batch
        // that the next line delivers, and the tick then sees the result.
        service->update(0);
        media.deliver();
        manager->update(0);
    }
    // Waits for a line anywhere in the trace, so an old line with the same text would end the wait
    // at once. Tests therefore clear the trace or use a fresh listener name. They wait for "freed"
    // because it follows the answer.
    bool framesUntil(const std::string& line) {
        return deliverUntil([&] {
            frame();
            return std::ranges::find(trace, line) != trace.end();
        });
    }
    // Turns an animation into text, so that animations of two different resources can be compared
    // by content instead of by pointer.
    std::string describe(myCCResCsprite* resource, const std::string& name) {
        return describeAnimation(resource->GetAnimationByName(name));
    }

    TestMedia media;
    myCCResCspriteManager* manager = nullptr;
    Trace trace;
};

TEST_F(CspriteResources, WholeAndLazyLoadsBuildTheSameAnimations) {
    write("whole.csprite", kSprites);
    write("lazy.csprite", kSprites);
    myCCResCspriteLoader whole("/res/whole.csprite", listener("whole"), 65500);
    ASSERT_TRUE(framesUntil("whole freed"));
    myCCResCsprite* loaded = whole.GetResource();
    EXPECT_THAT(trace, ElementsAre("whole ok", "whole freed"));
    EXPECT_EQ(loaded->GetLoadState(), myResObj::kLoaded);
    // The whole load decodes each of the three images once, in table order, however many
    // animations share an image.
    EXPECT_THAT(media.decodedNames(), ElementsAre("/res/whole.csprite_embed_tex_0", "/res/whole.csprite_embed_tex_1",
                                                  "/res/whole.csprite_embed_tex_2"));
    EXPECT_EQ(textureName(loaded->GetFirstTexture2D()), "/res/whole.csprite0");
    EXPECT_EQ(loaded->GetAnimationByName("walk"), loaded->GetAnimationByName("run")) << "an alias is the same one";
    EXPECT_FALSE(loaded->GetAnimationByName("ghost"));
    EXPECT_EQ(loaded->GetSortPoint().x, 0) << "the last animation built decides";

    const char* names[] = {"run", "back", "walk", "stand", "jump_m"};
    std::vector<std::unique_ptr<CCResAnimatonCspriteLoader>> lazy;
    trace.clear();
    for (const char* name : names) {
        lazy.push_back(std::make_unique<CCResAnimatonCspriteLoader>("/res/lazy.csprite", name, listener(name), 65503));
    }
    ASSERT_TRUE(deliverUntil([&] {
        frame();
        // Five named requests leave two lines each, "ok" and "freed".
        return trace.size() == 10;
    }));
    myCCResCsprite* present = lazy[0]->GetResource();
    EXPECT_TRUE(present->IsOk());
    EXPECT_EQ(present->GetLazyStage(), myCCResCsprite::kAllPresented);
    EXPECT_EQ(media.decodeCount("/res/lazy.csprite_embed_tex_0"), 1) << "one batch for the four requests";
    auto lazyDescription = [&](const char* name) {
        std::string text = describe(present, name);
        // Texture names contain the file path, so "/res/lazy.csprite0" has to become
        // "/res/whole.csprite0" before the texts can match. The loop ends because the replacement
        // does not contain "lazy." itself.
        for (size_t at; (at = text.find("lazy.")) != std::string::npos;) text.replace(at, 5, "whole.");
        return text;
    };
    // "jump_m" is left out because the two ways of loading build it differently, as checked below.
    for (const char* name : {"run", "back", "walk", "stand"}) {
        EXPECT_EQ(lazyDescription(name), describe(loaded, name)) << name;
    }
    EXPECT_THAT(describe(present, "back"), testing::HasSubstr("mirrored"));
    EXPECT_THAT(describe(loaded, "jump_m"), testing::HasSubstr("mirrored"));
    // The requested name "jump_m" contains the record name "jump", so the lazy path takes it for
    // the record itself and does not mirror it. "back" does not contain "run" and is mirrored on
    // both paths.
    EXPECT_THAT(describe(present, "jump_m"), testing::Not(testing::HasSubstr("mirrored")))
        << "the lazy path goes by containment";
    EXPECT_THAT(describe(present, "run"), testing::Not(testing::HasSubstr("mirrored")));
    EXPECT_THAT(describe(present, "stand"), testing::HasSubstr("group 7 1 [1 2 3 4]"));
    EXPECT_THAT(describe(present, "run"), testing::Not(testing::HasSubstr("group")));
    EXPECT_DOUBLE_EQ(present->GetResourceScale(), 1.5);
}

TEST_F(CspriteResources, ABrokenFileFailsEveryRequestOnce) {
    // The first four files are already refused by the parser. The last one parses, since 30 bytes
    // lie inside the file, but a JPEG cut to that length fails in the decode, so both failure
    // points are covered.
    const struct {
        const char* what;
        const char* description;
    } cases[] = {
        {"version 1", R"({"version": 1})"},
        {"a wrong magic", R"({"magic": "SENT"})"},
        {"a frame past the image table",
         R"({"images": [{}], "animations": [{"name": "a", "frames": [{"image": 4}]}]})"},
        {"a JPEG past the end", R"({"images": [{"length": 99999}], "animations": [{"name": "a", "frames": [{}]}]})"},
        {"a JPEG that does not decode",
         R"({"images": [{"length": 30}], "animations": [{"name": "a", "frames": [{}]}]})"},
    };
    int file = 0;
    for (const auto& [what, description] : cases) {
        // A new path for each case keeps the manager from handing back the failed resource of the
        // case before.
        const std::string path = "/res/broken" + std::to_string(++file) + ".csprite";
        // Drops the five characters "/res/", which write() puts back.
        write(path.substr(5), description);
        trace.clear();
        myCCResCspriteLoader whole(path, listener("whole"), 65500);
        CCResAnimatonCspriteLoader named(path, "a", listener("named"), 65503);
        ASSERT_TRUE(framesUntil("named freed")) << what;
        // More frames after the last expected line would expose a second answer.
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_THAT(trace, ElementsAre("whole failed", "whole freed", "named failed", "named freed")) << what;
        EXPECT_EQ(whole.GetResource()->GetLoadState(), myResObj::kFailed) << what;
        EXPECT_FALSE(named.GetResource()->GetAnimationByName("a")) << what;
    }

    write("refused.csprite", kSprites);
    // The file is the good sample and only the media refuse, so the failure comes after parsing.
    // The whole request made second fails too, and the answers keep the order of the requests.
    media.refuseTextures = true;
    trace.clear();
    CCResAnimatonCspriteLoader refused("/res/refused.csprite", "run", listener("refused"), 65503);
    myCCResCspriteLoader whole("/res/refused.csprite", listener("whole"), 65500);
    ASSERT_TRUE(framesUntil("whole freed"));
    EXPECT_THAT(trace, ElementsAre("refused failed", "refused freed", "whole failed", "whole freed"));
    EXPECT_EQ(refused.GetResource()->GetLoadState(), myResObj::kFailed);
}

TEST_F(CspriteResources, EveryRequestIsAnsweredExactlyOnce) {
    write("a.csprite", kSprites);
    // The first presentation finds nothing to decode.
    CCResAnimatonCspriteLoader absent("/res/a.csprite", "nobody", listener("absent"), 65503);
    ASSERT_TRUE(framesUntil("absent freed"));
    myCCResCsprite* resource = absent.GetResource();
    // A request for a name the file does not have still completes its presentation; it must not
    // wait for a decode that is never queued.
    EXPECT_EQ(resource->GetLazyStage(), myCCResCsprite::kAllPresented);

    trace.clear();
    CCResAnimatonCspriteLoader empty("/res/a.csprite", "empty", listener("empty"), 65503);
    CCResAnimatonCspriteLoader again("/res/a.csprite", "nobody", listener("again"), 65503);
    myCCResCspriteLoader whole("/res/a.csprite", listener("whole"), 65500);
    EXPECT_THAT(trace, IsEmpty()) << "never during the request";
    // Runs a fixed number of frames instead of waiting for a line, so surplus answers would also
    // land in the trace.
    for (int i = 0; i < 3; ++i) frame();
    // "ok" speaks for the resource, not for the name: "nobody" is answered ok although no such
    // animation exists. A caller has to check what GetAnimationByName returns.
    EXPECT_THAT(trace, ElementsAre("empty ok", "empty freed", "again ok", "again freed", "whole ok", "whole freed"));
    EXPECT_EQ(describe(resource, "empty"), "loop 0 delay 0.1 frames:") << "a record without frames";
    EXPECT_FALSE(resource->GetAnimationByName("nobody"));
}

TEST_F(CspriteResources, ANamedRequestDuringTheWholeDecodeIsAnsweredByIt) {
    write("a.csprite", kSprites);
    myCCResCspriteLoader whole("/res/a.csprite", listener("whole"), 65500);
    ASSERT_TRUE(deliverUntil([&] {
        // Ticks the file service alone. A full frame would also deliver the batch, and the whole
        // decode would be over before the named request arrives.
        service->update(0);
        return media.queued() == 1;
    }));
    CCResAnimatonCspriteLoader named("/res/a.csprite", "run", listener("named"), 65503);
    ASSERT_TRUE(framesUntil("named freed"));
    EXPECT_THAT(trace, ElementsAre("whole ok", "whole freed", "named ok", "named freed"));
    // The named request joins the decode under way: image 0 is decoded once, and the resource
    // stays in its whole-file stage.
    EXPECT_EQ(media.decodeCount("/res/a.csprite_embed_tex_0"), 1);
    EXPECT_EQ(named.GetResource()->GetLazyStage(), myCCResCsprite::kWholeFile);
    EXPECT_TRUE(named.GetResource()->GetAnimationByName("run"));
}

TEST_F(CspriteResources, APlainImageIsOneTextureAndTheAnimationMain) {
    write("a.csprite", R"({"images": [{"width": 24, "height": 16}]})");
    const Bytes file = readFile(gameRoot + "/res/a.csprite").value();
    // Borrows a valid JPEG from inside a sample. The range is copied out of the temporary parse
    // result and then applied to the file bytes, which are still alive.
    const CspriteFile::Range jpeg = parseCsprite(file)->images[0].colour;
    directory.write("game/res/picture.jpg", asText(jpeg.in(file)));
    // Starts with the bitmap signature "BM" followed by filler, so it is neither a csprite nor a
    // JPEG. The request for it at the end of the test must fail.
    directory.write("game/res/picture.bmp", std::string("BM") + std::string(60, '\1'));

    CCResAnimatonCspriteLoader main("/res/picture.jpg", "main", listener("main"), 65503);
    ASSERT_TRUE(framesUntil("main freed"));
    myCCResCsprite* picture = main.GetResource();
    EXPECT_EQ(picture->GetResourceType(), myCCResCsprite::kImageType);
    EXPECT_EQ(textureName(picture->GetFirstTexture2D()), "/res/picture.jpg0");
    // The single frame covers the full 24 by 16 image without an offset.
    EXPECT_EQ(describe(picture, "main"), "loop 0 delay 1 frames: /res/picture.jpg0 (0 0 24 16) (0 0) (24 16) x1");

    trace.clear();
    // Neither request uses the name "main", yet both are answered ok from the loaded picture, and
    // the image is not decoded again.
    CCResAnimatonCspriteLoader first("/res/picture.jpg", "other", listener("first"), 65503);
    CCResAnimatonCspriteLoader second("/res/picture.jpg", "other", listener("second"), 65503);
    for (int i = 0; i < 2; ++i) frame();
    EXPECT_THAT(trace, ElementsAre("first ok", "first freed", "second ok", "second freed"));
    EXPECT_EQ(media.decodeCount("/res/picture.jpg"), 1);

    trace.clear();
    CCResAnimatonCspriteLoader bitmap("/res/picture.bmp", "main", listener("bitmap"), 65503);
    ASSERT_TRUE(framesUntil("bitmap freed"));
    EXPECT_THAT(trace, ElementsAre("bitmap failed", "bitmap freed"));
}

TEST_F(CspriteResources, DestroyingAResourceInMidDecodeAbortsEveryBatch) {
    write("a.csprite", kSprites);
    auto run = std::make_unique<CCResAnimatonCspriteLoader>("/res/a.csprite", "run", listener("run"), 65503);
    ASSERT_TRUE(deliverUntil([&] {
        // Only the file service runs, so the first batch stays queued and can be caught in
        // mid-decode.
        service->update(0);
        return media.queued() == 1;
    }));
    // The file is already parsed, so this request queues its batch at once, without another frame.
    // "stand" needs image 2, while the batch for "run" was made without it.
    auto stand = std::make_unique<CCResAnimatonCspriteLoader>("/res/a.csprite", "stand", listener("stand"), 65503);
    EXPECT_EQ(media.queued(), 2u) << "its image is not in the first batch";
    EXPECT_EQ(run->GetResource()->OutstandingDecodes(), 2u);
    // Dropping a loader frees its listener without an answer, which is why the trace ends with two
    // "freed" lines and no "ok" or "failed".
    run.reset();
    stand.reset();
    myCCResCspriteManager::purgeSharedManager();
    EXPECT_EQ(media.queued(), 0u);
    EXPECT_EQ(media.aborted(), 2);
    // Delivering after the purge shows that an aborted batch cannot reach the destroyed resource.
    media.deliver();
    EXPECT_THAT(trace, ElementsAre("run freed", "stand freed"));
    // The purge left the fixture's pointer dangling, so it is set to a new manager.
    manager = myCCResCspriteManager::mysharedCCResCspriteManger();
}

TEST_F(CspriteResources, AHandleThatOutlivesShutdownLetsGoQuietly) {
    write("a.csprite", kSprites);
    auto run = std::make_unique<CCResAnimatonCspriteLoader>("/res/a.csprite", "run", listener("run"), 65503);
    auto whole = std::make_unique<myCCResCspriteLoader>("/res/a.csprite", listener("whole"), 65500);
    // Keeps the resource alive beyond its manager, so its reference count can still be read at the
    // end.
    const Ref<myResObj> resource = whole->GetResource();
    // Emptying the pool drops the autoreleased references, which would distort the count checked
    // below. The push restores the level that the fixture's destructor pops.
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::sharedPoolManager()->push();
    myCCResCspriteManager::purgeSharedManager();
    run.reset();
    whole.reset();
    // Looks the manager up without creating one: handles destroyed after shutdown must not bring
    // it back to life.
    EXPECT_FALSE(myCCResCspriteManager::existingManager());
    EXPECT_THAT(trace, ElementsAre("run freed", "whole freed"));
    // The one reference left is the test's own.
    EXPECT_EQ(resource->retainCount(), 1u) << "the handles gave their references back";
    manager = myCCResCspriteManager::mysharedCCResCspriteManger();
}

TEST_F(CspriteResources, AnAnimationLetGoIsRebuiltOnlyAfterItsDelay) {
    write("a.csprite", kSprites);
    auto stand = std::make_unique<CCResAnimatonCspriteLoader>("/res/a.csprite", "stand", listener("stand"), 65503);
    ASSERT_TRUE(framesUntil("stand freed"));
    myCCResCsprite* resource = stand->GetResource();
    // Holds the resource itself, so that only the release of single animations is under test.
    const Ref<myResObj> held(resource);
    auto run = std::make_unique<CCResAnimatonCspriteLoader>("/res/a.csprite", "run", listener("run"), 65503);
    ASSERT_TRUE(framesUntil("run freed"));
    stand.reset();

    // Half the delay has passed when the manager ticks, so "stand" must still be there. Taking it
    // again under a new loader costs no second decode.
    g_testEngineTime += resource->GetDelayReleaseTime() / 2;
    frame();
    stand = std::make_unique<CCResAnimatonCspriteLoader>("/res/a.csprite", "stand", listener("kept"), 65503);
    ASSERT_TRUE(framesUntil("kept freed"));
    EXPECT_EQ(media.decodeCount("/res/a.csprite_embed_tex_2"), 1) << "retaken within the delay";
    stand.reset();

    // The delay counts anew from the second release. One step past it, the next tick drops
    // "stand", while "run" stays because its loader is still alive.
    g_testEngineTime += resource->GetDelayReleaseTime() + 1;
    frame();
    EXPECT_FALSE(resource->IsAnimatinPresented("stand"));
    EXPECT_TRUE(resource->IsAnimatinPresented("run"));
    stand = std::make_unique<CCResAnimatonCspriteLoader>("/res/a.csprite", "stand", listener("rebuilt"), 65503);
    ASSERT_TRUE(framesUntil("rebuilt freed"));
    // Image 2 belonged to the released "stand" and is decoded a second time. Image 0 is still in
    // use by "run" and keeps its count of 1.
    EXPECT_EQ(media.decodeCount("/res/a.csprite_embed_tex_2"), 2) << "its released image only";
    EXPECT_EQ(media.decodeCount("/res/a.csprite_embed_tex_0"), 1);
    EXPECT_TRUE(resource->IsAnimatinPresented("stand"));
}

}  // namespace
}  // namespace quellix
