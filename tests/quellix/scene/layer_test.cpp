#include "quellix/scene/layer.h"

#include <gmock/gmock.h>

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "quellix/base/director.h"
#include "quellix/input/touch.h"
#include "quellix/input/touch_dispatcher.h"
#include "quellix/platform/application.h"
#include "quellix/platform/egl_view.h"
#include "quellix/scene/scene.h"
#include "support/engine_host.h"
#include "support/log_capture.h"
#include "support/recording_script_engine.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

/// Script functions for the layers' touch and key events: each notes "HANDLER:EVENT X,Y" and answers its claim.
class LayerScriptEngine : public RecordingScriptEngine {
public:
    static LayerScriptEngine& install() {
        auto engine = std::make_unique<LayerScriptEngine>();
        LayerScriptEngine& installed = *engine;
        myCCScriptEngineManager::sharedManager()->setScriptEngine(std::move(engine));
        return installed;
    }

    std::vector<std::string> log;
    std::map<int, int> claims;                     // by handler; 1 when absent
    std::map<int, std::function<void()>> onEvent;  // by handler

    int executeLayerTouchEvent(int handler, TouchEvent event, const CCPoint& at) override {
        return note(handler, std::to_string(static_cast<int>(event)) + " " + std::to_string(std::lround(at.x)) + "," +
                                 std::to_string(std::lround(at.y)));
    }
    int executeLayerTouchesEvent(int handler, TouchEvent event, std::span<const kmVec2> inView) override {
        std::string text = "set" + std::to_string(static_cast<int>(event));
        for (const kmVec2& at : inView)
            text += " " + std::to_string(std::lround(at.x)) + "," + std::to_string(std::lround(at.y));
        return note(handler, text);
    }
    int executeLayerKeypadEvent(int handler, KeypadEvent key) override {
        return note(handler, "key" + std::to_string(static_cast<int>(key)));
    }

private:
    int note(int handler, const std::string& text) {
        log.push_back(std::to_string(handler) + ":" + text);
        if (auto found = onEvent.find(handler); found != onEvent.end()) {
            const std::function<void()> action = found->second;
            action();
        }
        auto claim = claims.find(handler);
        return claim == claims.end() ? 1 : claim->second;
    }
};

/// Runs the scene that the test builds, as the device's launch does.
class SceneApplication : public CCApplication {
public:
    explicit SceneApplication(std::function<void(myCCScene*)> build) : m_build(std::move(build)) {}

    bool applicationDidFinishLaunching() override {
        myCCDirector* director = myCCDirector::sharedDirector();
        director->setOpenGLView(CCEGLView::sharedOpenGLView());
        myCCScene* scene = myCCScene::create();
        m_build(scene);
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    std::function<void(myCCScene*)> m_build;
};

/// A window of 960 x 640 whose centre is the world's origin; every layer covers 100 x 100 from its position.
class Layers : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.gl()); }
    void TearDown() override { CCApplication::setFactory(nullptr); }

    /// Starts the engine with the scene that `build` fills, and draws one frame.
    void start(std::function<void(myCCScene*)> build) {
        CCApplication::setFactory([build] { return new SceneApplication(build); });
        host.init();
        host.frame();
    }
    /// A one-by-one layer with a swallowing script touch handler of the given priority.
    static myCCLayer* scriptLayer(int handler, int priority = 5, float x = 0, float y = 0) {
        myCCLayer* layer = myCCLayer::create();
        layer->setContentSize(CCSize(100, 100));
        layer->setPosition(x, y);
        layer->registerScriptTouchHandler(handler, false, priority, true);
        layer->setTouchEnabled(true);
        return layer;
    }
    static int priorityOf(myCCLayer* layer) {
        CCTouchHandler* handler = myCCDirector::sharedDirector()->getTouchDispatcher()->findHandler(layer);
        return handler ? handler->getPriority() : -1;
    }
    /// A tap at a world point.
    void tap(float x, float y) {
        host.touchBegin(0, x + 480, 320 - y);
        host.touchEnd(0, x + 480, 320 - y);
    }
    static bool hits(myCCLayer* layer, float x, float y) {
        const Ref<CCTouch> touch = makeRef<CCTouch>();
        touch->setTouchInfo(0, x + 480, 320 - y);
        return layer->touchHitInside(touch.get());
    }

    LogCapture capture;
    LayerScriptEngine& engine = LayerScriptEngine::install();
    EngineHost host;
};

