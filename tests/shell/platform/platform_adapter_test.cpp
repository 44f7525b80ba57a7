/*
 * Drives the bridge between the Lua scripts, the shell and a Java helper class from both ends:
 * script calls run in the fixture's Lua state, and the helper's static methods are called by name
 * over JNI. Requests that reach Java are read back as text with takeCalls, and deliverAnswers lets
 * the waiting replies come in. A sign-in passes through LoginModule in both directions: the
 * script's call arrives there, opens the SDK through the bridge, and the answer returns to it. The
 * bridge is one shared instance, which the fixture frees after each test.
 */
#include "shell/platform/platform_adapter.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "quellix/platform/application.h"
#include "shell/app_delegate.h"
#include "shell/config/lua_config.h"
#include "support/engine_host.h"
#include "support/jvm.h"
#include "support/lua_fixture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::Pair;

/// Writes down the hooks that the bridge calls.
class HookedApplication : public CCApplication {
public:
    // The three lifecycle overrides record nothing, so hooks holds only the calls that the tests
    // look for, in the order they came.
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void BackLogin() override { hooks.push_back("BackLogin"); }
    void ShareCallBack() override { hooks.push_back("ShareCallBack"); }
    // The text is appended to a std::string and so must not be null. A null from Java has to
    // arrive here as an empty text, which leaves the entry "CallScriptFunc " with its trailing
    // space.
    void CallScriptFunc(const char* text) override { hooks.push_back(std::string("CallScriptFunc ") + text); }
    std::vector<std::string> hooks;
};

/// The login module as far as the bridge sees it: it opens the SDK's sign-in and keeps the answers.
class LoginModule : public SdkLoginReceiver {
public:
    // The sign of mode chooses the way in: a negative one opens the plain sign-in, a positive one
    // is passed on to the SDK, and zero is recorded but opens nothing. The script's -1.7 arrives
    // as -1, so with an empty name the entry reads "-1 ".
    void OpenLogin(int mode, const char* name) override {
        opened.push_back(std::to_string(mode) + " " + name);
        if (mode < 0) myPlatFormAdapter::sharedInstance()->OpenLogin();
        if (mode > 0) myPlatFormAdapter::sharedInstance()->OpenLoginEx(mode);
    }
    // Each answer is appended as it comes, so the size of answers tells how often the bridge
    // reported, and a dropped answer leaves it unchanged.
    void SDKoginFinsh(int code, const std::string& message, const SdkParameters& parameters) override {
        answers.push_back({code, message, parameters});
    }

    struct Answer {
        int code;
        std::string message;
        SdkParameters parameters;
    };
    std::vector<std::string> opened;
    std::vector<Answer> answers;
};

class PlatformAdapterTest : public LuaTest {
protected:
    PlatformAdapterTest() {
        jstring root = env->NewStringUTF(directory.path().c_str());
        jstring apk = env->NewStringUTF("");
        host.callStatic("org/quellix/lib/QuellixHelper", "configure", "(Ljava/lang/String;Ljava/lang/String;II)V", root,
                        apk, 960, 640);
        env->DeleteLocalRef(root);
        env->DeleteLocalRef(apk);
        myPlatFormAdapter::setLoginReceiver(&login);
        // Reading the calls also empties Java's list, so the first takeCalls of a test shows only
        // that test's requests.
        takeCalls();
    }
    // The receiver is a member of this fixture, so its registration has to end before login is
    // destroyed. Freeing the bridge keeps its state out of the next test.
    ~PlatformAdapterTest() override {
        myPlatFormAdapter::setLoginReceiver(nullptr);
        myPlatFormAdapter::Free();
    }

