// The entry points that the Java side calls, each on its GL thread. Once the director has been purged they do
// nothing: the process is ending, and a second director with all its threads must not be built.
#include <jni.h>

#include <string>
#include <vector>

#include "quellix/base/director.h"
#include "quellix/input/accelerometer.h"
#include "quellix/input/ime_dispatcher.h"
#include "quellix/input/keypad_dispatcher.h"
#include "quellix/platform/android/application_jni.h"
#include "quellix/platform/android/jni_helper.h"
#include "quellix/platform/application.h"
#include "quellix/platform/egl_view.h"
#include "quellix/platform/file_utils.h"
#include "quellix/platform/notification_center.h"

namespace quellix {
namespace {

constexpr jint kKeyBack = 4;
constexpr jint kKeyMenu = 82;

/// The director, unless the game has ended.
myCCDirector* liveDirector() { return myCCDirector::hasEnded() ? nullptr : myCCDirector::sharedDirector(); }

/// The view that the director draws into, or null before the launch bound one.
CCEGLView* boundView() {
    myCCDirector* director = liveDirector();
    return director ? director->getOpenGLView() : nullptr;
}

/// Parallel arrays of ids and positions, as many as there are ids.
struct TouchArrays {
    std::vector<int> ids;
    std::vector<float> xs;
    std::vector<float> ys;

    TouchArrays(JNIEnv* env, jintArray idArray, jfloatArray xArray, jfloatArray yArray) {
        const jsize count = idArray ? env->GetArrayLength(idArray) : 0;
        // Short position arrays would be read past their end.
        if (count == 0 || !xArray || !yArray || env->GetArrayLength(xArray) < count ||
            env->GetArrayLength(yArray) < count) {
            return;
        }
        ids.resize(count);
        xs.resize(count);
        ys.resize(count);
        static_assert(sizeof(jint) == sizeof(int) && sizeof(jfloat) == sizeof(float));
        env->GetIntArrayRegion(idArray, 0, count, reinterpret_cast<jint*>(ids.data()));
        env->GetFloatArrayRegion(xArray, 0, count, xs.data());
        env->GetFloatArrayRegion(yArray, 0, count, ys.data());
    }
    int count() const { return static_cast<int>(ids.size()); }
};

/// Hands the arrays of a touch event to the bound view's handler; an event with no view or no touch is dropped.
void handOverTouches(JNIEnv* env, jintArray ids, jfloatArray xs, jfloatArray ys,
                     void (CCEGLView::*handle)(int, const int[], const float[], const float[])) {
    CCEGLView* view = boundView();
    if (!view) return;
    const TouchArrays touches(env, ids, xs, ys);
    if (touches.count() > 0) {
        (view->*handle)(touches.count(), touches.ids.data(), touches.xs.data(), touches.ys.data());
    }
}

}  // namespace
}  // namespace quellix

using namespace quellix;

