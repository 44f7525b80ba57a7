/*
 * Tests the bridge from C++ to Java against a running VM: calls whose signature is built from C++
 * types, look-ups of classes and methods, the attaching of threads, and the conversion of strings.
 * The calls go to a Java test class, and a failed one has to give an empty result, log its cause
 * and clear the exception, because the next JNI call may not run with one pending. What the VM and
 * the helper print is captured by jvmOutputOf and searched for the expected messages. The tests
 * that take away the VM pointer or install a message box hook put the old state back, since later
 * tests share the process.
 */
#include "quellix/platform/android/jni_helper.h"

#include <gmock/gmock.h>

#include <thread>

#include "foundation/log/log.h"
#include "quellix/platform/android/java_call.h"
#include "support/jvm.h"

namespace quellix {
namespace {

using testing::HasSubstr;
using testing::Not;

// A constexpr object cannot have asked the VM for anything, so the class is looked up when a call
// is made and not when this is set up.
constexpr JavaClass kCalls("org/quellix/tests/JavaCalls");

class JniHelperTest : public testing::Test {
protected:
    // A JNIEnv belongs to one thread, so this one may be used only on the thread that runs the
    // test.
    JNIEnv* env = testJvm();

    /// Fails the test, rather than the next JNI call, when a call left an exception behind.
    void expectNothingPending() { EXPECT_FALSE(env->ExceptionCheck()); }
};

TEST_F(JniHelperTest, CallsTakeTheirSignatureFromTheTypes) {
    EXPECT_EQ(kCalls.call<int32_t>("twice", 21), 42);
    // 3 << 32 has nothing but zeros in its lower 32 bits, so a result cut to an int would read 0
    // and fail.
    EXPECT_EQ(kCalls.call<int64_t>("widen", 3), int64_t{3} << 32);
    EXPECT_EQ(kCalls.call<bool>("not", false), true);
    EXPECT_EQ(kCalls.call<double>("half", 5.0), 2.5);
    EXPECT_EQ(kCalls.call<std::string>("joined", "left ", 7, std::string(" right")), "left 7 right");
    // A null C string is passed without a crash and comes back as an empty text, not as a missing
    // result.
    EXPECT_EQ(kCalls.call<std::string>("echo", static_cast<const char*>(nullptr)), "");

    jclass calls = env->FindClass("org/quellix/tests/JavaCalls");
    const jfieldID counted = env->GetStaticFieldID(calls, "calls", "I");
    // The call returns no value, so its effect is read from the Java counter itself; before + 1
    // shows that the method ran exactly once.
    const jint before = env->GetStaticIntField(calls, counted);
    EXPECT_TRUE(kCalls.call("count"));
    EXPECT_EQ(env->GetStaticIntField(calls, counted), before + 1);
    env->DeleteLocalRef(calls);
}

TEST_F(JniHelperTest, AMissingOrThrowingMethodGivesTheDefaultAndLeavesNothingPending) {
    const std::string logged = jvmOutputOf([&] {
        EXPECT_EQ(kCalls.call<int32_t>("absent"), std::nullopt);
        expectNothingPending();
        // The signature follows from the arguments given, so leaving one out looks for a different
        // method and fails in the look-up, before any Java code runs.
        EXPECT_EQ(kCalls.call<int32_t>("twice"), std::nullopt);  // no method takes no argument
        expectNothingPending();
        EXPECT_EQ(JavaClass("org/quellix/tests/Absent").call<int32_t>("twice", 1), std::nullopt);
        expectNothingPending();
        EXPECT_EQ(kCalls.call<int32_t>("fails"), std::nullopt);
        expectNothingPending();
        EXPECT_FALSE(kCalls.call("failsWithoutResult"));
        expectNothingPending();
        EXPECT_EQ(kCalls.call<std::string>("failsWithText"), std::nullopt);
        expectNothingPending();
        EXPECT_EQ(kCalls.call<std::string>("nothing"), std::nullopt);
        expectNothingPending();
    });
    EXPECT_THAT(logged, HasSubstr("JniHelper: Failed to find static method id of absent"));
    EXPECT_THAT(logged, HasSubstr("JniHelper: Failed to find class of org/quellix/tests/Absent"));
    EXPECT_THAT(logged, HasSubstr("fails on purpose"));
    // The checked JNI of the VM notices a call made while an exception was pending or left unchecked.
    EXPECT_THAT(logged, Not(HasSubstr("WARNING in native method")));
    // After all these failures an ordinary call still has to work.
    EXPECT_EQ(kCalls.call<int32_t>("twice", 1), 2);
}

TEST_F(JniHelperTest, ALookUpFillsTheInfoOrFailsWithTheMethodsName) {
    JniMethodInfo_ info;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, "org/quellix/tests/JavaCalls", "twice", "(I)I"));
    EXPECT_EQ(info.env, env);
    EXPECT_EQ(env->CallStaticIntMethod(info.classID, info.methodID, 4), 8);
    // A successful look-up hands the caller a local reference to the class, which the caller has
    // to delete. The method id needs no release.
    env->DeleteLocalRef(info.classID);

