/*
 * Lets a test drive the engine through a Lua script. `start` joins a fixed prelude to the test's
 * script and registers a factory; the application it makes runs the joined text at launch.
 * Afterwards `run` and `eval` use the same shared Lua engine, so globals that the script sets stay
 * reachable between calls. SetUp writes the images first, since scripts load them by path, and
 * TearDown clears the shared factory and script engine for the next test.
 */
#include "control_host.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "quellix/base/director.h"
#include "quellix/platform/application.h"
#include "quellix/platform/egl_view.h"
#include "quellix/sprites/image.h"
#include "resources/service/res_service.h"
#include "shell/composition.h"
#include "shell/lua/lua_engine.h"
#include "support/frame_file.h"

extern int tolua_test_images_open(lua_State* L);

namespace quellix {
namespace {

/// Starts the Lua engine and lets a script build and run the first scene.
class ScriptApplication : public CCApplication {
public:
    ScriptApplication(std::string script, std::string root) : m_script(std::move(script)), m_root(std::move(root)) {}

    bool applicationDidFinishLaunching() override {
        myCCDirector::sharedDirector()->setOpenGLView(CCEGLView::sharedOpenGLView());
        // Files under "/res" come from the test's directory.
        myResService* service = myResService::sharedResService();
        service->SetGameRootPath(m_root + "/");
        service->SetGameTempRootPath(m_root + "/tmp");
        service->AddDevelopFilePack("/res", "develop");
        myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
        // The manager takes ownership of the shared engine here, so nothing else may delete it;
        // the raw pointer stays usable as long as the manager keeps it.
        myCCScriptEngineManager::sharedManager()->setScriptEngine(std::unique_ptr<CCScriptEngineProtocol>(engine));
        // The test bindings go into the Lua state before the script runs, so that its first line
        // can already use them.
        tolua_test_images_open(engine->getLuaState());
        return engine->executeString(m_script.c_str()) == 0;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    std::string m_script;
    std::string m_root;
};

using Rgba = std::array<uint8_t, 4>;

/// Writes an RGBA image whose pixel (x, y), y from the top, has the colour that `colour` gives.
template <class F>
void writeImage(const std::string& path, int width, int height, F colour) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = colour(x, y);
            pixels.insert(pixels.end(), c.begin(), c.end());
        }
    }
    CCImage image;
    // A failed assertion leaves only this function, and the caller goes on with its next image.
    ASSERT_TRUE(image.myinitWithImageData(pixels.data(), static_cast<int>(pixels.size()), kImageFormatRawData, width,
                                          height, 8));
    ASSERT_TRUE(image.saveToFile(path.c_str(), false));
}

}  // namespace

void ControlHost::SetUp() {
    ASSERT_TRUE(host.gl());
    composeSubsystems();
    // A 30 × 30 image of nine 10 × 10 squares, each of its own colour, read row by row from the top.
    static constexpr Rgba kNine[9] = {{255, 0, 0, 255},     {0, 255, 0, 255},   {0, 0, 255, 255},
                                      {255, 255, 0, 255},   {255, 0, 255, 255}, {0, 255, 255, 255},
                                      {255, 255, 255, 255}, {128, 0, 0, 255},   {0, 128, 0, 255}};
    // Integer division picks the square: pixel (25, 12) gives 1 * 3 + 2 = 5, the cyan one.
    writeImage(directory / "nine.png", 30, 30, [](int x, int y) { return kNine[(y / 10) * 3 + x / 10]; });
    writeImage(directory / "white.png", 8, 8, [](int, int) { return Rgba{255, 255, 255, 255}; });
    writeImage(directory / "blue.png", 10, 10, [](int, int) { return Rgba{0, 0, 255, 255}; });
}

void ControlHost::TearDown() {
    CCApplication::setFactory(nullptr);
    myCCScriptEngineManager::purgeSharedManager();
}

void ControlHost::start(const std::string& script) {
    // The path lands inside single quotes in Lua, so it must hold neither a quote nor a backslash.
    // `logged` empties the log, so each call gives only the notes made since the last.
    const std::string prelude = "DIR = '" + directory.path() + "'\n" + R"(
        log = {}
        function note(text) log[#log + 1] = tostring(text) end
        function logged() local text = table.concat(log, ' ') log = {} return text end
        function sprite(name) return TestImages:sprite(DIR .. '/' .. name) end
        scene = CCScene:create()
        root = CCLayer:create()
        -- The layer covers the window's upper right quarter: let it pass every touch.
        root:setEventClipping(false)
        scene:addChild(root)
        CCDirector:sharedDirector():runWithScene(scene)
    )";
    // The lambda keeps copies of the script and path, as the factory stays registered after this
    // function has returned.
    CCApplication::setFactory(
        [script = prelude + script, root = directory.path()] { return new ScriptApplication(script, root); });
    host.init();
    host.frame();
}

void ControlHost::run(const std::string& code) {
    // The message is built only on failure, so a passing run leaves the captured log untouched.
    ASSERT_EQ(myCCLuaEngine::defaultEngine()->executeString(code.c_str()), 0) << code << "\n" << capture.take();
}

std::string ControlHost::eval(const std::string& expression) {
    // executeString hands back only a status, so the value travels through a global.
    run("result_ = tostring(" + expression + ")");
    lua_State* L = myCCLuaEngine::defaultEngine()->getLuaState();
    lua_getglobal(L, "result_");
    // Lua owns the characters, so they are copied before the pop.
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(none)";
    lua_pop(L, 1);
    return text;
}

void ControlHost::frames(int count, int milliseconds) {
    for (int i = 0; i < count; ++i) host.frame(milliseconds);
}

uint32_t ControlHost::pixelAt(float x, float y) {
    // Here y grows upwards as in the world, while touches flip it: point (20, 20) is pixel (500,
    // 340) but touch (500, 300).
    return host.gl().pixel(static_cast<int>(kWidth / 2.0f + x), static_cast<int>(kHeight / 2.0f + y));
}

void ControlHost::saveFrame(const std::string& name) {
    EXPECT_TRUE(saveFrameFile(host.gl().readPixels(), kWidth, kHeight, QUELLIX_TEST_OUTPUT "/" + name));
}

std::string ControlHost::pendingDialog() {
    return host.callStaticString("org/quellix/lib/QuellixHelper", "getPendingDialog").value_or("");
}

void ControlHost::answerDialog(const std::string& text) {
    // NewStringUTF reads modified UTF-8, which differs from plain UTF-8 for characters past
    // U+FFFF. The local reference is deleted by hand below, as no return to Java frees it here.
    jstring answer = host.env()->NewStringUTF(text.c_str());
    EXPECT_TRUE(host.callStatic("org/quellix/lib/QuellixHelper", "answerDialog", "(Ljava/lang/String;)V", answer));
    host.env()->DeleteLocalRef(answer);
}

}  // namespace quellix