TEST_F(Layers, TheLayerDrawnLastIsAskedFirstAndSwallows) {
    myCCLayer* bottom = nullptr;
    myCCLayer* top = nullptr;
    start([&](myCCScene* scene) {
        scene->addChild(bottom = scriptLayer(1));
        scene->addChild(top = scriptLayer(2));
    });
    // The scripts' priorities give way to the draw order.
    EXPECT_EQ(priorityOf(bottom), INT_MAX - 1);
    EXPECT_EQ(priorityOf(top), INT_MAX - 2);
    EXPECT_EQ(top->getTouchPriority(), INT_MAX - 2);
    tap(10, 20);
    EXPECT_THAT(engine.log, ElementsAre("2:0 10,20", "2:2 10,20"));

    // A touch that the top layer does not claim goes on to the one beneath.
    engine.log.clear();
    engine.claims[2] = 0;
    tap(10, 20);
    EXPECT_THAT(engine.log, ElementsAre("2:0 10,20", "1:0 10,20", "1:2 10,20"));
}

TEST_F(Layers, RenumberingReachesAHandlerThatRegisteredAgainWithItsScriptPriority) {
    myCCLayer* bottom = nullptr;
    myCCLayer* top = nullptr;
    myCCScene* running = nullptr;
    start([&](myCCScene* scene) {
        running = scene;
        scene->addChild(bottom = scriptLayer(1));
        scene->addChild(top = scriptLayer(2));
    });
    // Registered again, the bottom layer's handler has its entry's priority 5 and would be asked first.
    bottom->setTouchEnabled(false);
    bottom->setTouchEnabled(true);
    EXPECT_EQ(priorityOf(bottom), 5);
    EXPECT_EQ(bottom->getTouchPriority(), INT_MAX - 1);

    // The next renumbering gives the layer the number it already has, and its handler gets it too.
    running->addChild(myCCNode::create());
    host.frame();
    EXPECT_EQ(priorityOf(bottom), INT_MAX - 1);
    tap(10, 20);
    EXPECT_THAT(engine.log, ElementsAre("2:0 10,20", "2:2 10,20"));
}

TEST_F(Layers, HiddenLayersKeepTheirPrioritiesAndStillGetTouches) {
    myCCLayer* hidden = nullptr;
    myCCLayer* inner = nullptr;
    myCCLayer* shown = nullptr;
    start([&](myCCScene* scene) {
        scene->addChild(shown = scriptLayer(1));
        hidden = scriptLayer(2, -7);
        hidden->setVisible(false);
        hidden->addChild(inner = scriptLayer(3, -3));
        scene->addChild(hidden);
    });
    EXPECT_EQ(priorityOf(shown), INT_MAX - 1);
    EXPECT_EQ(priorityOf(hidden), -7);
    EXPECT_EQ(priorityOf(inner), -3);
    tap(10, 20);
    EXPECT_THAT(engine.log, ElementsAre("2:0 10,20", "2:2 10,20"));
}

TEST_F(Layers, AMultiTouchScriptLayerGetsSetsInViewCoordinatesAtPriorityZero) {
    myCCLayer* layer = nullptr;
    start([&](myCCScene* scene) {
        layer = myCCLayer::create();
        layer->setTouchMode(myCCLayer::kCCTouchesOneByOne);
        layer->registerScriptTouchHandler(4, true);
        layer->setTouchEnabled(true);
        scene->addChild(layer);
    });
    EXPECT_EQ(priorityOf(layer), INT_MAX - 1);  // standard handlers are renumbered too
    layer->setTouchEnabled(false);
    layer->setTouchEnabled(true);
    EXPECT_EQ(priorityOf(layer), 0);
    EXPECT_FALSE(layer->isSwallowTouchEvents());
    host.touchBegin(0, 500, 300);
    EXPECT_THAT(engine.log, ElementsAre("4:set0 500,300"));
}

TEST_F(Layers, AScriptLayerWithoutATouchHandlerClaimsNothing) {
    myCCLayer* layer = nullptr;
    start([&](myCCScene* scene) {
        layer = myCCLayer::create();
        layer->setTouchMode(myCCLayer::kCCTouchesOneByOne);
        layer->setTouchEnabled(true);
        scene->addChild(layer);
        scene->addChild(scriptLayer(1, 5, -200, -200));
    });
    EXPECT_TRUE(layer->isSwallowTouchEvents());
    tap(10, 20);
    EXPECT_THAT(engine.log, IsEmpty());
}

TEST_F(Layers, ATouchHandlerMayRemoveItsLayer) {
    myCCLayer* top = nullptr;
    start([&](myCCScene* scene) {
        scene->addChild(scriptLayer(1));
        scene->addChild(top = scriptLayer(2));
    });
    engine.onEvent[2] = [&] { top->removeFromParent(); };
    tap(10, 20);
    // Claimed and removed at once: its end is not delivered to it, and the next touch reaches the one beneath.
    tap(10, 20);
    host.frame();
    EXPECT_THAT(engine.log, ElementsAre("2:0 10,20", "1:0 10,20", "1:2 10,20"));
}