    // A call that gives no value reads as an empty text, the same as a method that returned one.
    std::string javaText(const char* method) {
        return host.callStaticString("org/quellix/lib/PlatformHelper", method).value_or("");
    }
    std::string takeCalls() { return javaText("takeCalls"); }
    // Returns the UTF-16 units as Java holds them, where javaText gives bytes. A lone surrogate
    // such as D800 can be compared this way.
    std::u16string javaChars(const char* method) {
        jclass type = env->FindClass("org/quellix/lib/PlatformHelper");
        auto text = static_cast<jstring>(
            env->CallStaticObjectMethod(type, env->GetStaticMethodID(type, method, "()Ljava/lang/String;")));
        EXPECT_FALSE(env->ExceptionCheck());
        // The qualified name is needed: inside the class, javaChars alone finds this member, which
        // hides the function of the namespace.
        std::u16string chars = quellix::javaChars(env, text);
        env->DeleteLocalRef(text);
        env->DeleteLocalRef(type);
        return chars;
    }
    // No answer reaches the login module before this runs, so a test can look at the state between
    // a request and its reply.
    void deliverAnswers() { EXPECT_TRUE(host.callStatic("org/quellix/lib/PlatformHelper", "deliverAnswers", "()V")); }

    /// A Java string array; a null entry stays null.
    jobjectArray strings(std::vector<const char*> texts) {
        jclass type = env->FindClass("java/lang/String");
        jobjectArray array = env->NewObjectArray(static_cast<jsize>(texts.size()), type, nullptr);
        for (size_t i = 0; i < texts.size(); ++i) {
            // The array was created filled with null, so passing over the entry is enough.
            if (!texts[i]) continue;
            jstring text = env->NewStringUTF(texts[i]);
            env->SetObjectArrayElement(array, static_cast<jsize>(i), text);
            // The array keeps its element alive by itself. Giving the local reference back inside
            // the loop keeps their number from growing with the array.
            env->DeleteLocalRef(text);
        }
        env->DeleteLocalRef(type);
        return array;
    }
    // Calls the sign-in callback directly, whether or not a sign-in is open. It takes over the
    // local reference to pairs and deletes it, so the caller must not use the array afterwards;
    // pairs may be null.
    void answerSignIn(int code, jobjectArray pairs) {
        EXPECT_TRUE(host.callStatic("org/quellix/lib/PlatformHelper", "nativeLoginCallback",
                                    "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;[Ljava/lang/String;)V",
                                    code, nullptr, nullptr, nullptr, pairs));
        if (pairs) env->DeleteLocalRef(pairs);
    }
    // A null text goes to Java as a null string rather than as an empty one, so that both can be
    // tested.
    void callWithText(const char* method, const char* text) {
        jstring value = text ? env->NewStringUTF(text) : nullptr;
        EXPECT_TRUE(host.callStatic("org/quellix/lib/PlatformHelper", method, "(Ljava/lang/String;)V", value));
        if (value) env->DeleteLocalRef(value);
    }

    TempDirectory directory;
    EngineHost host;
    // Initialised from host, so it has to stay declared after it.
    JNIEnv* env = host.env();
    LoginModule login;
};

TEST_F(PlatformAdapterTest, TheScriptsSignInThroughTheSdkAndItsAnswerComesOnceAtTheNextFrame) {
    // Starts out false, so that finding it true after the script's call shows that opening the
    // sign-in set it.
    myAppDelegate::IsTemporaryDisableStopAnimationOnBackground = false;
    run("PlatformAdapter:OpenLogin(-1.7, '')");
    EXPECT_TRUE(myAppDelegate::IsTemporaryDisableStopAnimationOnBackground);
    EXPECT_THAT(login.opened, ElementsAre("-1 "));
    EXPECT_EQ(takeCalls(), "openLogin");
    EXPECT_THAT(login.answers, IsEmpty());

    deliverAnswers();
    ASSERT_EQ(login.answers.size(), 1u);
    EXPECT_EQ(login.answers[0].code, 1);
    EXPECT_EQ(login.answers[0].message, "");
    EXPECT_THAT(login.answers[0].parameters,
                ElementsAre(Pair("plat_user_name", "desktop_tester"), Pair("uid", "10001")));
    EXPECT_FALSE(myPlatFormAdapter::sharedInstance()->IsLoginOpen());

    // No sign-in is open: a late answer is dropped.
    answerSignIn(1, strings({"uid", "2"}));
    EXPECT_EQ(login.answers.size(), 1u);

    // Mode 3 takes the receiver's other branch, so Java sees the number. The first sign-in was
    // answered, and a new one may be opened and answered again.
    run("PlatformAdapter:OpenLogin(3, 'ignored')");
    EXPECT_EQ(takeCalls(), "openLogin 3");
    deliverAnswers();
    EXPECT_EQ(login.answers.size(), 2u);
}

