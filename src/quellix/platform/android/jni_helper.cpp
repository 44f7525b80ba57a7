#include "quellix/platform/android/jni_helper.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>

#include "foundation/log/system_log.h"
#include "foundation/system/synchronization.h"
#include "foundation/text/utf8.h"

namespace quellix {
namespace {

constexpr const char* kTag = "JniHelper";

#ifdef __ANDROID__
using AttachedEnv = JNIEnv*;
#else
using AttachedEnv = void*;
#endif

std::atomic<JavaVM*> g_javaVm = nullptr;
Mutex g_externalAssetPathMutex;
std::string g_externalAssetPath;

void detachWhenThreadEnds(JavaVM* vm) {
    static const pthread_key_t key = [] {
        pthread_key_t created;
        pthread_key_create(&created, [](void* vm) { static_cast<JavaVM*>(vm)->DetachCurrentThread(); });
        return created;
    }();
    pthread_setspecific(key, vm);
}

JNIEnv* attachThread(JavaVM* vm) {
    AttachedEnv env = nullptr;
    if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) {
        systemLog(kTag, "Failed to get the environment using AttachCurrentThread()");
        return nullptr;
    }
    detachWhenThreadEnds(vm);
    return static_cast<JNIEnv*>(env);
}

using FindMethod = jmethodID (JNIEnv::*)(jclass, const char*, const char*);

bool lookUp(JniMethodInfo_& info, const char* className, const char* method, const char* signature, FindMethod find,
            const char* failureFormat) {
    JNIEnv* env = JniHelper::getEnv();
    jclass classID = env ? JniHelper::getClassID(className, env) : nullptr;
    if (!classID) return false;

    jmethodID methodID = (env->*find)(classID, method, signature);
    if (!methodID) {
        env->ExceptionClear();
        env->DeleteLocalRef(classID);
        systemLog(kTag, failureFormat, method);
        return false;
    }
    info = {env, classID, methodID};
    return true;
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { g_javaVm = vm; }

JavaVM* JniHelper::getJavaVM() { return g_javaVm; }

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = g_javaVm;
    void* env = nullptr;
    const jint status = vm ? vm->GetEnv(&env, JNI_VERSION_1_4) : JNI_ERR;
    if (status == JNI_EDETACHED) return attachThread(vm);
    if (status != JNI_OK) systemLog(kTag, "Failed to get the environment using GetEnv()");
    return static_cast<JNIEnv*>(env);
}

void JniHelper::setExternalAssetPath(std::string path) {
    std::scoped_lock lock(g_externalAssetPathMutex);
    g_externalAssetPath = std::move(path);
}

std::string JniHelper::getExternalAssetPath() {
    std::scoped_lock lock(g_externalAssetPathMutex);
    return g_externalAssetPath;
}

jclass JniHelper::getClassID(const char* className, JNIEnv* env) {
    if (!env) env = getEnv();
    if (!env) return nullptr;

    jclass classID = env->FindClass(className);
    if (!classID) {
        env->ExceptionClear();
        systemLog(kTag, "Failed to find class of %s", className);
    }
    return classID;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo_& info, const char* className, const char* method,
                                    const char* signature) {
    return lookUp(info, className, method, signature, &JNIEnv::GetStaticMethodID,
                  "Failed to find static method id of %s");
}

bool JniHelper::getMethodInfo(JniMethodInfo_& info, const char* className, const char* method, const char* signature) {
    return lookUp(info, className, method, signature, &JNIEnv::GetMethodID, "Failed to find method id of %s");
}

bool JniHelper::clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

std::string JniHelper::jstring2string(jstring text) {
    JNIEnv* env = text ? getEnv() : nullptr;
    if (!env) return {};

    std::string bytes(env->GetStringUTFLength(text), '\0');
    env->GetStringUTFRegion(text, 0, env->GetStringLength(text), bytes.data());
    return bytes;
}

jstring JniHelper::string2jstring(std::string_view text) {
    JNIEnv* env = getEnv();
    if (!env) return nullptr;

    // NewStringUTF may abort the VM on bytes that are not its modified UTF-8.
    const std::u16string units = utf8ToUtf16(text);
    jstring made = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    clearException(env);
    return made;
}

bool JniHelper::isUTF8String(std::string_view text) {
    const auto continues = [](char byte) { return (byte & 0xC0) == 0x80; };
    while (!text.empty()) {
        const size_t length = utf8SequenceLength(text[0]);
        const bool isWhole = length == 1 ? (text[0] & 0x80) == 0
                                         : length <= 3 && length <= text.size() &&
                                               std::ranges::all_of(text.substr(1, length - 1), continues);
        if (!isWhole) return false;
        text.remove_prefix(length);
    }
    return true;
}

}  // namespace quellix
