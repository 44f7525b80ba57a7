#include "quellix/platform/android/services/render_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/object/autorelease_pool.h"
#include "foundation/object/create.h"
#include "quellix/base/director.h"
#include "quellix/platform/application.h"
#include "quellix/platform/egl_view.h"
#include "quellix/platform/file_utils.h"
#include "quellix/renderer/custom_command.h"
#include "quellix/scene/game_scene.h"
#include "quellix/scene/scene.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_2d.h"
#include "support/engine_host.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

constexpr uint32_t kRed = 0xff0000ff;
constexpr uint32_t kGreen = 0x00ff00ff;
constexpr uint32_t kBlue = 0x0000ffff;
constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kBlank = 0x00000000;

/// A sprite of one solid colour covering `width` × `height` points.
myCCSprite* solid(uint32_t rgba, float width, float height) {
    constexpr int kSide = 16;
    std::vector<uint8_t> texels;
    for (int i = 0; i < kSide * kSide; ++i) {
        texels.insert(texels.end(), {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)});
    }
    const Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    texture->initWithData(texels.data(), kPixelFormatRGBA8888, kSide, kSide, CCSize(kSide, kSide));
    myCCSprite* sprite = myCCSprite::createWithTexture(texture.get());
    sprite->setScaleX(width / kSide);
    sprite->setScaleY(height / kSide);
    return sprite;
}

