/*
 * Runs the director's main loop one frame at a time on an off-screen GL surface and checks scene
 * changes, time steps, shutdown, drawing, view scaling and the statistics labels. A manual clock
 * supplies the time; scenes note their events in a list, a scheduled target records the deltas,
 * and pixels, GL state and captured log lines show the rest. The director is shared by the whole
 * process, so each test's teardown ends it and allows a new one, which keeps scenes, schedule and
 * the ended state from reaching the next test.
 */
#include <GLES2/gl2.h>
#include <gmock/gmock.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "foundation/io/whole_file.h"
#include "foundation/log/log.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/base/configuration.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/platform/egl_view.h"
#include "quellix/renderer/custom_command.h"
#include "quellix/scene/node.h"
#include "quellix/scene/scene.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::ElementsAre;

/// A scene that notes its life as "NAME:event".
class NotedScene : public myCCScene {
public:
    // The list is held by reference and must outlive the scene. The flag is optional; if given, it
    // must outlive the scene too, as the destructor sets it.
    NotedScene(std::vector<std::string>& log, std::string name, bool* destroyed = nullptr)
        : m_log(log), m_name(std::move(name)), m_destroyed(destroyed) {}
    ~NotedScene() override {
        if (m_destroyed) *m_destroyed = true;
    }
    void onEnter() override {
        // The base class runs first, here and in the two methods below, so a note means that the
        // step is complete.
        myCCScene::onEnter();
        m_log.push_back(m_name + ":enter");
    }
    void onExit() override {
        myCCScene::onExit();
        m_log.push_back(m_name + ":exit");
    }
    void cleanup() override {
        myCCScene::cleanup();
        m_log.push_back(m_name + ":cleanup");
    }
    // Does not call the base class, so children of such a scene are not drawn and the surface
    // shows the bare background.
    void visit() override { m_log.push_back(m_name + ":visit"); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    bool* m_destroyed;
};

/// Notes the delta of each scheduler update, and may act once inside one.
class Updates : public CCObject {
public:
    void update(float dt) override {
        deltas.push_back(dt);
        // The member is emptied before the call, so the action runs once even if it leads to
        // another update or sets a new action for the next one.
        if (once) std::exchange(once, nullptr)();
    }
    std::vector<float> deltas;
    std::function<void()> once;
};

// Counts occurrences that do not overlap: "aa" is in "aaaa" twice. The part must not be empty, or
// the search would not move on.
size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

std::string textOf(const std::optional<Bytes>& bytes) {
    // The marker makes a missing file look different from an empty one in a failed test's message.
    return bytes ? std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : "<none>";
}

/// Ends the shared director without purging the process's caches, unless a test ended it already: each test has a
/// director of its own, as in a process of its own, and its scenes, stack, frame count and schedule go with it.
void endDirector() {
    // Once ended, sharedDirector returns null, so the check comes first. The view outlives the
    // director, so its pointer to the touch delegate is cleared before the release.
    if (myCCDirector::hasSharedDirector()) {
        CCEGLView::sharedOpenGLView()->setTouchDelegate(nullptr);
        myCCDirector::sharedDirector()->release();
    }
    // Lifts the ended state, without which sharedDirector would go on returning null in the tests
    // that follow.
    myCCDirector::restartForTests();
}

/// A director drawing into a 960 x 640 off-screen surface, on a clock that the test moves.
class DirectorFrameTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl);
        // The size is set before the director takes the view, so that it starts from a 960 x 640
        // window.
        view->setFrameSize(960, 640);
        director->setOpenGLView(view);
        director->getScheduler()->scheduleUpdateForTarget(updates, 0, false);
    }
    void TearDown() override { endDirector(); }

    /// One render call, `milliseconds` after the previous one.
    void frame(int milliseconds = 16) {
        // The clock moves before the loop runs, so this frame's delta is the given time. A
        // negative number sets the clock back.
        clock.advanceMilliseconds(milliseconds);
        director->mainLoop();
    }
    Ref<NotedScene> scene(const char* name, bool* destroyed = nullptr) {
        return Ref<NotedScene>::adopt(new NotedScene(log, name, destroyed));
    }

    // Members are made from top to bottom, so the log capture, the GL context and the clock are in
    // place before the director and view are fetched.
    LogCapture capture;
    GlContext gl{960, 640};
    ManualClock clock;
    myCCDirector* director = myCCDirector::sharedDirector();
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    Ref<Updates> updates = makeRef<Updates>();
    // Scenes write here through a reference. TearDown ends the director, and the scenes it holds,
    // before this list goes.
    std::vector<std::string> log;
};