    ASSERT_TRUE(JniHelper::getMethodInfo(info, "java/lang/String", "length", "()I"));
    env->DeleteLocalRef(info.classID);

    const std::string logged = jvmOutputOf([&] {
        EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, "org/quellix/tests/JavaCalls", "missing", "()V"));
        EXPECT_FALSE(JniHelper::getMethodInfo(info, "java/lang/String", "lengthless", "()I"));
        EXPECT_EQ(JniHelper::getClassID("org/quellix/tests/Nowhere"), nullptr);
        expectNothingPending();
    });
    EXPECT_THAT(logged, HasSubstr("Failed to find static method id of missing"));
    EXPECT_THAT(logged, HasSubstr("Failed to find method id of lengthless"));
    EXPECT_THAT(logged, HasSubstr("Failed to find class of org/quellix/tests/Nowhere"));
}

/// What the VM printed about local references while `run` ran inside a frame with room for 16.
template <class Run>
std::string localReferenceWarnings(JNIEnv* env, Run run) {
    // The frame limits the room to 16 references, so a leak shows early. PopLocalFrame then frees
    // whatever was left in it, and null says that no reference is to be carried out.
    EXPECT_EQ(env->PushLocalFrame(16), JNI_OK);
    const std::string printed = jvmOutputOf(run);
    env->PopLocalFrame(nullptr);
    return printed;
}

TEST_F(JniHelperTest, ThousandsOfCallsLeaveNoLocalReferenceBehind) {
    // The way of noticing works: a frame that overflows its room is reported.
    EXPECT_THAT(localReferenceWarnings(env,
                                       [&] {
                                           // 100 references in a frame for 16 must cause the
                                           // warning; without this check, silence in the second
                                           // half would prove nothing.
                                           for (int i = 0; i < 100; ++i) env->NewStringUTF("kept");
                                       }),
                HasSubstr("JNI local refs"));

    const std::string printed = localReferenceWarnings(env, [&] {
        JniMethodInfo_ info;
        // A path that kept even one reference for each call would fill the frame within 17 of the
        // 2000 passes. The loop covers success, missing methods and classes, and Java exceptions,
        // since each leaves the bridge by a different way.
        for (int i = 0; i < 2000; ++i) {
            kCalls.call<std::string>("joined", "a", i, "b");
            kCalls.call<int32_t>("absent");
            kCalls.call<int32_t>("fails");
            kCalls.call<std::string>("nothing");
            JniHelper::getStaticMethodInfo(info, "org/quellix/tests/JavaCalls", "missing", "()V");
            JniHelper::getClassID("org/quellix/tests/Nowhere");
        }
    });
    // A failure prints only the first 200 characters, as the loop logs thousands of lines.
    EXPECT_EQ(printed.find("JNI local refs"), std::string::npos) << printed.substr(0, 200);
}

TEST_F(JniHelperTest, AThreadThatIsNotAttachedIsAttachedAndDetachedWhenItEndsAndFindsOnlyTheSystemsClasses) {
    JavaVM* vm = JniHelper::getJavaVM();
    jobject javaThread = nullptr;
    EXPECT_EQ(kCalls.call<int32_t>("twice", 5), 10);
    std::thread([&] {
        void* before = nullptr;
        // Asks the VM directly, because getEnv would attach the thread and hide the state it
        // started in.
        EXPECT_EQ(vm->GetEnv(&before, JNI_VERSION_1_4), JNI_EDETACHED);
        // As on a device, a natively attached thread looks classes up in the system's loader only.
        EXPECT_EQ(kCalls.call<int32_t>("twice", 5), std::nullopt);

        JNIEnv* threadEnv = JniHelper::getEnv();
        ASSERT_NE(threadEnv, nullptr);
        EXPECT_NE(threadEnv, env);
        jclass threads = threadEnv->FindClass("java/lang/Thread");
        const jmethodID current = threadEnv->GetStaticMethodID(threads, "currentThread", "()Ljava/lang/Thread;");
        jobject self = threadEnv->CallStaticObjectMethod(threads, current);
        // A local reference is valid only on its own thread and until that thread detaches, so a
        // global one carries the Thread object out to the test.
        javaThread = threadEnv->NewGlobalRef(self);
        threadEnv->DeleteLocalRef(self);
        threadEnv->DeleteLocalRef(threads);
    }).join();

    // The ASSERT inside the thread leaves only the lambda, so the test has to check here that the
    // lambda got to its end.
    ASSERT_NE(javaThread, nullptr);
    jclass threads = env->FindClass("java/lang/Thread");
    const jmethodID isAlive = env->GetMethodID(threads, "isAlive", "()Z");
    // The VM counts an attached thread as alive until it detaches, so false here shows that the
    // detaching took place when the native thread ended.
    EXPECT_FALSE(env->CallBooleanMethod(javaThread, isAlive));
    env->DeleteLocalRef(threads);
    env->DeleteGlobalRef(javaThread);
}