// A pair counts only when both its key and its value are there. A last key without a value is
// dropped, a null on either side skips that pair while later ones are still read, and the later of
// two equal keys wins: k, first, k, second gives k = second.
TEST_F(PlatformAdapterTest, TheAnswersArrayIsReadInPairsOfKeyAndValue) {
    const struct {
        std::vector<const char*> pairs;
        SdkParameters expected;
    } cases[] = {
        {{"k1", "v1", "k2", "v2", "odd"}, {{"k1", "v1"}, {"k2", "v2"}}},
        {{"k1", nullptr, nullptr, "v2", "k3", "v3"}, {{"k3", "v3"}}},
        {{"k", "first", "k", "second"}, {{"k", "second"}}},
        {{"alone"}, {}},
        {{"汉字", "Việt"}, {{"汉字", "Việt"}}},
    };
    myPlatFormAdapter* bridge = myPlatFormAdapter::sharedInstance();
    for (const auto& c : cases) {
        // An answer closes the sign-in, so each case has to open one again or its answer would be
        // dropped.
        bridge->OpenLoginEx(2);
        answerSignIn(7, strings(c.pairs));
        ASSERT_FALSE(login.answers.empty());
        EXPECT_EQ(login.answers.back().code, 7);
        EXPECT_EQ(login.answers.back().parameters, c.expected) << c.pairs.size();
        EXPECT_EQ(bridge->GetLoginParameters(), c.expected);
    }
    bridge->OpenLogin();
    answerSignIn(1, nullptr);
    EXPECT_THAT(login.answers.back().parameters, IsEmpty());
    // A null array means no parameters, but the answer itself still arrives: five cases and this
    // one make six.
    EXPECT_EQ(login.answers.size(), std::size(cases) + 1);
}

// Each native entry point is called without a bridge. The relogin sets a static flag of the
// delegate, which needs none, and no call may create the bridge on its own.
TEST_F(PlatformAdapterTest, BeforeTheBridgeExistsOnlyTheReloginIsTaken) {
    const HookedApplication application;
    myPlatFormAdapter::Free();
    myAppDelegate::IsForceReLogin = false;
    answerSignIn(1, strings({"uid", "1"}));
    callWithText("nativeCallScriptFunc", "early");
    callWithText("nativeLogInfo", "early");
    EXPECT_TRUE(host.callStatic("org/quellix/lib/PlatformHelper", "nativeLogoutCallback", "()V"));
    EXPECT_TRUE(host.callStatic("org/quellix/lib/PlatformHelper", "nativeRelogin", "()V"));
    EXPECT_TRUE(host.callStatic("org/quellix/lib/PlatformHelper", "nativeSetRootDitchName", "()V"));
    EXPECT_TRUE(myAppDelegate::IsForceReLogin);
    EXPECT_FALSE(myPlatFormAdapter::exists());
    EXPECT_THAT(application.hooks, IsEmpty());
    EXPECT_THAT(log.take(), Not(HasSubstr("early")));
}