TEST_F(DirectorFrameTest, APushedSceneRunsFromTheNextFrameAndThoseBelowWait) {
    director->runWithScene(scene("A"));
    director->pushScene(scene("B"));
    frame();
    // A was covered before any frame ran, so it has not been entered; its enter comes below, once
    // B is popped and cleaned up.
    EXPECT_THAT(log, ElementsAre("B:enter", "B:visit"));
    EXPECT_EQ(director->getSceneCount(), 2u);

    log.clear();
    director->popScene();
    frame();
    EXPECT_THAT(log, ElementsAre("B:exit", "B:cleanup", "A:enter", "A:visit"));
}

TEST_F(DirectorFrameTest, APausedDirectorDrawsNothingAndResumesWithAZeroDelta) {
    director->runWithScene(scene("A"));
    frame(20);
    EXPECT_NEAR(updates->deltas.back(), 0.020f, 1e-5);
    const uint32_t drawn = director->getTotalFrames();

    director->pause();
    // The second pause must not take the slow interval of 0.25 s for the one to restore: after
    // resuming, the interval is 1/60 s again.
    director->pause();
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.25);
    frame(250);
    frame(250);
    // The loop ran twice while paused, but neither pass counted as a frame or reached the
    // scheduler.
    EXPECT_EQ(director->getTotalFrames(), drawn);
    EXPECT_EQ(updates->deltas.size(), 1u);

    director->resume();
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    // The first frame after resuming gives zero, although 100 ms passed, so the time spent paused
    // does not reach the updates. The next one measures its own 30 ms.
    frame(100);
    frame(30);
    EXPECT_THAT(updates->deltas, ElementsAre(testing::_, 0.0f, testing::FloatNear(0.030f, 1e-5)));
}