/// A 960 × 640 window in four quadrants: red and green above, blue and white below.
class QuadrantsApplication : public CCApplication {
public:
    bool applicationDidFinishLaunching() override {
        myCCDirector* director = myCCDirector::sharedDirector();
        director->setOpenGLView(CCEGLView::sharedOpenGLView());
        myCCScene* scene = myCCScene::create();
        // The window's centre is the world's origin.
        const struct {
            uint32_t colour;
            float x, y;
        } quadrants[] = {{kRed, -240, 160}, {kGreen, 240, 160}, {kBlue, -240, -160}, {kWhite, 240, -160}};
        for (const auto& quadrant : quadrants) {
            myCCSprite* sprite = solid(quadrant.colour, 480, 320);
            sprite->setPosition(CCPoint(quadrant.x, quadrant.y));
            scene->addChild(sprite);
        }
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

/// A decoded image's pixel at (x, y) from its bottom left, as 0xRRGGBBAA.
uint32_t pixelOf(const CCImage& image, int x, int y) {
    const uint8_t* p = image.getData() + (size_t(image.getHeight() - 1 - y) * image.getWidth() + size_t(x)) * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

/// One engine for the whole suite: the director and its GL objects outlive a test, so they keep one context.
class RenderHelpersTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        directory = new TempDirectory;
        host = new EngineHost(960, 640);
        JNIEnv* env = host->env();
        jstring root = env->NewStringUTF(directory->path().c_str());
        jstring apk = env->NewStringUTF("");
        host->callStatic("org/quellix/lib/QuellixHelper", "configure", "(Ljava/lang/String;Ljava/lang/String;II)V",
                         root, apk, 960, 640);
        env->DeleteLocalRef(root);
        env->DeleteLocalRef(apk);
        CCApplication::setFactory([] { return new QuadrantsApplication; });
        host->init();
        CCFileUtils::sharedFileUtils()->setWritablePath(directory->path());
    }
    static void TearDownTestSuite() {
        CCApplication::setFactory(nullptr);
        delete host;
        delete directory;
    }
    void SetUp() override {
        ASSERT_TRUE(host->gl());
        host->frame();
    }

    /// The main activity's entry point, as the Java side calls it.
    bool screenShot(const char* path, int x, int y, int width, int height) {
        JNIEnv* env = host->env();
        jclass activity = env->FindClass("com/vornix/talvera/kemlo/TalveraMainActivity");
        const jmethodID method = env->GetStaticMethodID(activity, "nativeScreenShot", "(Ljava/lang/String;IIII)Z");
        jstring text = env->NewStringUTF(path);
        const bool saved = env->CallStaticBooleanMethod(activity, method, text, x, y, width, height) == JNI_TRUE;
        EXPECT_FALSE(env->ExceptionCheck());
        env->DeleteLocalRef(text);
        env->DeleteLocalRef(activity);
        return saved;
    }

    static std::string written(const char* name) { return CCFileUtils::sharedFileUtils()->getWritablePath() + name; }

    static inline TempDirectory* directory = nullptr;
    static inline EngineHost* host = nullptr;
};

TEST_F(RenderHelpersTest, TheWholeWindowIsSavedAsTheWindowShowsIt) {
    // What the window itself shows after a frame, rows from the bottom.
    host->frame();
    const std::vector<uint8_t> window = host->gl().readPixels();
    ASSERT_TRUE(screenShot("whole.png", -10, -10, 0, 0));

    Ref<CCImage> image = makeRef<CCImage>();
    ASSERT_TRUE(image->initWithImageFile(written("whole.png").c_str()));
    ASSERT_EQ(image->getWidth(), 960);
    ASSERT_EQ(image->getHeight(), 640);
    EXPECT_EQ(pixelOf(*image, 10, 630), kRed);
    EXPECT_EQ(pixelOf(*image, 950, 630), kGreen);
    EXPECT_EQ(pixelOf(*image, 10, 10), kBlue);
    EXPECT_EQ(pixelOf(*image, 950, 10), kWhite);
    int differing = 0;
    for (int y = 0; y < 640; ++y) {
        for (int x = 0; x < 960; ++x) {
            const uint8_t* w = &window[(size_t(y) * 960 + size_t(x)) * 4];
            const uint32_t shown = uint32_t(w[0]) << 24 | uint32_t(w[1]) << 16 | uint32_t(w[2]) << 8 | 0xff;
            if ((pixelOf(*image, x, y) | 0xff) != shown) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(RenderHelpersTest, TheRectangleCountsFromTheBottomLeftAndStaysInsideTheWindow) {
    const struct {
        const char* name;
        int x, y, width, height;
        int savedWidth, savedHeight;
        // Samples in the saved image, from its bottom left.
        std::vector<std::pair<std::pair<int, int>, uint32_t>> samples;
    } cases[] = {
        // 200 wide at 900: only its first 60 columns lie in the window.
        {"edge.png",
         900,
         0,
         200,
         100,
         200,
         100,
         {{{5, 5}, kWhite}, {{59, 95}, kWhite}, {{60, 5}, kBlank}, {{199, 99}, kBlank}}},
        {"across.png",
         470,
         310,
         20,
         20,
         20,
         20,
         {{{2, 2}, kBlue}, {{17, 2}, kWhite}, {{2, 17}, kRed}, {{17, 17}, kGreen}}},
        // A width below 1 is the whole width from 0; the height stays as asked.
        {"band.png", 300, 600, 0, 40, 960, 40, {{{10, 20}, kRed}, {{950, 20}, kGreen}}},
        // Larger than the window: cut to the window's size, kept at the corner asked for.
        {"big.png", 0, -50, 5000, 5000, 960, 640, {{{10, 10}, kBlue}, {{950, 630}, kGreen}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(screenShot(c.name, c.x, c.y, c.width, c.height));
        Ref<CCImage> image = makeRef<CCImage>();
        ASSERT_TRUE(image->initWithImageFile(written(c.name).c_str()));
        EXPECT_EQ(image->getWidth(), c.savedWidth);
        EXPECT_EQ(image->getHeight(), c.savedHeight);
        for (const auto& [at, colour] : c.samples) {
            EXPECT_EQ(pixelOf(*image, at.first, at.second), colour) << at.first << "," << at.second;
        }
    }
}

TEST_F(RenderHelpersTest, AJpegIsSavedAndOtherOrEscapingPathsAreNot) {
    ASSERT_TRUE(screenShot("shot.JPG", 0, 0, 100, 100));
    Ref<CCImage> image = makeRef<CCImage>();
    ASSERT_TRUE(image->initWithImageFile(written("shot.JPG").c_str()));
    EXPECT_EQ(image->getWidth(), 100);
    const uint8_t* p = image->getData();
    EXPECT_LT(p[0], 16);
    EXPECT_GT(p[2], 240);

    EXPECT_FALSE(screenShot("shot.bmp", 0, 0, 100, 100));
    EXPECT_FALSE(screenShot("../outside.png", 0, 0, 100, 100));
    EXPECT_FALSE(CCFileUtils::sharedFileUtils()->isFileExist(directory->path() + "/../outside.png"));
}

/// Queues a command that fills whatever is being drawn into with green, and counts its draws.
class FillNode : public myCCNode {
public:
    FillNode() {
        m_command.func = [this] {
            ++draws;
            glClearColor(0, 1, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glClearColor(0, 0, 0, 1);
        };
    }
    void visit() override { myCCDirector::sharedDirector()->addCommand(&m_command); }
    int draws = 0;

private:
    CustomCommand m_command;
};

/// The texture's pixel at its centre, as 0xRRGGBBAA.
uint32_t centreOf(CCTexture2D* texture) {
    GLuint frame = 0;
    glGenFramebuffers(1, &frame);
    glBindFramebuffer(GL_FRAMEBUFFER, frame);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    uint8_t p[4] = {};
    glReadPixels(int(texture->getPixelsWide() / 2), int(texture->getPixelsHigh() / 2), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                 p);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &frame);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

TEST_F(RenderHelpersTest, TheHelperDrawsItsSceneBeforeEachUpdateReturns) {
    Ref<myCCRenderToTextureHelper> helper = myCCRenderToTextureHelper::create(64, 64);
    ASSERT_TRUE(helper);
    CCTexture2D* texture = helper->getTexture2D();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(centreOf(texture), kBlank);

    Ref<CCGameScene> scene = CCGameScene::create();
    Ref<FillNode> fill = Ref<FillNode>::adopt(new FillNode);
    scene->addToRenderGroup(fill.get(), 70, 0, -1);
    helper->setGameScene(scene.get());
    helper->startRender();
    EXPECT_TRUE(scene->isRunning());
    // Drawn at once, into the texture, and not left queued for the frame.
    EXPECT_EQ(fill->draws, 1);
    EXPECT_EQ(centreOf(texture), kGreen);

    helper->update(0);
    EXPECT_EQ(fill->draws, 2);
    // The timer starts counting on its first frame.
    host->frame();
    host->frame();
    EXPECT_GT(fill->draws, 2);
    const int drawn = fill->draws;
    // The window's own frame does not show the helper's scene.
    EXPECT_EQ(host->gl().pixel(10, 10), kBlue);

    helper->stopRender();
    EXPECT_FALSE(scene->isRunning());
    host->frame();
    EXPECT_EQ(fill->draws, drawn);

    // An empty scene still clears to opaque black.
    helper->setGameScene(CCGameScene::create());
    helper->startRender();
    EXPECT_EQ(centreOf(texture), 0x000000ffu);
    helper->stopRender();
}

TEST_F(RenderHelpersTest, AContentScaleThatNoSideHoldsMakesNoTextureOfThatSize) {
    // A script's scale turns the points into pixels: at the largest the director takes, 64 points are more pixels
    // than any side holds; endless, past float's range or below zero, it is refused and the largest stays.
    myCCDirector* director = myCCDirector::sharedDirector();
    const float scales[] = {10000,
                            1e30f,
                            std::numeric_limits<float>::infinity(),
                            -1e30f,
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (const float scale : scales) {
        director->setContentScaleFactor(scale);
        const Ref<myCCRenderToTextureHelper> helper = myCCRenderToTextureHelper::create(64, 64);
        if (scale > 0) {
            EXPECT_FALSE(helper) << scale;
        } else if (helper) {
            EXPECT_EQ(helper->getTexture2D()->getPixelsWide(), 1u) << scale;
        }
    }
    director->setContentScaleFactor(1);
    const Ref<myCCRenderToTextureHelper> helper = myCCRenderToTextureHelper::create(64, 64);
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->getTexture2D()->getPixelsWide(), 64u);
}

}  // namespace
}  // namespace quellix