TEST_F(PlatformAdapterTest, TheSdksCallsReachTheApplicationsHooksAndTheLog) {
    HookedApplication application;
    // Called only to create the bridge; without it the calls below would be dropped.
    myPlatFormAdapter::sharedInstance();
    callWithText("nativeCallScriptFunc", "{\"cmd\":1}");
    callWithText("nativeCallScriptFunc", nullptr);  // goes as ""
    EXPECT_TRUE(host.callStatic("org/quellix/lib/PlatformHelper", "nativeshareCallback", "()V"));
    run("PlatformAdapter:SwitchLogin()");
    myPlatFormAdapter::sharedInstance()->Logout();
    EXPECT_EQ(takeCalls(), "SwitchLogin \nlogout ");
    EXPECT_THAT(application.hooks, ElementsAre("CallScriptFunc {\"cmd\":1}", "CallScriptFunc ", "ShareCallBack"));
    deliverAnswers();
    // The exact list matched above shows that BackLogin was not called at the request, only when
    // the answer was delivered.
    EXPECT_EQ(application.hooks.back(), "BackLogin");

    callWithText("nativeLogInfo", "from the SDK");
    callWithText("nativeLogInfo", nullptr);
    EXPECT_THAT(log.take(), HasSubstr("[JNI log] from the SDK"));
}

// Lua strings hold any bytes, while JNI's NewStringUTF expects modified UTF-8, which has no 4-byte
// form. The JVM reports a bad string as a warning in its output, so that output is captured and
// searched.
TEST_F(PlatformAdapterTest, ScriptTextOfAnyBytesReachesJavaWithoutHarm) {
    const std::string output = jvmOutputOf([&] {
        // A 4-byte emoji, a lone continuation byte, a cut sequence and an invalid byte.
        run(R"(
            PlatformAdapter:CopyToClipBoard('😀 \128 \228\184 \255')
            assert(PlatformAdapter:CallPlatformFunc(9988.9, '\237\160\128') == '')
            PlatformAdapter:sendStatistic(5, 'ok')
            PlatformAdapter:DoAction(4)
            PlatformAdapter:setUserInfo(1, 2, 3, 'd', 'e', 'f', 'g', 8, '\240\159')
            assert(PlatformAdapter:openUserPanel() == '')
            PlatformAdapter:ClearCache()
            assert(PlatformAdapter:getChannelId() == 'desktop' and PlatformAdapter:getPlatformAppId() == '10000')
        )");
    });
    EXPECT_THAT(output, Not(HasSubstr("WARNING in native method")));
    EXPECT_FALSE(env->ExceptionCheck());
    // The emoji survives, the lone byte 128 becomes one U+FFFD, the cut sequence 228 184 becomes
    // two, one for each byte, and 255 becomes one more.
    EXPECT_EQ(javaChars("getClipboard"), u"\U0001F600 \uFFFD \uFFFD\uFFFD \uFFFD");
    // The bytes 237 160 128 are the three-byte form of the surrogate D800 and arrive as that
    // single unit, while the cut 240 159 becomes two U+FFFD. The number 9988.9 is cut to 9988.
    EXPECT_EQ(javaChars("takeCalls"),
              u"CallPlatformFunc 9988,\xD800\nsendSDKStatistic 5,ok\nDoAction 4\n"
              u"setUserInfo 1,2,3,d,e,f,g,8,\uFFFD\uFFFD\nopenUserPanel\nclearCache");
    // Nil is no text: the script's mistake is its own error, and the clipboard keeps what it had.
    EXPECT_THAT(errorOf("PlatformAdapter:CopyToClipBoard(nil)"), HasSubstr("argument #2 is 'nil'; 'string' expected"));
    EXPECT_EQ(javaChars("getClipboard"), u"\U0001F600 \uFFFD \uFFFD\uFFFD \uFFFD");
}

