// The entry points of the Java class PlatformHelper, through which the SDK answers; each on the GL thread. Null
// strings and arrays are accepted. All but the re-login and the root channel do nothing before the bridge exists.
#include <jni.h>

#include <string>

#include "quellix/platform/android/jni_helper.h"
#include "shell/app_delegate.h"
#include "shell/platform/platform_adapter.h"

namespace quellix {
namespace {

/// The array's elements in pairs of key and value. A last odd element, and a pair with a null half, are skipped;
/// a later key replaces an earlier one.
SdkParameters readPairs(JNIEnv* env, jobjectArray pairs) {
    SdkParameters parameters;
    const jsize count = pairs ? env->GetArrayLength(pairs) : 0;
    for (jsize i = 0; i + 1 < count; i += 2) {
        jobject key = env->GetObjectArrayElement(pairs, i);
        jobject value = env->GetObjectArrayElement(pairs, i + 1);
        if (key && value) {
            parameters[JniHelper::jstring2string(static_cast<jstring>(key))] =
                JniHelper::jstring2string(static_cast<jstring>(value));
        }
        if (key) env->DeleteLocalRef(key);
        if (value) env->DeleteLocalRef(value);
    }
    return parameters;
}

/// The bridge, or null before it was made.
myPlatFormAdapter* adapter() { return myPlatFormAdapter::exists() ? myPlatFormAdapter::sharedInstance() : nullptr; }

}  // namespace
}  // namespace quellix

using namespace quellix;

extern "C" {

JNIEXPORT void JNICALL Java_org_quellix_lib_PlatformHelper_nativeLoginCallback(JNIEnv* env, jobject, jint code,
                                                                               jstring a, jstring b, jstring c,
                                                                               jobjectArray pairs) {
    myPlatFormAdapter* bridge = adapter();
    if (!bridge) return;
    const std::string first = JniHelper::jstring2string(a);
    const std::string second = JniHelper::jstring2string(b);
    const std::string third = JniHelper::jstring2string(c);
    bridge->LoginCallBack(code, first.c_str(), second.c_str(), third.c_str(), readPairs(env, pairs));
}

JNIEXPORT void JNICALL Java_org_quellix_lib_PlatformHelper_nativeLogoutCallback(JNIEnv*, jobject) {
    if (myPlatFormAdapter* bridge = adapter()) bridge->LogoutCallBack();
}

JNIEXPORT void JNICALL Java_org_quellix_lib_PlatformHelper_nativeshareCallback(JNIEnv*, jobject) {
    if (myPlatFormAdapter* bridge = adapter()) bridge->ShareCallBack();
}

JNIEXPORT void JNICALL Java_org_quellix_lib_PlatformHelper_nativeRelogin(JNIEnv*, jobject) {
    myAppDelegate::IsForceReLogin = true;
}

JNIEXPORT void JNICALL Java_org_quellix_lib_PlatformHelper_nativeSetDitchName(JNIEnv*, jobject, jstring name) {
    myPlatFormAdapter* bridge = adapter();
    if (!bridge) return;
    const std::string text = JniHelper::jstring2string(name);
    bridge->SetDitchName(name ? text.c_str() : nullptr, false);
}

JNIEXPORT void JNICALL Java_org_quellix_lib_PlatformHelper_nativeCallScriptFunc(JNIEnv*, jobject, jstring text) {
    myPlatFormAdapter* bridge = adapter();
    if (!bridge) return;
    // A null text goes as an empty one.
    bridge->CallScriptFunc(JniHelper::jstring2string(text).c_str());
}

JNIEXPORT void JNICALL Java_org_quellix_lib_PlatformHelper_nativeSetRootDitchName(JNIEnv*, jobject) {}

JNIEXPORT void JNICALL Java_org_quellix_lib_PlatformHelper_nativeLogInfo(JNIEnv*, jobject, jstring text) {
    myPlatFormAdapter* bridge = adapter();
    if (!bridge) return;
    const std::string value = JniHelper::jstring2string(text);
    bridge->LogInfo(text ? value.c_str() : nullptr);
}

}  // extern "C"
