/*
 * Drives the engine through its JNI entries the way the Java side would, and checks what reaches
 * native code: touches, keys, pauses, sensor readings, dialog answers, typed text and exported
 * assets. The fixture installs a factory whose application runs a scene with two touch layers, and
 * EngineHost plays the part of the activity and its renderer. The application and the layers
 * append short strings to the fixture's log, which the tests compare with what they expect. An
 * entry has something to act on only after host.init(), so every test calls it, and the few calls
 * made earlier are there to show that they do nothing.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/io/whole_file.h"
#include "quellix/base/director.h"
#include "quellix/input/accelerometer.h"
#include "quellix/input/ime_dispatcher.h"
#include "quellix/input/keypad_dispatcher.h"
#include "quellix/input/touch.h"
#include "quellix/input/touch_dispatcher.h"
#include "quellix/platform/android/application_jni.h"
#include "quellix/platform/application.h"
#include "quellix/platform/egl_view.h"
#include "quellix/platform/file_utils.h"
#include "quellix/platform/notification_center.h"
#include "quellix/scene/scene.h"
#include "resources/service/res_service.h"
#include "support/engine_host.h"
#include "support/frames_until.h"
#include "support/jvm.h"
#include "support/log_capture.h"
#include "support/own_process.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// A layer of the test's own: it claims every touch at its priority, swallowing it or not, and hears the menu key.
class TouchLayer : public myCCNode, public CCTouchDelegate, public CCKeypadDelegate {
public:
    // The log is kept by reference and belongs to the fixture; it has to outlive every event the
    // layer may still receive.
    TouchLayer(std::vector<std::string>& log, std::string name, int priority, bool swallows)
        : m_log(log), m_name(std::move(name)), m_priority(priority), m_swallows(swallows) {}

    void onEnter() override {
        // The layer listens only between enter and exit. onExit undoes these steps in reverse
        // order, so no dispatcher calls a layer that has left the scene.
        myCCNode::onEnter();
        myCCDirector* director = myCCDirector::sharedDirector();
        director->getTouchDispatcher()->addTargetedDelegate(this, m_priority, m_swallows);
        director->getKeypadDispatcher()->addDelegate(this);
    }
    void onExit() override {
        myCCDirector* director = myCCDirector::sharedDirector();
        director->getTouchDispatcher()->removeDelegate(this);
        director->getKeypadDispatcher()->removeDelegate(this);
        myCCNode::onExit();
    }
    bool ccTouchBegan(CCTouch* touch, CCEvent*) override {
        note("began", touch);
        // Returning true claims the touch, so its later moves and its end or cancel come here too.
        // If the layer also swallows, layers asked after it never hear of the touch.
        return true;
    }
    void ccTouchMoved(CCTouch* touch, CCEvent*) override { note("moved", touch); }
    void ccTouchEnded(CCTouch* touch, CCEvent*) override { note("ended", touch); }
    void ccTouchCancelled(CCTouch* touch, CCEvent*) override { note("cancelled", touch); }
    void keyMenuClicked() override { m_log.push_back(m_name + ":menu"); }

private:
    void note(const char* what, CCTouch* touch) {
        // The location is in world coordinates, not the window pixels that Java sent. Rounding to
        // whole numbers keeps small float errors out of the compared strings, and as lround gives
        // an integer, a tiny negative value prints as 0 and not as -0.
        const CCPoint at = touch->getLocation();
        m_log.push_back(m_name + ":" + what + " " + std::to_string(std::lround(at.x)) + "," +
                        std::to_string(std::lround(at.y)));
    }

    std::vector<std::string>& m_log;
    std::string m_name;
    int m_priority;
    bool m_swallows;
};

/// Starts a scene with two layers; the top one, asked first, swallows.
class TestApplication : public CCApplication {
public:
    explicit TestApplication(std::vector<std::string>& log) : m_log(log) {}

    bool applicationDidFinishLaunching() override {
        myCCDirector* director = myCCDirector::sharedDirector();
        // The director needs its view before a scene runs, since the scene's layers enter and draw
        // through it.
        director->setOpenGLView(CCEGLView::sharedOpenGLView());
        myCCScene* scene = myCCScene::create();
        // The lower priority number is asked first, so "top" with 0 comes before "bottom" with 1.
        // Both swallow, so whichever claims a touch first keeps it.
        scene->addChild(Ref<TouchLayer>::adopt(new TouchLayer(m_log, "bottom", 1, true)));
        scene->addChild(Ref<TouchLayer>::adopt(new TouchLayer(m_log, "top", 0, true)));
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        m_log.push_back("background");
        // Stopping the animation is what makes host.frame() draw nothing while paused;
        // startAnimation below lets frames count again.
        myCCDirector::sharedDirector()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        m_log.push_back("foreground");
        myCCDirector::sharedDirector()->startAnimation();
    }

private:
    std::vector<std::string>& m_log;
};

/// Notes the background notification.
class Observer : public CCObject {
public:
    // The unused parameter gives the method the shape that SEL_CallFuncO requires.
    void seen(CCObject*) { ++count; }
    int count = 0;
};

class JniEntriesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.gl());
        // The factory captures this fixture, so TearDown has to take it away again before the
        // fixture is gone.
        CCApplication::setFactory([this] { return new TestApplication(log); });
    }
    void TearDown() override { CCApplication::setFactory(nullptr); }

    LogCapture capture;
    EngineHost host;
    std::vector<std::string> log;
};

TEST_F(JniEntriesTest, TheTopLayerGetsAndSwallowsATouch) {
    host.init();
    host.frame();
    // The window's centre is the world's origin.
    host.touchBegin(0, 480, 320);
    host.touchMove(0, 490, 300);
    host.touchEnd(0, 490, 300);
    EXPECT_THAT(log, ElementsAre("top:began 0,0", "top:moved 10,20", "top:ended 10,20"));
}

TEST_F(JniEntriesTest, ACancelOfSeveralFingersReachesTheLayerForEachAtItsPlace) {
    host.init();
    host.frame();
    // The ids are neither in order nor counted from zero, so a finger has to be found by its id
    // and not by its index.
    host.touchBegin(7, 480, 320);
    host.touchBegin(3, 500, 320);
    host.touchBegin(9, 480, 300);
    // Drops the three "began" entries, so that only the cancels are compared.
    log.clear();
    // Each finger at a place of its own, in another order than they came down.
    const EngineHost::Finger fingers[] = {{9, 470, 330}, {7, 490, 310}, {3, 520, 340}};
    // Finger 9 at (470, 330) becomes (-10, -10), finger 7 at (490, 310) becomes (10, 10), and
    // finger 3 at (520, 340) becomes (40, -20). The order among the fingers is left open by the
    // unordered match.
    host.touchesCancel(fingers);
    EXPECT_THAT(log,
                testing::UnorderedElementsAre("top:cancelled -10,-10", "top:cancelled 10,10", "top:cancelled 40,-20"));
    // Cancelled, the fingers are up: coming down again they begin anew.
    log.clear();
    host.touchBegin(3, 480, 320);
    EXPECT_THAT(log, ElementsAre("top:began 0,0"));
}

TEST_F(JniEntriesTest, ASecondInitCreatesNothing) {
    host.init();
    CCApplication* application = CCApplication::sharedApplication();
    myCCScene* scene = myCCDirector::sharedDirector()->getRunningScene();
    // Java may report a surface again while the process lives on. The application must then be the
    // same object, and the director must still hold one scene, not a second one pushed on top.
    host.init();
    EXPECT_EQ(CCApplication::sharedApplication(), application);
    host.frame();
    EXPECT_EQ(myCCDirector::sharedDirector()->getSceneCount(), 1u);
    EXPECT_NE(myCCDirector::sharedDirector()->getRunningScene(), nullptr);
    (void)scene;
}

TEST_F(JniEntriesTest, PauseAndResumeReachTheApplicationAndStopTheFrames) {
    host.pause();  // before the surface exists: nothing
    EXPECT_THAT(log, IsEmpty());

    host.init();
    const Ref<Observer> observer = makeRef<Observer>();
    // The cast turns a pointer to an Observer method into one to a CCObject method. That is valid
    // only because the target registered with it really is an Observer.
    CCNotificationCenter::sharedNotificationCenter()->addObserver(observer, static_cast<SEL_CallFuncO>(&Observer::seen),
                                                                  "event_come_to_background", nullptr);
    host.frame();
    host.pause();
    // The count is read after the pause, so a frame that still drew would show as a difference,
    // and after the resume exactly one more is expected.
    const uint32_t drawn = myCCDirector::sharedDirector()->getTotalFrames();
    host.frame();
    EXPECT_EQ(myCCDirector::sharedDirector()->getTotalFrames(), drawn);
    host.resume();
    host.frame();
    EXPECT_EQ(myCCDirector::sharedDirector()->getTotalFrames(), drawn + 1);
    EXPECT_THAT(log, ElementsAre("background", "foreground"));
    EXPECT_EQ(observer->count, 1);
    // The observer is a local reference, so its registration is ended before the test lets go of
    // it.
    CCNotificationCenter::sharedNotificationCenter()->removeAllObservers(observer);
}

TEST_F(JniEntriesTest, KeysBackEndsTheGameAndMenuReachesTheLayers) {
    // Ending the game destroys the director and leaves the process unable to start again, which
    // would break the tests that follow, so this body runs in its own process. Key 82 reaches both
    // layers, as keys are not swallowed, while 24 is answered with false. Key 4 only requests the
    // end: isTerminated is still false straight after it, and the next frame carries the end out.
    QX_IN_A_PROCESS_OF_ITS_OWN({
        host.init();
        host.frame();
        EXPECT_TRUE(host.keyDown(82));
        EXPECT_FALSE(host.keyDown(24));
        EXPECT_THAT(log, ElementsAre("bottom:menu", "top:menu"));

        EXPECT_TRUE(host.keyDown(4));
        EXPECT_FALSE(host.callStaticBoolean("org/quellix/lib/QuellixHelper", "isTerminated", "()Z"));
        host.frame();
        EXPECT_TRUE(host.callStaticBoolean("org/quellix/lib/QuellixHelper", "isTerminated", "()Z"));
        EXPECT_FALSE(myCCDirector::hasSharedDirector());

        // A process that outlives the end builds nothing again.
        host.frame();
        host.init();
        host.touchBegin(0, 10, 10);
        EXPECT_FALSE(host.keyDown(4));
        EXPECT_FALSE(myCCDirector::hasSharedDirector());
    });
}

struct Tilt : CCAccelerometerDelegate {
    // Stores a copy of the reading, so the test can look at it after the call has returned.
    void didAccelerate(CCAcceleration* acceleration) override { readings.push_back(*acceleration); }
    std::vector<CCAcceleration> readings;
};

TEST_F(JniEntriesTest, TheSensorIsOnWhileTheAccelerometerHasADelegate) {
    host.init();
    Tilt tilt;
    CCAccelerometer* accelerometer = myCCDirector::sharedDirector()->getAccelerometer();
    // Setting a delegate switches the Java sensor on and setting null switches it off. The
    // delegate is a local of this test, so it also has to be cleared before the test ends.
    accelerometer->setDelegate(&tilt);
    EXPECT_TRUE(host.callStaticBoolean("org/quellix/lib/QuellixHelper", "isAccelerometerOn", "()Z"));
    EXPECT_TRUE(host.callStatic("org/quellix/lib/QuellixAccelerometer", "onSensorChanged", "(FFFJ)V", 0.5f, -0.25f,
                                1.0f, jlong{42}));
    accelerometer->setDelegate(nullptr);
    EXPECT_FALSE(host.callStaticBoolean("org/quellix/lib/QuellixHelper", "isAccelerometerOn", "()Z"));
    // A reading that comes in after the sensor was switched off finds no delegate and is dropped,
    // so only the first one is counted.
    EXPECT_TRUE(host.callStatic("org/quellix/lib/QuellixAccelerometer", "onSensorChanged", "(FFFJ)V", 1.0f, 1.0f, 1.0f,
                                jlong{43}));
    ASSERT_EQ(tilt.readings.size(), 1u);
    // -0.25 is exact in binary, so it survives any change between float and double and can be
    // compared for equality.
    EXPECT_EQ(tilt.readings[0].y, -0.25);
    EXPECT_EQ(tilt.readings[0].timestamp, 42);
}

struct DialogAnswers {
    std::vector<std::string> texts;
    // A static function fits the plain callback pointer, and the object travels beside it as the
    // context.
    static void take(const char* text, void* context) { static_cast<DialogAnswers*>(context)->texts.push_back(text); }
};

TEST_F(JniEntriesTest, TheEditDialogsAnswerReachesItsCallbackUntilItIsCleared) {
    host.init();
    DialogAnswers answers;
    showEditTextDialogJNI(nullptr, "name?", 0, 0, 0, 12, &DialogAnswers::take, &answers);
    jstring typed = host.env()->NewStringUTF("Ayla");
    EXPECT_TRUE(host.callStatic("org/quellix/lib/QuellixHelper", "answerDialog", "(Ljava/lang/String;)V", typed));
    jstring empty = host.env()->NewStringUTF("");
    // An empty answer is still an answer and is delivered. The callback is not used up by the
    // first one; it stays until it is cleared by its context.
    EXPECT_TRUE(host.callStatic("org/quellix/lib/QuellixHelper", "answerDialog", "(Ljava/lang/String;)V", empty));
    // The edit box went away: its answer is dropped.
    clearEditTextCallbackJNI(&answers);
    // The Java call still succeeds after the clearing; only the delivery to the callback is left
    // out.
    EXPECT_TRUE(host.callStatic("org/quellix/lib/QuellixHelper", "answerDialog", "(Ljava/lang/String;)V", typed));
    EXPECT_THAT(answers.texts, ElementsAre("Ayla", ""));
}

TEST_F(JniEntriesTest, TheLanguageCodeMapsToItsNumber) {
    host.init();
    CCApplication* application = CCApplication::sharedApplication();
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // others follow it.
    for (const auto& [tag, number] : {std::pair{"ko", 7}, {"zh", 1}, {"ru", 6}, {"pt", 0}}) {
        jclass locale = host.env()->FindClass("java/util/Locale");
        jstring text = host.env()->NewStringUTF(tag);
        jobject value = host.env()->CallStaticObjectMethod(
            locale, host.env()->GetStaticMethodID(locale, "forLanguageTag", "(Ljava/lang/String;)Ljava/util/Locale;"),
            text);
        // JNI forbids most calls while an exception is pending, so each Java call is checked
        // before the next one is made.
        ASSERT_FALSE(host.env()->ExceptionCheck());
        host.env()->CallStaticVoidMethod(
            locale, host.env()->GetStaticMethodID(locale, "setDefault", "(Ljava/util/Locale;)V"), value);
        ASSERT_FALSE(host.env()->ExceptionCheck());
        // This thread does not return to Java between the passes, so its local references would
        // pile up if they were not deleted by hand.
        host.env()->DeleteLocalRef(value);
        host.env()->DeleteLocalRef(text);
        host.env()->DeleteLocalRef(locale);
        EXPECT_EQ(application->getCurrentLanguage(), number) << tag;
    }
}

std::string textOf(const std::optional<Bytes>& bytes) {
    return bytes ? std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : "<none>";
}

TEST_F(JniEntriesTest, AssetsComeOutOfTheApkOnTheGlThreadAndOnExportThreads) {
    TempDirectory directory;
    const std::string apk = directory.writeZip(
        "game.apk",
        {{"assets/platform/a.lua", "alpha"}, {"assets/platform/sub/b.lua", "beta"}, {"assets/res.data", "gamma"}});
    const std::string root = directory.path() + "/data";
    jstring rootText = host.env()->NewStringUTF(root.c_str());
    jstring apkText = host.env()->NewStringUTF(apk.c_str());
    // The paths are handed over before init so that the application finds them when it starts. The
    // root gets a closing slash, and the cache directory lies below it.
    ASSERT_TRUE(host.callStatic("org/quellix/lib/QuellixHelper", "configure",
                                "(Ljava/lang/String;Ljava/lang/String;II)V", rootText, apkText, 960, 640));
    host.init();
    CCApplication* application = CCApplication::sharedApplication();
    EXPECT_EQ(application->getResourceRootPath(), root + "/");
    EXPECT_EQ(application->getCachePath(), root + "/cache/");

    // Resolved before the copy, the asset's path is kept until the cache is purged.
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    files->setWritablePath(root);
    EXPECT_EQ(files->fullPathForFilename("platform/a.lua"), "assets/platform/a.lua");
    EXPECT_TRUE(application->exportResourceDirectory("platform/", true));
    EXPECT_EQ(files->fullPathForFilename("platform/a.lua"), "assets/platform/a.lua");
    // The purge forgets the resolved path, so the next look-up searches again and now finds the
    // copy in the writable directory ahead of the packaged asset.
    myCCDirector::sharedDirector()->purgeCachedData();
    EXPECT_EQ(files->fullPathForFilename("platform/a.lua"), root + "/platform/a.lua");
    EXPECT_TRUE(application->exportResourceFile("res.data", true));
    EXPECT_FALSE(application->exportResourceFile("missing.data", true));
    EXPECT_EQ(textOf(readFile(root + "/platform/sub/b.lua")), "beta");
    EXPECT_EQ(textOf(readFile(root + "/res.data")), "gamma");

    // The export threads need the kept class, and lose it again.
    const auto onThread = [&](const char* path) {
        // The answer starts as true, so a false can only have come from the call. The thread is
        // joined before the lambda returns, because it writes to this local.
        bool answer = true;
        std::thread([&] { answer = application->exportResourceFileAync(path, true); }).join();
        return answer;
    };
    // A thread attached from native code finds only the system's classes, so the export fails
    // until InitThreadExportEnv has kept a reference to the helper class on this thread.
    EXPECT_FALSE(onThread("res.data"));
    EXPECT_TRUE(application->InitThreadExportEnv());
    EXPECT_TRUE(onThread("res.data"));
    EXPECT_FALSE(onThread("missing.data"));
    application->UnInitThreadExportEnv();
    EXPECT_FALSE(onThread("res.data"));

    // The resource service's export threads copy through the references that their start keeps on this thread.
    std::filesystem::remove_all(root + "/platform");
    std::filesystem::remove(root + "/res.data");
    {
        const Ref<myResService> service = makeRef<myResService>(1);
        service->StartExportThread(2);
        service->ExportFile({"res.data", "res.data", ExportItem::kFile});
        service->ExportFile({"platform/", "platform/", 2});
        service->ExportFile({"missing.data", "missing.data", ExportItem::kFile});
        // All three requests count as finished, even the one whose file does not exist. The
        // threads work on their own, so frames are run until the count is reached.
        EXPECT_TRUE(runFramesUntil([] {}, [&] { return service->GetExportFinishCount() == 3; }));
        service->StopExportThread();
        EXPECT_EQ(service->GetExportFailureCount(), 0) << "a file the package lacks is no failed copy";
        service->Stop();
    }
    EXPECT_EQ(textOf(readFile(root + "/res.data")), "gamma");
    EXPECT_EQ(textOf(readFile(root + "/platform/sub/b.lua")), "beta");

    EXPECT_EQ(textOf(files->getFileData("assets/platform/a.lua")), "alpha");
    // An asset the package lacks gives an empty optional, not empty data.
    EXPECT_FALSE(files->getFileData("assets/none.lua"));
}

/// Keeps what is typed into it, as a text field would, and shows the keyboard while attached.
class TypedText : public CCIMEDelegate {
public:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    // The text is taken by its length and not up to a terminating zero.
    void insertText(const char* text, int length) override { bytes.append(text, length); }
    void deleteBackward() override {
        // Removes one byte, not one character, and checks for empty first because pop_back on an
        // empty string is undefined.
        if (!bytes.empty()) bytes.pop_back();
    }
    const char* getContentText() override { return bytes.c_str(); }
    std::string bytes;
};

TEST_F(JniEntriesTest, TypedTextReachesTheAttachedDelegateAndComesBackWhole) {
    host.init();
    JNIEnv* env = host.env();
    jclass renderer = env->FindClass("org/quellix/lib/QuellixRenderer");
    const auto type = [&](const char16_t* text) {
        // NewString takes a length in UTF-16 units, so an emoji counts as two.
        jstring typed = env->NewString(reinterpret_cast<const jchar*>(text), std::char_traits<char16_t>::length(text));
        EXPECT_TRUE(
            host.callStatic("org/quellix/lib/QuellixRenderer", "nativeInsertText", "(Ljava/lang/String;)V", typed));
        env->DeleteLocalRef(typed);
    };
    const auto content = [&] {
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(
            renderer, env->GetStaticMethodID(renderer, "nativeGetContentText", "()Ljava/lang/String;")));
        EXPECT_FALSE(env->ExceptionCheck());
        // A null from Java becomes "(null)", so it cannot pass for the empty text that is expected
        // while nothing is attached.
        std::u16string chars = text ? javaChars(env, text) : u"(null)";
        if (text) env->DeleteLocalRef(text);
        return chars;
    };

    TypedText field;
    // No delegate is attached yet, so this text goes nowhere; the content is empty but not null.
    type(u"lost");
    EXPECT_EQ(content(), u"");
    ASSERT_TRUE(field.attachWithIME());
    // An emoji arrives as Java's two encoded surrogates, and goes back as the same character.
    type(u"Việt 汉字\U0001F600");
    type(u"");  // nothing to insert
    // Each half of the surrogate pair takes three bytes, so the emoji fills six where standard
    // UTF-8 would use four. The whole text is 1 + 1 + 3 + 1 + 1 + 3 + 3 + 6 = 19 bytes.
    EXPECT_EQ(field.bytes, "Vi\xE1\xBB\x87t \xE6\xB1\x89\xE5\xAD\x97\xED\xA0\xBD\xED\xB8\x80");
    EXPECT_EQ(content(), u"Việt 汉字\U0001F600");
    EXPECT_TRUE(host.callStatic("org/quellix/lib/QuellixRenderer", "nativeDeleteBackward", "()V"));
    // deleteBackward took one of the 19 bytes. Only the size is checked, as the last character is
    // now incomplete.
    EXPECT_EQ(field.bytes.size(), 18u);

    // A null string from Java is no text.
    EXPECT_TRUE(host.callStatic("org/quellix/lib/QuellixRenderer", "nativeInsertText", "(Ljava/lang/String;)V",
                                static_cast<jstring>(nullptr)));
    EXPECT_EQ(field.bytes.size(), 18u);
    env->DeleteLocalRef(renderer);
}

}  // namespace
}  // namespace quellix