TEST_F(JniHelperTest, StringsOfAnyBytesCrossSafely) {
    struct Case {
        std::string bytes;
        std::u16string inJava;
        std::string back;  // in the VM's modified UTF-8
    };
    using namespace std::string_literals;
    // Each case gives the bytes sent, the UTF-16 seen in Java and the bytes that come back. A
    // four-byte emoji becomes a surrogate pair and returns as two three-byte sequences; a zero
    // byte returns as C0 80, so it does not end the string. Every byte that belongs to no valid
    // sequence becomes one U+FFFD: the two bytes of a cut-off character give two, the five of the
    // F8 sequence give five.
    const Case cases[] = {
        {"plain", u"plain", "plain"},
        {"\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"\xF0\x9F\x98\x80", u"\U0001F600", "\xED\xA0\xBD\xED\xB8\x80"},
        {"\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600", "\xED\xA0\xBD\xED\xB8\x80"},
        {"\xED\xA0\xBD", u"\xD83D", "\xED\xA0\xBD"},
        {"a\0b"s, u"a\0b"s,
         "a\xC0\x80"s
         "b"},
        {"\xC0\x80", u"\0"s, "\xC0\x80"},
        {"a\xFF"
         "b",
         u"a\uFFFDb",
         "a\xEF\xBF\xBD"
         "b"},
        {"\x80", u"\uFFFD", "\xEF\xBF\xBD"},
        {"\xE4\xB8", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC1\x81", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        jstring text = JniHelper::string2jstring(c.bytes);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(javaChars(env, text), c.inJava);
        EXPECT_EQ(JniHelper::jstring2string(text), c.back);
        EXPECT_TRUE(JniHelper::isUTF8String(c.back));
        env->DeleteLocalRef(text);
        // The same text sent through a whole call and back has to match the direct conversion.
        EXPECT_EQ(kCalls.call<std::string>("echo", c.bytes), c.back);
    }
    EXPECT_EQ(JniHelper::jstring2string(nullptr), "");
}

TEST_F(JniHelperTest, WithoutAVmNothingIsCalledAndTheFailureIsLogged) {
    JavaVM* vm = JniHelper::getJavaVM();
    // The pointer is shared by the whole process, so it is put back before the checks below, and
    // the last call shows that the bridge works again.
    JniHelper::setJavaVM(nullptr);
    const std::string logged = jvmOutputOf([&] {
        EXPECT_EQ(JniHelper::getEnv(), nullptr);
        EXPECT_EQ(JniHelper::string2jstring("text"), nullptr);
        EXPECT_EQ(kCalls.call<int32_t>("twice", 1), std::nullopt);
    });
    JniHelper::setJavaVM(vm);
    EXPECT_THAT(logged, HasSubstr("JniHelper: Failed to get the environment using GetEnv()"));
    EXPECT_EQ(kCalls.call<int32_t>("twice", 1), 2);
}

TEST(JniHelper, IsUtf8StringTakesSequencesOfOneToThreeBytes) {
    // The VM's own form has no four-byte sequences, so a standard UTF-8 emoji is refused while its
    // surrogate form passes. E4 41 AD fails because 41 is not a continuation byte.
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain", true},
        {"\xE4\xB8\xAD", true},
        {"\xC3\xA9", true},
        {"\xED\xA0\xBD\xED\xB8\x80", true},  // an encoded surrogate pair, as the VM writes an emoji
        {"\xE4\xB8", false},
        {"\xF0\x9F\x98\x80", false},
        {"\x80", false},
        {"\xE4\x41\xAD", false},
        {"\xFF", false},
    };
    for (const auto& [bytes, valid] : cases) EXPECT_EQ(JniHelper::isUTF8String(bytes), valid) << bytes;
}

TEST(JniHelper, KeepsTheExternalAssetPath) {
    // The path is kept in static state and starts empty, so this holds only while nothing earlier
    // in the process has set it.
    EXPECT_EQ(JniHelper::getExternalAssetPath(), "");
    JniHelper::setExternalAssetPath("/sdcard/game");
    EXPECT_EQ(JniHelper::getExternalAssetPath(), "/sdcard/game");
}

TEST_F(JniHelperTest, ACriticalErrorReachesTheJavaDialog) {
    setMessageBoxHook(showDialogJNI);
    // With this switch on, an error log also goes to the hook, while a warning is only logged. A
    // null message shows no dialog at all; a null title shows one with an empty title, which is
    // why the text starts with a colon.
    LogConfig::g_error_msg_box = 1;
    const std::string shown = jvmOutputOf([] {
        CCLog(kLogError, "broken %d", 7);
        CCLog(kLogWarning, "only logged");
        showDialogJNI(nullptr, "no message");
        CCMessageBox("untitled", nullptr);
    });
    // The switch and the hook are both global, so they are reset before the checks; otherwise
    // errors logged by later tests would open dialogs too.
    LogConfig::g_error_msg_box = 0;
    setMessageBoxHook(nullptr);
    EXPECT_THAT(shown, HasSubstr("CRITICAL ERROR: broken 7"));
    EXPECT_THAT(shown, HasSubstr("\n: untitled"));
    EXPECT_THAT(shown, Not(HasSubstr("only logged")));
    EXPECT_THAT(shown, Not(HasSubstr("no message")));
}

}  // namespace
}  // namespace quellix
