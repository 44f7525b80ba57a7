/*
 * Runs the library inside a test the way a device would: through a Java VM whose native methods
 * are bound to the library's entry points. The constructor binds them once per process and keeps
 * the renderer class. From then on init(), frame(), the touch calls, keyDown(), pause() and
 * resume() invoke static Java methods of that class, and the VM routes them back into C++. After
 * each such call a Java exception is turned into a test failure and cleared. The destructor takes
 * the engine's shared objects down, because they belong to the process and would otherwise reach
 * the next test.
 */
#include "support/engine_host.h"

#include <gtest/gtest.h>

#include "quellix/base/director.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/platform/application.h"
#include "quellix/platform/egl_view.h"
#include "quellix/platform/file_utils.h"
#include "quellix/sprites/animation_cache.h"
#include "quellix/sprites/sprite_frame_cache.h"
#include "quellix/sprites/texture_cache.h"
#include "support/frames_until.h"
#include "support/jvm.h"

// The library's entry points, as libquellix.so exports them.
extern "C" {
// C linkage leaves parameter types out of the symbol, so a declaration that differs from the
// library's definition still links. These types and the JNI signatures given below have to be kept
// in step by hand.
void Java_org_quellix_lib_QuellixRenderer_nativeInit(JNIEnv*, jobject, jint, jint);
void Java_org_quellix_lib_QuellixRenderer_nativeRender(JNIEnv*, jobject);
void Java_org_quellix_lib_QuellixRenderer_nativeOnPause(JNIEnv*, jobject);
void Java_org_quellix_lib_QuellixRenderer_nativeOnResume(JNIEnv*, jobject);
void Java_org_quellix_lib_QuellixRenderer_nativeTouchesBegin(JNIEnv*, jobject, jint, jfloat, jfloat);
void Java_org_quellix_lib_QuellixRenderer_nativeTouchesEnd(JNIEnv*, jobject, jint, jfloat, jfloat);
void Java_org_quellix_lib_QuellixRenderer_nativeTouchesMove(JNIEnv*, jobject, jintArray, jfloatArray, jfloatArray);
void Java_org_quellix_lib_QuellixRenderer_nativeTouchesCancel(JNIEnv*, jobject, jintArray, jfloatArray, jfloatArray);
jboolean Java_org_quellix_lib_QuellixRenderer_nativeKeyDown(JNIEnv*, jobject, jint);
void Java_org_quellix_lib_QuellixAccelerometer_onSensorChanged(JNIEnv*, jobject, jfloat, jfloat, jfloat, jlong);
void Java_org_quellix_lib_QuellixHelper_nativeSetApkPath(JNIEnv*, jobject, jstring);
void Java_org_quellix_lib_QuellixHelper_nativeSetExternalAssetPath(JNIEnv*, jobject, jstring);
void Java_org_quellix_lib_QuellixHelper_nativeSetEditTextDialogResult(JNIEnv*, jobject, jbyteArray);
void Java_org_quellix_lib_QuellixHelper_nativeReceiveMemoryWarning(JNIEnv*, jobject);
void Java_org_quellix_lib_QuellixRenderer_nativeInsertText(JNIEnv*, jobject, jstring);
void Java_org_quellix_lib_QuellixRenderer_nativeDeleteBackward(JNIEnv*, jobject);
jstring Java_org_quellix_lib_QuellixRenderer_nativeGetContentText(JNIEnv*, jobject);
void Java_org_quellix_lib_ImagePickerHelper_nativeOnPickFinish(JNIEnv*, jobject, jboolean, jstring);
void Java_org_quellix_lib_PlatformHelper_nativeLoginCallback(JNIEnv*, jobject, jint, jstring, jstring, jstring,
                                                             jobjectArray);
void Java_org_quellix_lib_PlatformHelper_nativeLogoutCallback(JNIEnv*, jobject);
void Java_org_quellix_lib_PlatformHelper_nativeshareCallback(JNIEnv*, jobject);
void Java_org_quellix_lib_PlatformHelper_nativeRelogin(JNIEnv*, jobject);
void Java_org_quellix_lib_PlatformHelper_nativeSetDitchName(JNIEnv*, jobject, jstring);
void Java_org_quellix_lib_PlatformHelper_nativeCallScriptFunc(JNIEnv*, jobject, jstring);
void Java_org_quellix_lib_PlatformHelper_nativeSetRootDitchName(JNIEnv*, jobject);
void Java_org_quellix_lib_PlatformHelper_nativeLogInfo(JNIEnv*, jobject, jstring);
void Java_org_quellix_lib_QuellixBitmap_nativeInitBitmapDC(JNIEnv*, jclass, jint, jint, jbyteArray);
jboolean Java_com_vornix_talvera_kemlo_TalveraMainActivity_nativeScreenShot(JNIEnv*, jobject, jstring, jint, jint, jint,
                                                                            jint);
}

