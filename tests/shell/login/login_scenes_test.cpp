/*
 * Runs the two login scenes in a hosted game, from the drawn pixels and the touched buttons to the
 * request that the ticket server receives. The fixture builds a configuration and an application
 * that sets up resources, engine and cookies before it shows the scene under test. Taps enter as
 * touches and typed text as the answer to a Java dialog, so the scenes' own handlers do the work.
 * Results are read back from the server's request lines, the Lua tables, the frame buffer and the
 * captured log, which is also searched for the password and the ticket.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "extensions/controls/button.h"
#include "extensions/controls/edit_box.h"
#include "foundation/log/log.h"
#include "quellix/base/director.h"
#include "quellix/label/label_ttf.h"
#include "quellix/platform/application.h"
#include "quellix/platform/egl_view.h"
#include "resources/service/res_service.h"
#include "shell/composition.h"
#include "shell/config/lua_config.h"
#include "shell/login/login_module.h"
#include "shell/login/scenes/backgroup_login_scene.h"
#include "shell/login/scenes/default_login_scene.h"
#include "shell/lua/lua_engine.h"
#include "support/engine_host.h"
#include "support/frame_file.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/sample_writer.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr const char* kTicket = "T1CKET-5ecret";
// Holds the characters that carry meaning in a query, so an unescaped one would split or cut the
// value. Escaped, it reads p%25w%23d%3D%261.
constexpr const char* kPassword = "p%w#d=&1";

/// What the login server grants every request, unless a test answers otherwise.
std::string grant() {
    return reply("200 OK", std::string(R"({"status":1,"plat_user_name":"ann","ticket":")") + kTicket +
                               R"(","time":"1700000000","cm":"c9","ext1":"e1"})");
}

/// Sets the game's files and configuration up as the start-up leaves them, then shows the scene that the test
/// makes. Files of "/res", "/assets" and "/platform" come from the test's directory.
class LoginApplication : public CCApplication {
public:
    LoginApplication(std::string root, std::string configuration, std::function<myCCScene*()> makeScene)
        : m_root(std::move(root)), m_configuration(std::move(configuration)), m_makeScene(std::move(makeScene)) {}

    // The order matters: the cookie path has to be set before the configuration runs, because that
    // chunk writes the cookie file, and the configuration has to be read before a scene is made
    // from it.
    bool applicationDidFinishLaunching() override {
        myCCDirector* director = myCCDirector::sharedDirector();
        director->setOpenGLView(CCEGLView::sharedOpenGLView());
        myResService* service = myResService::sharedResService();
        service->SetGameRootPath(m_root + "/");
        service->SetGameTempRootPath(m_root + "/tmp");
        service->AddDevelopFilePack("/res|/assets|/platform", "develop");
        myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
        // The script manager takes ownership of the engine here; `engine` goes on as a plain
        // pointer, and TearDown() releases it by purging the manager.
        myCCScriptEngineManager::sharedManager()->setScriptEngine(std::unique_ptr<CCScriptEngineProtocol>(engine));
        engine->SetCookiePath(m_root.c_str());
        // A chunk that fails ends the launch before any scene exists, so start() then returns
        // null.
        if (engine->executeString(m_configuration.c_str()) != 0) return false;
        myCCLuaConfig::Instance();
        director->runWithScene(m_makeScene());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    std::string m_root;
    std::string m_configuration;
    std::function<myCCScene*()> m_makeScene;
};

/// The scenes under the host's Java classes, touched through the JNI entries, with the ticket server on a
/// loopback port. World points have their origin at the window's centre.
class LoginScenes : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.gl());
        composeSubsystems();
        // Switched on for each test, so that the searches for secrets in the log also cover what
        // this switch adds. TearDown() sets it back to 0, as it is global.
        LogConfig::g_http_log = 1;
        myResService::GetErrorLog();
    }
    void TearDown() override {
        myCCLoginMudule::Free();
        CCApplication::setFactory(nullptr);
        myCCScriptEngineManager::purgeSharedManager();
        LogConfig::g_http_log = 0;
    }

    /// Starts the game with the channel's configuration and an earlier run's last login, and shows the scene.
    template <class Scene>
    Scene* start(const std::string& channel, const std::string& lastAccount = "") {
        // The last part writes the stored login to the cookie file and then clears the table, so
        // the scene has to load it from the file as after a restart. Channel and account are
        // pasted between single quotes and must not contain one.
        const std::string configuration =
            "PlatformTable = { common = { ditch_name = '" + channel +
            "', ticket_url_root = 'ticket', android_sdk_version = 'sdk21', login_mode = 1 } }\n"
            "MobileTable = { plat_url = '" +
            server.url() +
            "', login_mode = 0, login_type = 3 }\n"
            "ConfigTable = { LoadingModule = { logo = 'mark', enjoy_the_game = "
            "\"<hori_alignment value='center'><font color='#FFD700' size='20'>Enjoy the game</font></hori_alignment>\" "
            "} }\n"
            "Cookies.Common = { login_data = { value = { last_account = '" +
            lastAccount +
            "', last_ticket = 'old-ticket', last_time = '5' } } }\n"
            "CCookieManager:sharedCookieManager():WriteAllCookie(nil)\n"
            "Cookies.Common = nil\n";
        Scene* shown = nullptr;
        // The inner function refers to the local `shown`, so the launch has to happen within
        // init() and frame(), before this method returns.
        CCApplication::setFactory([&, root = directory.path(), configuration] {
            return new LoginApplication(root, configuration, [&shown] { return shown = Scene::create(); });
        });
        host.init();
        host.frame();
        return shown;
    }
    std::string lua(const std::string& expression) {
        lua_State* L = myCCLuaEngine::defaultEngine()->getLuaState();
        // Success and failure both leave one value on the stack, so one pop is right for either.
        // An expression that fails gives its error message as the text.
        luaL_dostring(L, ("return tostring(" + expression + ")").c_str());
        std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error)";
        lua_pop(L, 1);
        return text;
    }
    bool framesUntil(const std::function<bool()>& done) { return host.framesUntil(done); }
    /// A second after the last, as a person taps, and then the frames of the button's bounce.
    void tap(const CCPoint& at) {
        host.frame(1000);
        // Touches count from the top left with y downwards, so y is subtracted: the world point
        // (0, 190) is touched at (480, 130) in the 960 by 640 window.
        host.touchBegin(0, kWidth / 2.0f + at.x, kHeight / 2.0f - at.y);
        host.touchEnd(0, kWidth / 2.0f + at.x, kHeight / 2.0f - at.y);
        for (int frame = 0; frame < 20; ++frame) host.frame();
    }
    /// Taps the edit box and types into the dialog that it opens.
    void type(CCEditBox* box, const std::string& text) {
        tap(box->getPosition());
        // Returns from this helper alone if no dialog opened, so the checks in the calling test
        // still run.
        ASSERT_TRUE(dialogPending());
        jstring answer = host.env()->NewStringUTF(text.c_str());
        EXPECT_TRUE(host.callStatic("org/quellix/lib/QuellixHelper", "answerDialog", "(Ljava/lang/String;)V", answer));
        // Native code that does not return to Java keeps its local references, so this one is
        // released by hand.
        host.env()->DeleteLocalRef(answer);
    }
    std::string javaText(const char* className, const char* method) {
        return host.callStaticString(className, method).value_or("");
    }
    bool dialogPending() {
        // The Java side answers null when no dialog is open, which arrives here as an empty
        // optional.
        return host.callStaticString("org/quellix/lib/QuellixHelper", "getPendingDialog").has_value();
    }
    /// The pixel drawn at a world point in the last frame, as 0xRRGGBBAA.
    uint32_t pixelAt(const CCPoint& at) {
        // Pixel rows count from the bottom, so y is added here where tap() subtracts it: (0, 190)
        // is read at (480, 510).
        return host.gl().pixel(static_cast<int>(kWidth / 2.0f + at.x), static_cast<int>(kHeight / 2.0f + at.y));
    }
    /// Saves the last frame as a PNG in the build tree's test output.
    void saveFrame(const std::string& name) {
        EXPECT_TRUE(saveFrameFile(host.gl().readPixels(), kWidth, kHeight, QUELLIX_TEST_OUTPUT "/" + name));
    }
    void writeSprites(const std::string& file, const std::string& description) {
        // The test's directory starts out empty, so the folders of a path such as "res/loading"
        // are made before the writer runs.
        std::filesystem::create_directories(std::filesystem::path(directory / file).parent_path());
        runSampleWriter("csprite", directory / file, description);
    }

    LogCapture log;
    TempDirectory directory;
    SteadyReplyServer server{grant()};
    // Declared last and therefore destroyed first, while the server, the directory and the log
    // that the running game uses still exist.
    EngineHost host{kWidth, kHeight};
};

TEST_F(LoginScenes, TheTypedAccountAndPasswordReachTheTicketServerEscapedAndTheGrantCompletesTheSignIn) {
    // No picture of the scene exists: it still signs in.
    CCDefaultLoginScene* scene = start<CCDefaultLoginScene>("qxchan", "old");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->IsAutionFinsh());
    // The scene shows the stored login before anything is typed, which proves that it was loaded
    // from the cookie file.
    EXPECT_EQ(scene->GetAutoLoginInfo().at("ticket"), "old-ticket");
    EXPECT_STREQ(scene->getAccountBox()->getText(), "old");

    type(scene->getAccountBox(), "ann&os_type=ios");
    type(scene->getPasswordBox(), kPassword);
    EXPECT_STREQ(scene->getAccountBox()->getText(), "ann&os_type=ios");
    EXPECT_STREQ(scene->getPasswordBox()->getText(), kPassword);
    // The password shows as marks only.
    const auto* editor = static_cast<CCEditBoxImplAndroid*>(scene->getPasswordBox()->getEditor());
    // One mark for each of the password's eight characters, while getText() above still gives the
    // text itself.
    EXPECT_STREQ(editor->getTextLabel()->getString(), "●●●●●●●●");

    tap(scene->getLoginButton()->getPosition());
    ASSERT_TRUE(framesUntil([&] { return lua("LoginHelp") != "nil"; }));

    // One request through the login module's, the typed delimiters escaped so that each text stays one value.
    ASSERT_EQ(server.requestLines().size(), 1u);
    const std::string line = server.requestLines()[0];
    EXPECT_THAT(line, StartsWith("GET /ticket/qxchan.php?ditch_name=qxchan&client_uid="));
    // "&", "=", "%" and "#" go out as %26, %3D, %25 and %23. Unescaped, the typed "&os_type=ios"
    // would be a second os_type parameter.
    EXPECT_THAT(line, HasSubstr("&sdk_version=sdk21&os_type=android&plat_passwd=p%25w%23d%3D%261"
                                "&plat_user_name=ann%26os_type%3Dios HTTP/1.1"));

    // The module's answer handling: the scripts' table, the cookies, and the scene's own last login.
    EXPECT_EQ(lua("LoginHelp.ticket"), kTicket);
    // The password was sent but must not appear in the table that the scripts can read.
    EXPECT_EQ(lua("LoginHelp.plat_user_name") + "|" + lua("LoginHelp.plat_passwd"), "ann|nil");
    EXPECT_EQ(lua("Cookies.Common.login_data.value.last_ticket"), kTicket);
    EXPECT_TRUE(myCCLoginMudule::isLoginFinish());
    const LoginData last = scene->GetAutoLoginInfo();
    EXPECT_EQ(last.at("plat_user_name") + " " + last.at("ticket") + " " + last.at("time") + " " + last.at("cm") + " " +
                  last.at("ext1") + "|" + last.at("ext3"),
              std::string("ann ") + kTicket + " 1700000000 c9 e1|");

    // Neither the password, as typed or as sent, nor the ticket reaches client.log.
    const std::string lines = log.take();
    EXPECT_THAT(lines, HasSubstr("sendGetLoginGameTokenRequest param [plat_passwd]"));
    // The second text is only the start of the escaped password, so it also matches a line that
    // was cut or escaped differently further on.
    for (const char* secret : {kPassword, "p%25w%23d", kTicket}) EXPECT_THAT(lines, Not(HasSubstr(secret)));
}

TEST_F(LoginScenes, AFailedSignInIsRecordedAndLeavesTheLastLoginAsItWas) {
    CCDefaultLoginScene* scene = start<CCDefaultLoginScene>("qxchan", "old");
    ASSERT_NE(scene, nullptr);
    // Code 0 stands for a sign-in that failed before any ticket was asked for; it is logged and
    // goes no further.
    scene->OnLoginFinsh(0, {{"plat_user_name", "ann"}});
    EXPECT_THAT(log.take(), HasSubstr("OnLoginFinsh error  0  \n"));
    EXPECT_FALSE(myResService::sharedResService()->IsHttpRunning()) << "the refused code asks for no ticket";

    server.answer("404 Not Found", "");
    type(scene->getPasswordBox(), kPassword);
    tap(scene->getLoginButton()->getPosition());
    std::string recorded;
    ASSERT_TRUE(framesUntil([&] {
        // The texts are gathered over the frames, because the awaited one may not come in the same
        // read as the others.
        recorded += myResService::GetErrorLog();
        return recorded.find("onGetLoginGameTokenFinish Fail, [0]") != std::string::npos;
    }));
    // The first try and the resource service's two retries.
    EXPECT_EQ(server.requestLines().size(), 3u);
    EXPECT_EQ(lua("LoginHelp"), "nil");
    // An HTTP failure leaves the module and its scene in place, so the same scene can be tapped
    // again.
    ASSERT_FALSE(myCCLoginMudule::isLoginFinish()) << "the scripts or the scene may sign in again";
    EXPECT_EQ(myCCLoginMudule::sharedCCLoginMudule()->GetLoginScene(), scene);
    EXPECT_EQ(scene->GetAutoLoginInfo().at("ticket"), "old-ticket");
    EXPECT_EQ(lua("Cookies.Common.login_data.value.last_ticket"), "old-ticket");
    // What goes to the error collector carries no password either.
    const std::string lines = log.take();
    for (const char* secret : {kPassword, "p%25w%23d"}) {
        EXPECT_THAT(recorded, Not(HasSubstr(secret)));
        EXPECT_THAT(lines, Not(HasSubstr(secret)));
    }
}

/// One colour per picture, each 16 × 16.
std::string spritesOf(std::initializer_list<std::pair<const char*, std::array<int, 3>>> frames) {
    std::string images, animations;
    int index = 0;
    for (const auto& [name, colour] : frames) {
        if (index > 0) {
            images += ",";
            animations += ",";
        }
        images += R"({"width": 16, "height": 16, "colour": [)" + std::to_string(colour[0]) + "," +
                  std::to_string(colour[1]) + "," + std::to_string(colour[2]) + "]}";
        animations += R"({"name": ")" + std::string(name) + R"(", "frames": [{"size": [16, 16], "image": )" +
                      std::to_string(index) + "}]}";
        ++index;
    }
    return R"({"images": [)" + images + R"(], "animations": [)" + animations + "]}";
}

enum class Colour { Black, Blue, Red, Grey, Orange, Green, Other };

// Sorts a 0xRRGGBBAA pixel into the colours the tests paint with, ignoring alpha. Each channel may
// be up to 39 away from the painted value, and the ranges do not overlap, so the order of the
// checks has no effect. For example, 0x1428A0FF has the channels 20, 40 and 160 and is Blue.
Colour colourOf(uint32_t pixel) {
    const int r = pixel >> 24 & 0xFF, g = pixel >> 16 & 0xFF, b = pixel >> 8 & 0xFF;
    auto near = [](int value, int expected) { return value > expected - 40 && value < expected + 40; };
    if (near(r, 0) && near(g, 0) && near(b, 0)) return Colour::Black;
    if (near(r, 20) && near(g, 40) && near(b, 160)) return Colour::Blue;
    if (near(r, 200) && near(g, 30) && near(b, 30)) return Colour::Red;
    if (near(r, 110) && near(g, 110) && near(b, 110)) return Colour::Grey;
    if (near(r, 240) && near(g, 150) && near(b, 30)) return Colour::Orange;
    if (near(r, 30) && near(g, 200) && near(b, 60)) return Colour::Green;
    return Colour::Other;
}

TEST_F(LoginScenes, DrawsTheChannelsBackgroundOverTheGamesAndThePanelAndButtonAboveIt) {
    writeSprites("res/loading/login_bg.csprite", spritesOf({{"default", {20, 40, 160}}}));
    writeSprites("res/loading/login_x1_2.csprite",
                 spritesOf({{"login_input", {110, 110, 110}}, {"btn_login", {240, 150, 30}}}));
    // The channel's logo, whose image the configuration names.
    writeSprites("platform/logo.csprite", spritesOf({{"mark", {30, 200, 60}}}));
    CCDefaultLoginScene* scene = start<CCDefaultLoginScene>("qxchan", "ann");
    ASSERT_NE(scene, nullptr);
    scene->getPasswordBox()->setText("secret");
    // World points: the corner is pixel (40, 610), close to the window's top left and away from
    // the panel, and the panel point is pixel (330, 320), left of the centre.
    const CCPoint corner(-440, 290);
    const CCPoint panel(-150, 0);
    const CCPoint button = scene->getLoginButton()->getPosition();
    // Waits until the button is drawn; the other points are then read from that same frame.
    ASSERT_TRUE(framesUntil([&] { return colourOf(pixelAt(button)) == Colour::Orange; }));
    EXPECT_EQ(colourOf(pixelAt(corner)), Colour::Blue) << "the game's background covers the window";
    EXPECT_EQ(colourOf(pixelAt(panel)), Colour::Grey);
    EXPECT_EQ(colourOf(pixelAt(CCPoint(0, 190))), Colour::Green);
    saveFrame("default_login_scene.png");

    // A channel's own background wins, in the next scene made.
    writeSprites("platform/login_bg.csprite", spritesOf({{"default", {200, 30, 30}}}));
    myCCDirector::sharedDirector()->replaceScene(CCDefaultLoginScene::create());
    ASSERT_TRUE(framesUntil([&] { return colourOf(pixelAt(corner)) == Colour::Red; }));
}

/// Whether the host's Java side reports a network other than the loopback.
bool javaSeesInternet(EngineHost& host) {
    return host.callStaticBoolean("org/quellix/lib/QuellixHelper", "isInternetConnected", "()Z");
}

TEST_F(LoginScenes, TheSdkSceneOpensTheSdkSignInAndAVietnameseChannelShowsTheOfflineTipWhenOffline) {
    myCCBackgroupLoginScene* scene = start<myCCBackgroupLoginScene>("brelo");
    ASSERT_NE(scene, nullptr);
    host.frame();
    // Reading the calls also empties the list, so each later check sees just the call that its own
    // tap caused.
    auto calls = [&] { return javaText("org/quellix/lib/PlatformHelper", "takeCalls"); };
    // The first update opens the SDK's sign-in of a channel whose sign-in mode is 1, and only the first.
    EXPECT_EQ(calls(), "openLogin");
    EXPECT_THAT(log.take(), HasSubstr("PlatFormAdapter::OpenLogin begin\n"));

    const std::pair<CCControlButton*, const char*> buttons[] = {
        {scene->getLoginButton(), "openLogin 3"},  // MobileTable.login_type
        {scene->getFirstSdkButton(), "openLogin 1"},
        {scene->getSecondSdkButton(), "openLogin 2"},
    };
    for (const auto& [button, call] : buttons) {
        ASSERT_NE(button, nullptr);
        tap(button->getPosition());
        EXPECT_EQ(calls(), call);
    }

    scene->SetLoginVirtual(false);
    EXPECT_FALSE(scene->getLoginButton()->isVisible());
    // The handler is called directly, without a tap, to bring the login button back and hide the
    // two SDK buttons.
    scene->touchUpInsideActionBackLogin(nullptr, 0);
    EXPECT_TRUE(scene->getLoginButton()->isVisible());
    EXPECT_FALSE(scene->getFirstSdkButton()->isVisible() || scene->getSecondSdkButton()->isVisible());

    // Without the bar's picture the tip's text is still drawn.
    const bool offline = !javaSeesInternet(host);
    ASSERT_EQ(scene->getOfflineTip() != nullptr, offline);
    if (offline) {
        ASSERT_NE(scene->getOfflineText(), nullptr);
        EXPECT_STREQ(scene->getOfflineText()->getString(), "Kết nối thất bại, hãy kiểm tra mạng");
        host.frame();
        int lit = 0;
        // Samples 151 points, two pixels apart, along the row at world y -230 and counts those
        // that are not black. Glyphs cover a row with gaps, so more than five hits are enough.
        for (int x = -150; x <= 150; x += 2) lit += colourOf(pixelAt(CCPoint(x, -230))) != Colour::Black;
        EXPECT_GT(lit, 5) << "the tip's text is drawn";
        saveFrame("offline_tip.png");
    }
}

TEST_F(LoginScenes, OtherChannelsShowNoOfflineTip) {
    myCCBackgroupLoginScene* scene = start<myCCBackgroupLoginScene>("qxchan");
    ASSERT_NE(scene, nullptr);
    // Holds with or without a network, because the channel alone rules the tip out.
    EXPECT_EQ(scene->getOfflineTip(), nullptr);
}

}  // namespace
}  // namespace quellix