extern "C" {

JNIEXPORT void JNICALL Java_org_quellix_lib_QuellixRenderer_nativeInit(JNIEnv*, jobject, jint width, jint height) {
    myCCDirector* director = liveDirector();
    // The surface was made again after a pause: the GL context is the host's to keep.
    if (!director || director->getOpenGLView()) return;
    CCEGLView::sharedOpenGLView()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    if (!CCApplication::sharedApplication()) CCApplication::createFromFactory();
    if (CCApplication* application = CCApplication::sharedApplication()) application->run();
}

JNIEXPORT void JNICALL Java_org_quellix_lib_QuellixRenderer_nativeRender(JNIEnv*, jobject) {
    if (myCCDirector::hasEnded()) return;
    if (CCApplication* application = CCApplication::sharedApplication()) application->myframeUpdate();
    // The frame hook may have ended the game.
    if (myCCDirector* director = liveDirector()) director->mainLoop();
}

JNIEXPORT void JNICALL Java_org_quellix_lib_QuellixRenderer_nativeOnPause(JNIEnv*, jobject) {
    if (!boundView()) return;
    if (CCApplication* application = CCApplication::sharedApplication()) application->applicationDidEnterBackground();
    CCNotificationCenter::sharedNotificationCenter()->postNotification("event_come_to_background", nullptr);
}

JNIEXPORT void JNICALL Java_org_quellix_lib_QuellixRenderer_nativeOnResume(JNIEnv*, jobject) {
    if (!boundView()) return;
    if (CCApplication* application = CCApplication::sharedApplication()) {
        application->applicationWillEnterForeground();
    }
}

JNIEXPORT void JNICALL Java_org_quellix_lib_QuellixRenderer_nativeTouchesBegin(JNIEnv*, jobject, jint id, jfloat x,
                                                                               jfloat y) {
    const int ids[] = {id};
    if (CCEGLView* view = boundView()) view->handleTouchesBegin(1, ids, &x, &y);
}

JNIEXPORT void JNICALL Java_org_quellix_lib_QuellixRenderer_nativeTouchesEnd(JNIEnv*, jobject, jint id, jfloat x,
                                                                             jfloat y) {
    const int ids[] = {id};
    if (CCEGLView* view = boundView()) view->handleTouchesEnd(1, ids, &x, &y);
}

JNIEXPORT void JNICALL Java_org_quellix_lib_QuellixRenderer_nativeTouchesMove(JNIEnv* env, jobject, jintArray ids,
                                                                              jfloatArray xs, jfloatArray ys) {
    handOverTouches(env, ids, xs, ys, &CCEGLView::handleTouchesMove);
}

JNIEXPORT void JNICALL Java_org_quellix_lib_QuellixRenderer_nativeTouchesCancel(JNIEnv* env, jobject, jintArray ids,
                                                                                jfloatArray xs, jfloatArray ys) {
    handOverTouches(env, ids, xs, ys, &CCEGLView::handleTouchesCancel);
}

JNIEXPORT jboolean JNICALL Java_org_quellix_lib_QuellixRenderer_nativeKeyDown(JNIEnv*, jobject, jint keyCode) {
    myCCDirector* director = liveDirector();
    if (!director) return JNI_FALSE;
    switch (keyCode) {
    case kKeyBack:
        // Ends the game without the scripts' Stop.
        director->end();
        return JNI_TRUE;
    case kKeyMenu: return director->getKeypadDispatcher()->dispatchKeypadMSG(kTypeMenuClicked) ? JNI_TRUE : JNI_FALSE;
    default: return JNI_FALSE;
    }
}

// Java hands typed text over in its modified UTF-8, which keeps an emoji as two 3-byte halves.
JNIEXPORT void JNICALL Java_org_quellix_lib_QuellixRenderer_nativeInsertText(JNIEnv*, jobject, jstring text) {
    if (myCCDirector::hasEnded()) return;
    const std::string bytes = JniHelper::jstring2string(text);
    myCCIMEDispatcher::sharedDispatcher()->dispatchInsertText(bytes.c_str(), static_cast<int>(bytes.size()));
}

JNIEXPORT void JNICALL Java_org_quellix_lib_QuellixRenderer_nativeDeleteBackward(JNIEnv*, jobject) {
    if (myCCDirector::hasEnded()) return;
    myCCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

JNIEXPORT jstring JNICALL Java_org_quellix_lib_QuellixRenderer_nativeGetContentText(JNIEnv*, jobject) {
    const std::string text =
        myCCDirector::hasEnded() ? std::string() : myCCIMEDispatcher::sharedDispatcher()->getContentText();
    return JniHelper::string2jstring(text);
}

JNIEXPORT void JNICALL Java_org_quellix_lib_QuellixAccelerometer_onSensorChanged(JNIEnv*, jobject, jfloat x, jfloat y,
                                                                                 jfloat z, jlong timestamp) {
    if (myCCDirector* director = liveDirector()) {
        director->getAccelerometer()->update(x, y, z, static_cast<long>(timestamp));
    }
}

JNIEXPORT void JNICALL Java_org_quellix_lib_QuellixHelper_nativeSetApkPath(JNIEnv*, jobject, jstring path) {
    CCFileUtils::setApkPath(JniHelper::jstring2string(path));
}

JNIEXPORT void JNICALL Java_org_quellix_lib_QuellixHelper_nativeSetExternalAssetPath(JNIEnv*, jobject, jstring path) {
    JniHelper::setExternalAssetPath(JniHelper::jstring2string(path));
}

JNIEXPORT void JNICALL Java_org_quellix_lib_QuellixHelper_nativeSetEditTextDialogResult(JNIEnv* env, jobject,
                                                                                        jbyteArray text) {
    if (myCCDirector::hasEnded()) return;
    const jsize length = text ? env->GetArrayLength(text) : 0;
    std::vector<char> bytes(static_cast<size_t>(length) + 1, '\0');
    if (length > 0) env->GetByteArrayRegion(text, 0, length, reinterpret_cast<jbyte*>(bytes.data()));
    deliverEditTextResult(bytes.data());
}

JNIEXPORT void JNICALL Java_org_quellix_lib_QuellixHelper_nativeReceiveMemoryWarning(JNIEnv*, jobject) {
    if (myCCDirector::hasEnded()) return;
    if (CCApplication* application = CCApplication::sharedApplication()) application->ReceiveMemoryWarning();
}

}  // extern "C"