TEST_F(DirectorFrameTest, AClockStepBackGivesZeroAndAStallOneLargeDelta) {
    director->runWithScene(scene("A"));
    frame();
    frame(-5000);
    // The step back gave zero but still moved the reference time. Measured from before that step,
    // this delta would be 85 s instead of 90 s. A long stall is passed on whole.
    frame(90'000);
    EXPECT_THAT(updates->deltas, ElementsAre(testing::_, 0.0f, testing::FloatNear(90.0f, 1e-3)));
}

TEST_F(DirectorFrameTest, RunningAsRobotSkipsOnlyTheScenesVisit) {
    director->runWithScene(scene("A"));
    director->SetRunAsRobot(true);
    frame();
    frame();
    // Entering the scene, the scheduler's updates and the frame count go on as usual; what is
    // missing are the two visits.
    EXPECT_THAT(log, ElementsAre("A:enter"));
    EXPECT_EQ(updates->deltas.size(), 2u);
    EXPECT_EQ(director->getTotalFrames(), 2u);
}

TEST_F(DirectorFrameTest, EmptyingTheStackInsideAFrameNeverSwitchesToTheFreedScene) {
    director->runWithScene(scene("A"));
    frame();
    bool destroyed = false;
    // Runs inside the scheduler's update, in the middle of a frame. B takes A's place on the stack
    // and is popped at once, which leaves the stack empty while A is still the running scene.
    updates->once = [&] {
        director->replaceScene(scene("B", &destroyed));
        director->popScene();
    };
    frame();
    // B left the stack before it ran, and is gone; A saw the frame out and is purged at the next pass.
    EXPECT_TRUE(destroyed);
    EXPECT_THAT(log, ElementsAre("A:enter", "A:visit", "A:visit"));
    // This pass does the purge: A gets its exit and cleanup, with no further visit.
    frame();
    EXPECT_TRUE(myCCDirector::hasEnded());
    EXPECT_FALSE(myCCDirector::hasSharedDirector());
    EXPECT_THAT(log, ElementsAre("A:enter", "A:visit", "A:visit", "A:exit", "A:cleanup"));
}

TEST_F(DirectorFrameTest, TheEndPurgesWithoutDrawingAndStillDrainsThePool) {
    director->runWithScene(scene("A"));
    frame();
    bool destroyed = false;
    (new NotedScene(log, "pending", &destroyed))->autorelease();
    // Asks for the end; the purge itself happens in the next pass of the main loop.
    director->end();
    frame();
    // The scene belonged to the autorelease pool alone, so its death shows that the last pass
    // drained the pool.
    EXPECT_TRUE(destroyed);
    // The one delta is from the first frame: the ending pass neither updates the scheduler nor
    // visits the scene.
    EXPECT_EQ(updates->deltas.size(), 1u);
    EXPECT_THAT(log, ElementsAre("A:enter", "A:visit", "A:exit", "A:cleanup"));
    EXPECT_FALSE(myCCDirector::hasSharedDirector());
    EXPECT_TRUE(view->hasEnded());
    EXPECT_EQ(view->getTouchDelegate(), nullptr);
}

TEST_F(DirectorFrameTest, AfterTheEndNoDirectorIsMadeAgainAndLateCallersGetNone) {
    director->runWithScene(scene("A"));
    frame();
    director->end();
    frame();
    ASSERT_TRUE(myCCDirector::hasEnded());
    // The director's end closed the log it wrote to.
    LogCapture after;

    EXPECT_EQ(myCCDirector::sharedDirector(), nullptr);
    // Asked twice on purpose: both calls give null, but the message below is expected once.
    EXPECT_EQ(myCCDirector::sharedDirector(), nullptr);
    EXPECT_FALSE(myCCDirector::hasSharedDirector());
    EXPECT_EQ(countOf(after.take(), "no director is made again"), 1u);
    // A node that a late caller makes has no scheduler to run on, and says so by doing nothing.
    const Ref<myCCNode> late = makeRef<myCCNode>();
    // These calls would normally go through the director's scheduler and action manager. With no
    // director they must return without using either and without bringing one to life, which is
    // checked after them.
    late->scheduleUpdate();
    late->schedule(static_cast<SEL_SCHEDULE>(&myCCNode::update), 0, 0, 0);
    EXPECT_EQ(late->runAction(nullptr), nullptr);
    EXPECT_EQ(late->numberOfRunningActions(), 0u);
    late->pauseSchedulerAndActions();
    EXPECT_FALSE(myCCDirector::hasSharedDirector());

    myCCDirector::restartForTests();
    EXPECT_FALSE(myCCDirector::hasEnded());
    EXPECT_NE(myCCDirector::sharedDirector(), nullptr);
}

TEST_F(DirectorFrameTest, ClearsToTheBackColourEveryFrame) {
    director->runWithScene(scene("A"));
    frame();
    // Pixels read as red, green, blue and alpha from the highest byte down, so this is opaque
    // black and 0xFF0000FF is opaque red.
    EXPECT_EQ(gl.pixel(5, 5), 0x000000FFu);
    director->setBackColor({1, 0, 0, 1});
    frame();
    EXPECT_EQ(gl.pixel(5, 5), 0xFF0000FFu);
    // A point near the opposite corner shows that the clear covers the whole surface.
    EXPECT_EQ(gl.pixel(955, 635), 0xFF0000FFu);
}

/// Queues a command that paints the bottom-left corner green.
class CornerPainter : public myCCNode {
public:
    CornerPainter() {
        // The function runs when the director works through its queue, not while draw is called.
        m_command.func = [] {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 8, 8);
            glClearColor(0, 1, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            // Clear colour and scissor test are state of the GL context, so both are put back for
            // whatever clears next; a scissor left on would limit that clear to the corner.
            glClearColor(0, 0, 0, 1);
            glDisable(GL_SCISSOR_TEST);
        };
    }
    // The queue gets a pointer to the command, which is why it is a member: a local one would be
    // gone before the queue runs.
    void draw() override { myCCDirector::sharedDirector()->addCommand(&m_command); }

private:
    CustomCommand m_command;
};

TEST_F(DirectorFrameTest, TheQueuedCommandsRunAfterTheVisit) {
    // A plain scene, because NotedScene's visit does not reach its children.
    myCCScene* scene = myCCScene::create();
    scene->addChild(Ref<CornerPainter>::adopt(new CornerPainter));
    director->runWithScene(scene);
    frame();
    // Pixel (2, 2) lies inside the painted 8 x 8 corner and (20, 20) outside it. Green here also
    // shows that the command ran after the frame's clear, which would have wiped it.
    EXPECT_EQ(gl.pixel(2, 2), 0x00FF00FFu);
    EXPECT_EQ(gl.pixel(20, 20), 0x000000FFu);
}

TEST_F(DirectorFrameTest, TheViewScalesPointsToPixelsForTheScissor) {
    view->setDesignResolutionSize(480, 320);
    // The scale is 960 / 480 = 2 on both axes, so 10, 20, 100, 50 in points becomes 20, 40, 200,
    // 100 in pixels. getScissorRect turns the box back into points.
    view->setScissorInPoints(10, 20, 100, 50);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_THAT(box, ElementsAre(20, 40, 200, 100));
    const CCRect rect = view->getScissorRect();
    EXPECT_EQ(rect.origin.x, 10);
    EXPECT_EQ(rect.size.height, 50);
    glEnable(GL_SCISSOR_TEST);
    // The test was switched on by a direct GL call, so the view must report GL's own state.
    EXPECT_TRUE(view->isScissorEnabled());
    glDisable(GL_SCISSOR_TEST);

    // A rectangle past int's range in pixels is held to it, not wrapped: far off and endless, it covers the window.
    constexpr int kMost = std::numeric_limits<int>::max(), kLeast = std::numeric_limits<int>::min();
    const float endless = std::numeric_limits<float>::infinity();
    view->setScissorInPoints(-1e30f, -endless, 1e30f, endless);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_THAT(box, ElementsAre(kLeast, kLeast, kMost, kMost));
    // A NaN has no integer value; it is expected to become 0, while the other three numbers scale
    // by 2 as usual.
    view->setScissorInPoints(std::numeric_limits<float>::quiet_NaN(), 0, 100, 50);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_THAT(box, ElementsAre(0, 0, 200, 100)) << "as the device converts";
}

TEST_F(DirectorFrameTest, ADesignThatWouldScaleAPointToNothingOrWithoutEndIsRefused) {
    view->setDesignResolutionSize(480, 320);
    const float endless = std::numeric_limits<float>::infinity();
    struct Case {
        float width, height;
    };
    LogCapture log;
    // The first two would give an infinite scale, the two endless ones a scale of 0. The last two
    // give finite numbers that are still refused: 960 / 0.05 = 19200 pixels a point, and 640 /
    // 1e10, far below a thousandth of a pixel.
    for (const Case c : {Case{1e-45f, 320}, Case{480, 1e-45f}, Case{endless, 320}, Case{480, endless}, Case{0.05f, 320},
                         Case{480, 1e10f}}) {
        view->setDesignResolutionSize(c.width, c.height);
        EXPECT_EQ(view->getScaleX(), 2) << c.width << " x " << c.height;
        EXPECT_EQ(view->getScaleY(), 2) << c.width << " x " << c.height;
        EXPECT_EQ(view->getDesignResolutionSize().width, 480) << c.width << " x " << c.height;
    }
    const std::string lines = log.take();
    // 1e-45f is stored as the smallest float above zero, which prints as 1.4013e-45.
    EXPECT_NE(lines.find("view: a design resolution of 1.4013e-45 x 320 is refused on a frame of 960 x 640; it "
                         "stays 480 x 320"),
              std::string::npos)
        << lines;
    // The scale of 2 must still work both ways after the refusals: 100 points go to GL as 200
    // pixels and come back as 100.
    view->setScissorInPoints(10, 20, 100, 50);
    EXPECT_EQ(view->getScissorRect().size.width, 100);
    // A point of a tenth of a pixel, or of a thousand, still means something.
    view->setDesignResolutionSize(9600, 0.64f);
    // 960 / 9600 = 0.1 and 640 / 0.64 = 1000; both lie inside the accepted range, and the axes may
    // differ this much.
    EXPECT_FLOAT_EQ(view->getScaleX(), 0.1f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 1000);
}

TEST_F(DirectorFrameTest, WithoutBordersTheViewScalesEvenlyAndCutsOffTheLongerSide) {
    // A design of 4:3 on a frame of 3:2: the width fills the frame, and 40 pixels above and below are cut off.
    view->setDesignResolutionSize(400, 300, CCEGLView::ResolutionPolicy::kNoBorder);
    // The larger of 960 / 400 = 2.4 and 640 / 300 = 2.13 is used for both axes, so no part of the
    // frame stays empty.
    EXPECT_EQ(view->getScaleX(), 2.4f);
    EXPECT_EQ(view->getScaleY(), 2.4f);
    view->setScissorInPoints(0, 0, 400, 300);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // The design is 300 * 2.4 = 720 pixels high on a frame of 640. Half of the 80 left over lies
    // below the frame, hence the -40.
    EXPECT_THAT(box, ElementsAre(0, -40, 960, 720));
    EXPECT_NEAR(view->getVisibleSize().width, 400, 1e-3);
    // The visible part is given in points: 640 / 2.4 is about 266.7 of the 300, and it starts at
    // half the rest, about 16.7.
    EXPECT_NEAR(view->getVisibleSize().height, 640 / 2.4, 1e-3);
    EXPECT_NEAR(view->getVisibleOrigin().y, (300 - 640 / 2.4) / 2, 1e-3);
    EXPECT_NEAR(view->getVisibleOrigin().x, 0, 1e-3);
}

TEST_F(DirectorFrameTest, TheCameraScaleWidensTheTwoDimensionalProjection) {
    // The factor is set before the projection, so the matrices checked below are built with it.
    director->setCameraScaleFactor(2);
    director->setProjection(myCCDirector::kCCDirectorProjection2D);
    // The window's corners lie at twice the half window.
    const CCPoint topLeft = director->convertToGL(CCPoint(0, 0));
    // UI points start at the top left with y downwards, GL points at the centre with y upwards.
    // Half the window is 480 x 320, and the factor of 2 makes that 960 x 640.
    EXPECT_NEAR(topLeft.x, -960, 1e-3);
    EXPECT_NEAR(topLeft.y, 640, 1e-3);
    const CCPoint back = director->convertToUI(CCPoint(960, -640));
    EXPECT_NEAR(back.x, 960, 1e-3);
    EXPECT_NEAR(back.y, 640, 1e-3);
}

TEST_F(DirectorFrameTest, TheEndWritesBufferedLogLinesBeforeTheProcessGoes) {
    TempDirectory directory;
    CCOpenLog(director->getLogModule(), directory.path());
    CCLog(kLogWarning, "the last words");
    // Ending the view must write the buffered lines out, as the file is read straight after it and
    // nothing else here closes the log.
    view->end();
    EXPECT_THAT(textOf(readFile(directory.path() + "/client.log")), testing::HasSubstr("the last words"));
}

TEST_F(DirectorFrameTest, TheConfigurationReadsTheDriversLimits) {
    const myCCConfiguration* configuration = myCCConfiguration::sharedConfiguration();
    // 64 and 8 are the least that OpenGL ES 2.0 lets a driver offer, so these checks hold on any
    // conforming one.
    EXPECT_GE(configuration->getMaxTextureSize(), 64);
    EXPECT_GE(configuration->getMaxTextureUnits(), 8);
    EXPECT_TRUE(configuration->supportsNPOT());
    EXPECT_FALSE(myCCConfiguration::supportsShareableVAO());
    EXPECT_FALSE(configuration->checkForGLExtension("GL_NO_SUCH_extension"));
    EXPECT_THAT(capture.take(), testing::HasSubstr("vandrel: GL_MAX_TEXTURE_SIZE: "));
    // Drops the shared object, so limits read from this test's context are not kept for a later
    // one.
    myCCConfiguration::purgeConfiguration();
}

/// Statistics labels of the test's own: plain nodes of the text's length.
struct StatsLabels {
    // Sizes and nodes are in the order of creation, so one index means the same label in both.
    // Texts are in the order in which they were set, and grow with each refresh.
    std::vector<float> fontSizes;
    std::vector<std::string> texts;
    std::vector<myCCNode*> nodes;
};

// The parameters are the window's width, its height and the font size expected for it.
class DirectorStatsTest : public testing::TestWithParam<std::tuple<int, int, float>> {
protected:
    void TearDown() override {
        endDirector();
        // Also covers a test that a failed ASSERT cut short before it could take its services away
        // itself.
        myCCDirector::setServices({});
    }
};

TEST_P(DirectorStatsTest, LabelsScaleWithTheWindowAndStackFromTheBottomLeft) {
    const auto [width, height, fontSize] = GetParam();
    StatsLabels labels;
    DirectorServices services;
    services.createLabel = [&](const char* text, float size) {
        labels.fontSizes.push_back(size);
        myCCNode* label = new myCCNode;
        label->setContentSize(CCSize(10.0f * static_cast<float>(std::strlen(text)), 20));
        labels.nodes.push_back(label);
        return label;
    };
    services.setLabelText = [&](myCCNode*, const char* text) { labels.texts.push_back(text); };
    // 300 << 20 bytes are 300 MiB, which the memory label shows as " 300".
    services.memoryUsage = [] { return int64_t{300} << 20; };
    // The labels are made when the director takes its view, so the services must be in place
    // before that.
    myCCDirector::setServices(services);
    GlContext gl(width, height);
    ManualClock clock;
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    myCCDirector* director = myCCDirector::sharedDirector();
    director->setOpenGLView(view);
    EXPECT_THAT(labels.fontSizes, testing::Each(fontSize));
    ASSERT_EQ(labels.fontSizes.size(), 6u);
    // The FPS label lowest, the performance label highest and 100 further right; the origin is the centre.
    const float left = -static_cast<float>(width / 2), bottom = -static_cast<float>(height / 2);
    // For a 960 x 640 window, left is -480 and bottom is -320: the first label stands at (-460,
    // -310) and the last at (-365, -210).
    EXPECT_EQ(labels.nodes[0]->getPosition().x, 20 + left);
    EXPECT_EQ(labels.nodes[0]->getPosition().y, 10 + bottom);
    EXPECT_EQ(labels.nodes[5]->getPosition().x, 15 + 100 + left);
    EXPECT_EQ(labels.nodes[5]->getPosition().y, 110 + bottom);

    director->setDisplayStats(true);
    director->runWithScene(myCCScene::create());
    // 40 frames of 20 ms make 0.8 s, which passes the half second once, so the six texts are set
    // at least one time.
    for (int i = 0; i < 40; ++i) {
        clock.advanceMilliseconds(20);
        director->mainLoop();
    }
    // Refreshed once each half second: SPF, FPS, draws, CPU, memory in mebibytes and particles, at 50 frames a second.
    ASSERT_GE(labels.texts.size(), 6u);
    // 1 / 0.020 s = 50 frames a second.
    EXPECT_EQ(labels.texts[1], "50.0");
    EXPECT_EQ(labels.texts[4], " 300");
    // The services' functions refer to the labels above, which end with this body, so they are
    // taken away first.
    myCCDirector::setServices({});
}

// Half the window gives half the font size: 24 at 960 x 640 and 12 at 480 x 320.
INSTANTIATE_TEST_SUITE_P(Windows, DirectorStatsTest,
                         testing::Values(std::tuple{960, 640, 24.0f}, std::tuple{480, 320, 12.0f}));

}  // namespace
}  // namespace quellix