namespace quellix {
namespace {

// One NAME gives both the Java method's name and the tail of the exported symbol, so a misspelt
// one does not build. The signature gets no such check: the cast to void* drops the function's
// type. The const_casts are for JDK headers that declare these strings as plain char*.
#define QX_NATIVE(CLASS, NAME, SIGNATURE)                                   \
    JNINativeMethod {                                                       \
        const_cast<char*>(#NAME), const_cast<char*>(SIGNATURE),             \
            reinterpret_cast<void*>(&Java_org_quellix_lib_##CLASS##_##NAME) \
    }

/// The test program holds the library itself, so the VM is told where each native method is.
void registerNatives(JNIEnv* env) {
    // Bindings last as long as the class does, so later hosts in the same process have nothing
    // left to do.
    static bool registered = false;
    if (registered) return;
    // A signature lists only what Java passes, not the environment and the class in front:
    // "(IFF)V" is a jint and two jfloats with no result, and "([I[F[F)V" is one int array and two
    // float arrays.
    const JNINativeMethod renderer[] = {
        QX_NATIVE(QuellixRenderer, nativeInit, "(II)V"),
        QX_NATIVE(QuellixRenderer, nativeRender, "()V"),
        QX_NATIVE(QuellixRenderer, nativeOnPause, "()V"),
        QX_NATIVE(QuellixRenderer, nativeOnResume, "()V"),
        QX_NATIVE(QuellixRenderer, nativeTouchesBegin, "(IFF)V"),
        QX_NATIVE(QuellixRenderer, nativeTouchesEnd, "(IFF)V"),
        QX_NATIVE(QuellixRenderer, nativeTouchesMove, "([I[F[F)V"),
        QX_NATIVE(QuellixRenderer, nativeTouchesCancel, "([I[F[F)V"),
        QX_NATIVE(QuellixRenderer, nativeKeyDown, "(I)Z"),
        QX_NATIVE(QuellixRenderer, nativeInsertText, "(Ljava/lang/String;)V"),
        QX_NATIVE(QuellixRenderer, nativeDeleteBackward, "()V"),
        QX_NATIVE(QuellixRenderer, nativeGetContentText, "()Ljava/lang/String;"),
    };
    const JNINativeMethod helper[] = {
        QX_NATIVE(QuellixHelper, nativeSetApkPath, "(Ljava/lang/String;)V"),
        QX_NATIVE(QuellixHelper, nativeSetExternalAssetPath, "(Ljava/lang/String;)V"),
        QX_NATIVE(QuellixHelper, nativeSetEditTextDialogResult, "([B)V"),
        QX_NATIVE(QuellixHelper, nativeReceiveMemoryWarning, "()V"),
    };
    // J is Java's long, the jlong at the end of the entry point's parameters.
    const JNINativeMethod accelerometer[] = {
        QX_NATIVE(QuellixAccelerometer, onSensorChanged, "(FFFJ)V"),
    };
    const JNINativeMethod picker[] = {
        QX_NATIVE(ImagePickerHelper, nativeOnPickFinish, "(ZLjava/lang/String;)V"),
    };
    const JNINativeMethod platform[] = {
        QX_NATIVE(PlatformHelper, nativeLoginCallback,
                  "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;[Ljava/lang/String;)V"),
        QX_NATIVE(PlatformHelper, nativeLogoutCallback, "()V"),
        QX_NATIVE(PlatformHelper, nativeshareCallback, "()V"),
        QX_NATIVE(PlatformHelper, nativeRelogin, "()V"),
        QX_NATIVE(PlatformHelper, nativeSetDitchName, "(Ljava/lang/String;)V"),
        QX_NATIVE(PlatformHelper, nativeCallScriptFunc, "(Ljava/lang/String;)V"),
        QX_NATIVE(PlatformHelper, nativeSetRootDitchName, "()V"),
        QX_NATIVE(PlatformHelper, nativeLogInfo, "(Ljava/lang/String;)V"),
    };
    // ASSERT macros need a function that returns void, which this lambda is. A failure leaves the
    // lambda alone: the test is marked as failed and the next class is still tried.
    const auto add = [&](const char* name, const JNINativeMethod* methods, jint count) {
        jclass type = env->FindClass(name);
        ASSERT_NE(type, nullptr) << name;
        ASSERT_EQ(env->RegisterNatives(type, methods, count), JNI_OK) << name;
        // No Java method called this code, so there is no return to Java that would free local
        // references; they are deleted by hand here and in the calls below.
        env->DeleteLocalRef(type);
    };
    add("org/quellix/lib/QuellixRenderer", renderer, std::size(renderer));
    add("org/quellix/lib/QuellixHelper", helper, std::size(helper));
    add("org/quellix/lib/QuellixAccelerometer", accelerometer, std::size(accelerometer));
    add("org/quellix/lib/ImagePickerHelper", picker, std::size(picker));
    add("org/quellix/lib/PlatformHelper", platform, std::size(platform));
    // Written out because the macro puts org_quellix_lib in the symbol, and this class lies in
    // another package.
    const JNINativeMethod activity[] = {
        {const_cast<char*>("nativeScreenShot"), const_cast<char*>("(Ljava/lang/String;IIII)Z"),
         reinterpret_cast<void*>(&Java_com_vornix_talvera_kemlo_TalveraMainActivity_nativeScreenShot)},
    };
    add("com/vornix/talvera/kemlo/TalveraMainActivity", activity, std::size(activity));
    // This ASSERT returns from registerNatives itself, with the flag still false, so the next host
    // tries again.
    ASSERT_TRUE(registerBitmapNatives(env));
    registered = true;
}

}  // namespace

// Kept apart from registerNatives, and without its once-only flag, so that a test with no
// EngineHost can call it. Calling it again just binds the same function once more.
bool registerBitmapNatives(JNIEnv* env) {
    const JNINativeMethod bitmap[] = {
        QX_NATIVE(QuellixBitmap, nativeInitBitmapDC, "(II[B)V"),
    };
    jclass type = env->FindClass("org/quellix/lib/QuellixBitmap");
    // A missing class skips the registration and gives false, as a refused registration does.
    const bool registered = type && env->RegisterNatives(type, bitmap, std::size(bitmap)) == JNI_OK;
    if (type) env->DeleteLocalRef(type);
    return registered;
}

#undef QX_NATIVE

namespace {

/// Fails the test when the Java call threw, and clears the exception.
void expectNoException(JNIEnv* env) {
    // Most JNI calls are forbidden while an exception is pending, so it is printed and cleared
    // before anything else is called. ADD_FAILURE does not return from the caller, which can still
    // release its references.
    if (!env->ExceptionCheck()) return;
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << "the Java call threw";
}

}  // namespace

// Building m_gl makes its context current on this thread, ahead of any call that could reach the
// library's drawing code.
EngineHost::EngineHost(int width, int height)
    : m_env(testJvm()), m_gl(width, height), m_width(width), m_height(height) {
    registerNatives(m_env);
    // A global reference stays valid across calls until the destructor deletes it.
    m_renderer = static_cast<jclass>(m_env->NewGlobalRef(m_env->FindClass("org/quellix/lib/QuellixRenderer")));
}

// Members are destroyed after this body, so the purges still run while m_gl holds its context
// current.
EngineHost::~EngineHost() {
    // When the game has already ended there is no director, and the whole block is skipped rather
    // than asking the shared getters for objects to release.
    if (myCCDirector::hasSharedDirector()) {
        CCEGLView::sharedOpenGLView()->setTouchDelegate(nullptr);
        myCCDirector::sharedDirector()->release();
        CCTextureCache::purgeSharedTextureCache();
        myCCSpriteFrameCache::purgeSharedSpriteFrameCache();
        myCCAnimationCache::purgeSharedAnimationCache();
        CCShaderCache::purgeSharedShaderCache();
        CCFileUtils::purgeFileUtils();
    }
    // The next test plays a game of its own, as the next process would.
    myCCDirector::restartForTests();
    // Outside the block above, so it runs whether or not a director was left. Deleting a null
    // pointer does nothing.
    delete CCApplication::sharedApplication();
    m_env->DeleteGlobalRef(m_renderer);
}

// The size told to Java is the argument, not the size the host was built with. Both default to 960
// by 640; a test that builds a host of another size passes that size here too if they are to
// agree.
void EngineHost::configure(const std::string& root, const std::string& apk, int width, int height) {
    jstring rootText = m_env->NewStringUTF(root.c_str());
    jstring apkText = m_env->NewStringUTF(apk.c_str());
    // EXPECT rather than ASSERT: after a failure the two strings are still released.
    EXPECT_TRUE(callStatic("org/quellix/lib/QuellixHelper", "configure", "(Ljava/lang/String;Ljava/lang/String;II)V",
                           rootText, apkText, width, height));
    m_env->DeleteLocalRef(rootText);
    m_env->DeleteLocalRef(apkText);
}

void EngineHost::init() {
    m_env->CallStaticVoidMethod(m_renderer, m_env->GetStaticMethodID(m_renderer, "nativeInit", "(II)V"), m_width,
                                m_height);
    expectNoException(m_env);
}

void EngineHost::frame(int milliseconds) {
    // The clock moves before the render call, so the frame already sees the new time. Three
    // default frames put it 48 ms on, however long they really took.
    m_clock.advanceMilliseconds(milliseconds);
    m_env->CallStaticVoidMethod(m_renderer, m_env->GetStaticMethodID(m_renderer, "nativeRender", "()V"));
    expectNoException(m_env);
}

bool EngineHost::framesUntil(const std::function<bool()>& done) {
    // The limit is real time, while the manual clock gains 16 ms a frame. The condition is tested
    // before each frame: if it holds at the start, only the extra frame below is drawn; if the
    // third frame makes it true, a fourth follows. That last frame lets what has just changed be
    // drawn.
    if (!runFramesUntil([this] { frame(); }, done)) return false;
    frame();
    return true;
}

void EngineHost::touchBegin(int id, float x, float y) {
    m_env->CallStaticVoidMethod(m_renderer, m_env->GetStaticMethodID(m_renderer, "nativeTouchesBegin", "(IFF)V"), id, x,
                                y);
    expectNoException(m_env);
}

void EngineHost::touchEnd(int id, float x, float y) {
    m_env->CallStaticVoidMethod(m_renderer, m_env->GetStaticMethodID(m_renderer, "nativeTouchesEnd", "(IFF)V"), id, x,
                                y);
    expectNoException(m_env);
}

// Serves both array methods, which share one signature. The arrays run in parallel, one index to a
// finger: fingers {0, 10, 20} and {1, 30, 40} become ids [0, 1], xs [10, 30] and ys [20, 40]. An
// empty span still makes the call, with arrays of length zero.
void EngineHost::touchArrays(const char* method, std::span<const Finger> fingers) {
    const auto count = static_cast<jsize>(fingers.size());
    jintArray ids = m_env->NewIntArray(count);
    jfloatArray xs = m_env->NewFloatArray(count);
    jfloatArray ys = m_env->NewFloatArray(count);
    for (jsize i = 0; i < count; ++i) {
        const Finger& finger = fingers[static_cast<size_t>(i)];
        m_env->SetIntArrayRegion(ids, i, 1, &finger.id);
        m_env->SetFloatArrayRegion(xs, i, 1, &finger.x);
        m_env->SetFloatArrayRegion(ys, i, 1, &finger.y);
    }
    m_env->CallStaticVoidMethod(m_renderer, m_env->GetStaticMethodID(m_renderer, method, "([I[F[F)V"), ids, xs, ys);
    expectNoException(m_env);
    m_env->DeleteLocalRef(ids);
    m_env->DeleteLocalRef(xs);
    m_env->DeleteLocalRef(ys);
}

// The inner braces make a temporary array of one finger for the span to view. It lives until the
// whole call is over, which is long enough because touchArrays copies it into Java arrays.
void EngineHost::touchMove(int id, float x, float y) { touchArrays("nativeTouchesMove", {{Finger{id, x, y}}}); }

void EngineHost::touchCancel(int id, float x, float y) { touchesCancel({{Finger{id, x, y}}}); }

void EngineHost::touchesCancel(std::span<const Finger> fingers) { touchArrays("nativeTouchesCancel", fingers); }

bool EngineHost::keyDown(int keyCode) {
    // The answer means something only if the call did not throw; if it did, the check below fails
    // the test.
    const bool handled =
        m_env->CallStaticBooleanMethod(m_renderer, m_env->GetStaticMethodID(m_renderer, "nativeKeyDown", "(I)Z"),
                                       keyCode) == JNI_TRUE;
    expectNoException(m_env);
    return handled;
}

// Neither this nor resume() moves the clock or draws. A test that wants time to pass in between
// advances clock() itself.
void EngineHost::pause() {
    m_env->CallStaticVoidMethod(m_renderer, m_env->GetStaticMethodID(m_renderer, "nativeOnPause", "()V"));
    expectNoException(m_env);
}

void EngineHost::resume() {
    m_env->CallStaticVoidMethod(m_renderer, m_env->GetStaticMethodID(m_renderer, "nativeOnResume", "()V"));
    expectNoException(m_env);
}

// Passes no arguments, so the signature must take none and return a boolean. A class or method
// that is not found leaves an exception pending, which the check reports; false without a failure
// is therefore the method's own answer.
bool EngineHost::callStaticBoolean(const char* className, const char* method, const char* signature) {
    jclass type = m_env->FindClass(className);
    const jmethodID id = type ? m_env->GetStaticMethodID(type, method, signature) : nullptr;
    const bool answer = id && m_env->CallStaticBooleanMethod(type, id) == JNI_TRUE;
    expectNoException(m_env);
    if (type) m_env->DeleteLocalRef(type);
    return answer;
}

std::optional<std::string> EngineHost::callStaticString(const char* className, const char* method) {
    jclass type = m_env->FindClass(className);
    const jmethodID id = type ? m_env->GetStaticMethodID(type, method, "()Ljava/lang/String;") : nullptr;
    auto* text = id ? static_cast<jstring>(m_env->CallStaticObjectMethod(type, id)) : nullptr;
    // Must come before the string is read, since GetStringUTFChars may not be called with an
    // exception pending.
    expectNoException(m_env);
    std::optional<std::string> answer;
    if (text) {
        const char* chars = m_env->GetStringUTFChars(text, nullptr);
        // Copies the characters, which are invalid once released. An empty Java string gives an
        // optional holding "", a null one gives an empty optional.
        answer = chars;
        m_env->ReleaseStringUTFChars(text, chars);
        m_env->DeleteLocalRef(text);
    }
    if (type) m_env->DeleteLocalRef(type);
    return answer;
}

}  // namespace quellix