// Without stored parameters openPay returns an empty text and sends nothing to Java. Stored ones
// stay after a payment, so two calls in a row send the same line twice.
TEST_F(PlatformAdapterTest, PaymentPassesTheStoredParametersAndNeedsThemFirst) {
    run("assert(PlatformAdapter:openPay() == '')");
    EXPECT_EQ(takeCalls(), "");
    run(R"(
        PlatformAdapter:setPayInfo('x12', 2, 3, 4, 5, 6, 'a', 'b', 'c', 'd', 9.5, 'e', 'f', 'g', 'h', 'i')
        PlatformAdapter:setPayInfo('12ab', 2.9, 3, 4, 5, 6, 'a', 'b', 'c', 'd', 9.5, 'e', 'f', 'g', 'h', 'i')
        PlatformAdapter:openPay()
        PlatformAdapter:openPay()
    )");
    // The second setPayInfo replaced the whole first set. Its leading digits count, so '12ab'
    // gives 12; 2.9 is cut to 2, while 9.5 keeps its fraction.
    const std::string paid = "openPay 12,2,3,4,5,6,a,b,c,d,9.5,e,f,g,h,i";
    EXPECT_EQ(takeCalls(), paid + "\n" + paid);
    myPlatFormAdapter::sharedInstance()->setPayInfo("x12", 0, 0, 0, 0, 0, "", "", "", "", 0, "", "", "", "", "");
    // A text that does not begin with a number gives 0.
    EXPECT_EQ(myPlatFormAdapter::sharedInstance()->GetPayInfo()->first, 0);
}

TEST_F(PlatformAdapterTest, TheChannelNameIsAppliedOnceUnlessForcedAndTheFirstRootIsKept) {
    // The table has to be there before the configuration is first read, since that read takes
    // 'shipped' as the root channel to keep.
    run("PlatformTable = {common = {ditch_name = 'shipped'}}");
    myCCLuaConfig::Instance();  // the configuration's first read keeps the root channel
    // Reads from the Lua state itself, so the checks see what a script would see. The buffer
    // starts empty, so a read that writes nothing gives an empty text.
    const auto common = [&](const char* key) {
        char value[64] = "";
        engine->getLuaVariable("sss>s", "PlatformTable", "common", key, value, uint32_t{sizeof value});
        return std::string(value);
    };
    myPlatFormAdapter* bridge = myPlatFormAdapter::sharedInstance();
    callWithText("nativeSetDitchName", "first");
    callWithText("nativeSetDitchName", "second");
    EXPECT_EQ(common("ditch_name"), "first");
    const std::string lines = log.take();
    EXPECT_THAT(lines, HasSubstr("[JNI log] PlatFormAdapter::setDitchName old_dicth_name shipped new_dicth_name first "
                                 "root_ditch_name shipped src_root_ditch_name shipped\n"));
    EXPECT_THAT(lines, HasSubstr("PlatFormAdapter::setDitchName inited, ignore second"));

    // The scripts changed the root channel; the configuration's first one is written back.
    run("PlatformTable.common.root_ditch_name = 'changed'");
    bridge->SetDitchName("forced", true);
    EXPECT_EQ(common("ditch_name"), "forced");
    EXPECT_EQ(common("root_ditch_name"), "shipped");
    // The line shows the root channel as it was before the write-back, which is why 'changed'
    // stands beside the kept 'shipped'.
    EXPECT_THAT(log.take(),
                HasSubstr("root_ditch_name changed src_root_ditch_name shipped save_root_ditch_name shipped"));
}

// The directory is looked at anew on each call: the same bridge finds nothing at first and then
// the file written in between, with its text unchanged.
TEST_F(PlatformAdapterTest, ACrashFileIsReportedOnlyWhenOneExists) {
    myPlatFormAdapter* bridge = myPlatFormAdapter::sharedInstance();
    EXPECT_FALSE(bridge->IsCrashFileExist());
    EXPECT_EQ(bridge->ReadNewestCrashFile(), "");
    directory.write("crash/1.txt", "signal 11 in 汉字");
    EXPECT_TRUE(bridge->IsCrashFileExist());
    EXPECT_EQ(bridge->ReadNewestCrashFile(), "signal 11 in 汉字");
}

}  // namespace
}  // namespace quellix
