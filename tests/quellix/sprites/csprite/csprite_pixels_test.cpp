/*
 * Checks csprites by what they draw, with images decoded on the real worker threads and textures
 * on an off-screen GL context. Each test writes a sample, requests it through a loader or a
 * sprite, and turns engine frames until the answer arrives. Batches stay queued until the decoder
 * is started, so the moment of Start() decides which state a test observes.
 */
#include "csprite_scene.h"

namespace quellix {
namespace {

using CspritePixels = CspriteScene;

TEST_F(CspritePixels, WholeAndLazyLoadsDrawTheSame) {
    ASSERT_TRUE(draw.gl);
    write("whole_hd.csprite");
    write("lazy_hd.csprite");
    decoder->Start();
    myCCResCspriteLoader whole("/res/whole_hd.csprite", new Counter(answered), 65500);
    const char* names[] = {"run", "back", "walk", "stand"};
    std::vector<std::unique_ptr<CCResAnimatonCspriteLoader>> lazy;
    for (const char* name : names) {
        lazy.push_back(
            std::make_unique<CCResAnimatonCspriteLoader>("/res/lazy_hd.csprite", name, new Counter(answered), 65503));
    }
    // One answer comes from the whole load and one from each of the four named requests.
    ASSERT_TRUE(framesUntil([&] { return answered == 5; }));
    myCCResCsprite* wholeResource = whole.GetResource();
    myCCResCsprite* lazyResource = lazy[0]->GetResource();
    ASSERT_TRUE(wholeResource->IsOk());
    ASSERT_TRUE(lazyResource->IsOk());

    for (const char* name : names) {
        SCOPED_TRACE(name);
        myCCSpriteFrame* wholeFrame = firstFrame(wholeResource, name);
        myCCSpriteFrame* lazyFrame = firstFrame(lazyResource, name);
        ASSERT_TRUE(wholeFrame && lazyFrame);
        // A texture is named after its file plus the image index. "stand" uses image 1; "run", its
        // twin and its alias share image 0.
        EXPECT_EQ(wholeFrame->getTexture()->GetTextureName(),
                  std::string("/res/whole_hd.csprite") + (std::string(name) == "stand" ? "1" : "0"));
        const std::vector<uint32_t> pixels = row(myCCSprite::createWithSpriteFrame(wholeFrame));
        EXPECT_EQ(pixels, row(myCCSprite::createWithSpriteFrame(lazyFrame)));
        EXPECT_EQ(wholeFrame->getRectGroup().size(), std::string(name) == "stand" ? 1u : 0u);
        EXPECT_EQ(lazyFrame->getRectGroup().size(), wholeFrame->getRectGroup().size());
    }

    // The blue image, half covered, lies right of the centre; its twin left of it.
    const std::vector<uint32_t> run = row(myCCSprite::createWithSpriteFrame(firstFrame(wholeResource, "run")));
    const std::vector<uint32_t> back = row(myCCSprite::createWithSpriteFrame(firstFrame(wholeResource, "back")));
    // The row is sampled at x = -7, -5, up to 7, so index 4 is x = 1, the first sample right of
    // the centre. "run" is 8 wide and offset by 4, which makes it cover 0 to 8, samples 4 to 7.
    for (size_t i = 0; i < run.size(); ++i) {
        SCOPED_TRACE(i);
        const bool right = i >= 4;
        EXPECT_EQ(run[i] == kBlack, !right);
        EXPECT_EQ(back[i] == kBlack, right);
        const uint32_t shown = right ? run[i] : back[i];
        // Blue 255 at alpha 128 over black gives about 128. The margins here and on the next line
        // leave room for JPEG loss.
        EXPECT_NEAR(channel(shown, 8), 128, 12) << std::hex << shown;
        EXPECT_LT(channel(shown, 24) + channel(shown, 16), 16u) << std::hex << shown;
    }
    const std::vector<uint32_t> stand = row(myCCSprite::createWithSpriteFrame(firstFrame(lazyResource, "stand")));
    // "stand" is 8 wide and centred, so it covers -4 to 4: sample 3 at x = -1 lies inside it,
    // sample 0 at x = -7 outside.
    EXPECT_GT(channel(stand[3], 16), 240u) << std::hex << stand[3];
    EXPECT_EQ(stand[0], kBlack);

    myCCSpriteFrame* grouped = firstFrame(lazyResource, "stand");
    EXPECT_EQ(grouped->getRectGroupValue(), 7u);
    EXPECT_EQ(grouped->getRectGroupFlag(), 1u);
    EXPECT_EQ(grouped->getRectGroup()[0].origin.y, 2);
    EXPECT_EQ(grouped->getRectGroup()[0].size.height, 4);
}

TEST_F(CspritePixels, ASpriteLoadsItsFileOnTheWorkersAndShowsItsFirstTexture) {
    ASSERT_TRUE(draw.gl);
    write("hero_hd.csprite");
    Ref<myCCSprite> sprite = myCCSprite::create("/res/hero_hd.csprite");
    ASSERT_TRUE(sprite);
    auto* resource = static_cast<myCCResCsprite*>(manager->GetByName("/res/hero_hd.csprite"));
    // One outstanding decode means the file has been read and its batch handed to the decoder,
    // which has not been started yet.
    ASSERT_TRUE(framesUntil([&] { return resource->OutstandingDecodes() == 1; }));

    // Without workers the batch only waits: nothing is decoded on this thread.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(sprite->isLoading());
    EXPECT_EQ(decoder->queuedRequestIds().size(), 1u);

    decoder->Start();
    ASSERT_TRUE(framesUntil([&] { return !sprite->isLoading(); }));
    ASSERT_TRUE(sprite->getTexture());
    EXPECT_EQ(sprite->getTexture()->GetTextureName(), "/res/hero_hd.csprite0");
    // The sprite takes the size of image 0, 16 pixels, not the 8 pixels of the "run" frame cut
    // from it.
    EXPECT_EQ(sprite->getContentSize().width, 16);
}

TEST_F(CspritePixels, ASpriteKeepsItsFilesResourceUntilItIsDestroyed) {
    ASSERT_TRUE(draw.gl);
    write("kept_hd.csprite");
    decoder->Start();
    Ref<myCCSprite> sprite = myCCSprite::create("/res/kept_hd.csprite");
    ASSERT_TRUE(framesUntil([&] { return !sprite->isLoading(); }));
    myResObj* resource = manager->GetByName("/res/kept_hd.csprite");
    ASSERT_TRUE(resource && resource->IsOk());

    // Long after the load the resource is still there, and the next sprite of the file shows it without a decode.
    g_testEngineTime += 60'000;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(manager->GetByName("/res/kept_hd.csprite"), resource);
    Ref<myCCSprite> second = myCCSprite::create("/res/kept_hd.csprite");
    ASSERT_TRUE(framesUntil([&] { return !second->isLoading(); }));
    // The same texture pointer shows that the second sprite shares the loaded resource.
    EXPECT_EQ(second->getTexture(), sprite->getTexture());

    // Once no sprite holds it, it goes after its delay.
    sprite = nullptr;
    second = nullptr;
    // This frame empties the autorelease pool, so references parked there are gone before the
    // clock moves past the release delay.
    frame();
    g_testEngineTime += 60'000;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(manager->GetByName("/res/kept_hd.csprite"), nullptr);
}

TEST_F(CspritePixels, DestroyingSpritesAndResourcesInMidDecodeIsClean) {
    write("a_hd.csprite");
    write("b_hd.csprite");
    // A sprite that loads a second file gives the first back; the first request is never answered.
    Ref<myCCSprite> sprite = myCCSprite::create("/res/a_hd.csprite");
    auto* first = static_cast<myCCResCsprite*>(manager->GetByName("/res/a_hd.csprite"));
    ASSERT_TRUE(framesUntil([&] { return first->OutstandingDecodes() == 1; }));
    // Gives back a_hd.csprite while its batch is still queued; the loader created next requests
    // that same file again.
    sprite->initWithFile("/res/b_hd.csprite");
    auto loader = std::make_unique<myCCResCspriteLoader>("/res/a_hd.csprite", new Counter(answered), 65500);
    auto* second = static_cast<myCCResCsprite*>(manager->GetByName("/res/b_hd.csprite"));
    ASSERT_TRUE(framesUntil([&] { return second->OutstandingDecodes() == 1; }));
    // The workers take the batches while the resources go: one given up, the rest torn down with their manager.
    decoder->Start();
    loader.reset();
    sprite = nullptr;
    myCCResCspriteManager::purgeSharedManager();
    // The sprite file loader still points at the purged manager, so a new one is created and
    // installed before more frames run.
    manager = myCCResCspriteManager::mysharedCCResCspriteManger();
    myCCSprite::setFileLoader(manager);
    // Gives the workers and the delivery step time to bring up a late result. None may remain
    // undelivered, and no listener may be answered for a resource that is gone.
    for (int i = 0; i < 20; ++i) frame();
    decoder->Stop();
    EXPECT_EQ(decoder->finishedCount(), 0u);
    EXPECT_EQ(answered, 0);
}

}  // namespace
}  // namespace quellix