TEST_F(Layers, TheHitRectangleIsScaledAndClippedByTheAncestors) {
    myCCLayer* outer = nullptr;
    myCCLayer* inner = nullptr;
    start([&](myCCScene* scene) {
        outer = scriptLayer(1, 5, 0, 0);
        inner = scriptLayer(2, 5, 10, 10);
        outer->addChild(inner);
        scene->addChild(outer);
    });
    struct Case {
        float outerScaleX, innerScale;
        bool innerClipping;
        float x, y;
        bool hit;
    };
    const Case cases[] = {
        {1, 1, true, 11, 11, true},    {1, 1, true, 105, 50, false},  // inside the inner layer, outside the outer one
        {1, 1, true, 9, 50, false},                                   // left of the inner layer
        {1, 1, false, 5, 50, true},                                   // no clipping of its own
        {1, 1, false, 150, 50, false},                                // still inside its parent only
        {1, 2, true, 60, 60, true},  // within the outer layer, in the inner one scaled by 2
    };
    for (const Case& c : cases) {
        outer->setScaleX(c.outerScaleX);
        inner->setScale(c.innerScale);
        inner->setEventClipping(c.innerClipping);
        EXPECT_EQ(hits(inner, c.x, c.y), c.hit) << c.x << "," << c.y << " scale " << c.innerScale;
    }
}

TEST_F(Layers, AMirroredLayerKeepsItsUnscaledRectangle) {
    myCCNode* mirror = nullptr;
    myCCLayer* layer = nullptr;
    start([&](myCCScene* scene) {
        mirror = myCCNode::create();
        mirror->setScaleX(-1);
        layer = scriptLayer(1, 5, 0, 0);
        layer->setScale(2);
        mirror->addChild(layer);
        scene->addChild(mirror);
    });
    // The origin lies at the mirror image of (0, 0), and the width is 100 x 1, not 100 x -2.
    const CCPoint origin = layer->convertToWorldSpace(CCPoint(0, 0));
    EXPECT_TRUE(hits(layer, origin.x + 1, origin.y + 1));
    EXPECT_TRUE(hits(layer, origin.x + 100, origin.y + 100 * 2));
    EXPECT_FALSE(hits(layer, origin.x + 101, origin.y + 1));
    EXPECT_FALSE(hits(layer, origin.x - 1, origin.y + 1));
}

TEST_F(Layers, SettingsWaitForTheLayerToRun) {
    Ref<myCCLayer> layer = myCCLayer::create();
    layer->setTouchMode(myCCLayer::kCCTouchesOneByOne);
    layer->setTouchEnabled(true);
    layer->setSwallowTouchEvents(true);
    EXPECT_FALSE(layer->isSwallowTouchEvents());  // the dispatcher has no handler of it yet
    EXPECT_EQ(myCCDirector::sharedDirector()->getTouchDispatcher()->findHandler(layer.get()), nullptr);

    layer->setTouchPriority(3);
    layer->setEventClipping(false);
    layer->setKeypadEnabled(true);
    Ref<myCCLayer> copy = static_cast<myCCLayer*>(layer->clone(myCCLayer::create()));
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_EQ(copy->getTouchMode(), myCCLayer::kCCTouchesOneByOne);
    EXPECT_EQ(copy->getTouchPriority(), 3);
    EXPECT_FALSE(copy->isEventClipping());
    EXPECT_FALSE(copy->isKeypadEnabled());  // not a cloned setting

    EXPECT_EQ(layer->clone(nullptr), nullptr);
    layer->addChild(nullptr);
    const std::string logged = capture.take();
    EXPECT_THAT(logged, HasSubstr("clone is not implemeted in CCLayer"));
    EXPECT_THAT(logged, HasSubstr("Argument must be non-nil"));
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

TEST_F(Layers, TheMenuKeyReachesTheKeypadHandlerWhileTheLayerRuns) {
    myCCLayer* layer = nullptr;
    start([&](myCCScene* scene) {
        layer = myCCLayer::create();
        layer->registerScriptKeypadHandler(9);
        layer->setKeypadEnabled(true);
        scene->addChild(layer);
    });
    EXPECT_TRUE(host.keyDown(82));
    layer->setKeypadEnabled(false);
    host.keyDown(82);
    EXPECT_THAT(engine.log, ElementsAre("9:key2"));
}

}  // namespace
}  // namespace quellix
