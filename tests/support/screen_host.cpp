/*
 * Runs a small application against a test's own directory and lets the test touch the screen and
 * read pixels. `start` registers a factory for `ScreenApplication`, then initialises the host and
 * draws one frame. On launch the application sets the resource paths, installs a Lua engine, runs
 * the test's tables and has the test's function fill the first scene. `SetUp` has to come first,
 * and `TearDown` removes the factory and the script manager.
 */
#include "support/screen_host.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "quellix/base/director.h"
#include "quellix/platform/application.h"
#include "quellix/platform/egl_view.h"
#include "quellix/scene/game_scene.h"
#include "quellix/scene/scene.h"
#include "quellix/sprites/image.h"
#include "resources/service/res_service.h"
#include "shell/composition.h"
#include "shell/lua/lua_engine.h"
#include "support/frame_file.h"
#include "support/sample_writer.h"

namespace quellix {
namespace {

/// Sets the roots, runs the tables and lets the test build the first scene.
class ScreenApplication : public CCApplication {
public:
    ScreenApplication(std::string tables, std::string root, std::function<void(myCCScene*)> build, bool gameScene)
        : m_tables(std::move(tables)), m_build(std::move(build)), m_gameScene(gameScene) {
        setResourceRootPath(root);
        setCachePath(root + "/cache");
    }

    bool applicationDidFinishLaunching() override {
        myCCDirector* director = myCCDirector::sharedDirector();
        director->setOpenGLView(CCEGLView::sharedOpenGLView());
        myResService* service = myResService::sharedResService();
        service->SetGameRootPath(getResourceRootPath() + "/");
        service->SetGameTempRootPath(getCachePath());
        service->AddDevelopFilePack("/res|/platform", "develop");
        myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
        // The manager takes ownership; the plain pointer remains usable below because the manager
        // keeps the engine.
        myCCScriptEngineManager::sharedManager()->setScriptEngine(std::unique_ptr<CCScriptEngineProtocol>(engine));
        // Run before the scene is built, so that the builder can rely on the tables; a script
        // error makes the launch fail.
        if (engine->executeString(m_tables.c_str()) != 0) return false;
        myCCScene* scene = m_gameScene ? CCGameScene::create() : myCCScene::create();
        m_build(scene);
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void FilmPlayEnd() override { ++s_filmEnds; }

    // Static, so `filmEnds` can read it without holding the application; `SetUp` sets it back to 0
    // for each test.
    static inline int s_filmEnds = 0;

private:
    std::string m_tables;
    std::function<void(myCCScene*)> m_build;
    bool m_gameScene;
};

}  // namespace

void ScreenHost::SetUp() {
    ScreenApplication::s_filmEnds = 0;
    ASSERT_TRUE(host.gl());
    composeSubsystems();
}

void ScreenHost::TearDown() {
    CCApplication::setFactory(nullptr);
    myCCScriptEngineManager::purgeSharedManager();
}

void ScreenHost::start(const std::string& tables, std::function<void(myCCScene*)> build) {
    // Path and `gameScene` are copied now, so a change to `gameScene` after this call has no
    // effect on the application.
    CCApplication::setFactory([tables, build = std::move(build), root = directory.path(), game = gameScene] {
        return new ScreenApplication(tables, root, build, game);
    });
    host.init();
    host.frame();
}

void ScreenHost::frames(int count, int milliseconds) {
    for (int i = 0; i < count; ++i) host.frame(milliseconds);
}

bool ScreenHost::framesUntil(const std::function<bool()>& done) { return host.framesUntil(done); }

void ScreenHost::tap(float x, float y) {
    down(x, y);
    up(x, y);
    frames(20);
}

// Coordinates count from the middle of the screen: at 960 by 640, (-100, 50) reads the pixel at
// (380, 370).
uint32_t ScreenHost::pixelAt(float x, float y) {
    return host.gl().pixel(static_cast<int>(m_width / 2.0f + x), static_cast<int>(m_height / 2.0f + y));
}

std::string ScreenHost::colourAt(float x, float y) { return colourName(pixelAt(x, y)); }

void ScreenHost::saveFrame(const std::string& name) {
    EXPECT_TRUE(saveFrameFile(host.gl().readPixels(), m_width, m_height, QUELLIX_TEST_OUTPUT "/" + name));
}

int ScreenHost::filmEnds() { return ScreenApplication::s_filmEnds; }

void ScreenHost::writePicture(const std::string& path, int width, int height, std::array<uint8_t, 3> colour) {
    // The path may name folders that do not exist yet, and the image is saved into them.
    std::filesystem::create_directories(std::filesystem::path(directory / path).parent_path());
    std::vector<uint8_t> pixels;
    // Four bytes a pixel with full alpha: a picture of 2 by 3 takes 24 bytes.
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {colour[0], colour[1], colour[2], 255});
    CCImage image;
    ASSERT_TRUE(image.myinitWithImageData(pixels.data(), static_cast<int>(pixels.size()), kImageFormatRawData, width,
                                          height, 8));
    ASSERT_TRUE(image.saveToFile((directory / path).c_str(), true));
}

void ScreenHost::writeCsprite(const std::string& path, const std::string& description) {
    std::filesystem::create_directories(std::filesystem::path(directory / path).parent_path());
    runSampleWriter("csprite", directory / path, description);
}

}  // namespace quellix
