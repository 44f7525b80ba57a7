/*
 * Calls static Java methods on behalf of C++ code and answers with a fallback when a method that
 * returns a value is missing or throws. Ordinary calls go through a JavaClass, which derives the
 * signature from the C++ types and looks the method up anew. Two paths keep state between calls.
 * The edit-text dialog stores a callback that an entry from Java later fires through
 * deliverEditTextResult. The threaded exports need the handles that InitThreadExportEnvJNI stores,
 * until UnInitThreadExportEnvJNI releases them.
 */
#include "quellix/platform/android/application_jni.h"

#include <mutex>
#include <shared_mutex>

#include "foundation/log/log.h"
#include "foundation/math/saturate.h"
#include "quellix/platform/android/java_call.h"
#include "quellix/platform/android/jni_helper.h"

namespace quellix {
namespace {

constexpr JavaClass kQuellixRenderer("org/quellix/lib/QuellixRenderer");
constexpr JavaClass kQuellixBitmap("org/quellix/lib/QuellixBitmap");
constexpr JavaClass kQuellixGLSurfaceView("org/quellix/lib/QuellixGLSurfaceView");

// One pair for the whole process and no lock around it, so storing, clearing and delivering belong
// on one thread.
EditTextCallback g_editTextCallback = nullptr;
void* g_editTextContext = nullptr;

/// A static method kept for threads that cannot look classes up.
struct ThreadMethod {
    jclass classID = nullptr;  // a global reference
    // Valid only while its class stays loaded, which the global reference above ensures.
    jmethodID methodID = nullptr;
};

// Written on the GL thread before the export threads start and after they stop; read by them in between.
// The export threads hold it shared for their call, so the references are not dropped under them.
std::shared_mutex g_exportMutex;
ThreadMethod g_exportFile;
ThreadMethod g_exportDirectory;

// Must match what JavaClass derives for the unthreaded exports (a string and a boolean, giving a
// boolean), since both routes call the same Java methods.
constexpr const char* kExportSignature = "(Ljava/lang/String;Z)Z";

// The lookup hands back a local class reference, which is useless to other threads, so a global
// one takes its place; the method ID is no reference and is simply copied. A failed lookup leaves
// `kept` untouched, so callers must drop the old entry first to end up with an empty one.
bool keep(JNIEnv* env, ThreadMethod& kept, const char* method) {
    JniMethodInfo_ info;
    if (!JniHelper::getStaticMethodInfo(info, kQuellixHelper.name(), method, kExportSignature)) return false;
    kept.classID = static_cast<jclass>(env->NewGlobalRef(info.classID));
    kept.methodID = info.methodID;
    env->DeleteLocalRef(info.classID);
    return kept.classID != nullptr;
}

void drop(JNIEnv* env, ThreadMethod& kept) {
    if (kept.classID && env) env->DeleteGlobalRef(kept.classID);
    kept = {};
}

}  // namespace

void showEditTextDialogJNI(const char* title, const char* message, int inputMode, int inputFlag, int returnType,
                           int maxLength, EditTextCallback callback, void* context) {
    if (!message) return;
    // Stored before Java is called, so that even an immediate answer finds them. A second dialog
    // overwrites the pair; a call without a message has already returned and leaves it alone.
    g_editTextCallback = callback;
    g_editTextContext = context;
    // These argument types give the signature (Ljava/lang/String;Ljava/lang/String;IIII)V; the
    // callback and context stay on the C++ side.
    kQuellixHelper.call("showEditTextDialog", title ? title : "", message, inputMode, inputFlag, returnType, maxLength);
}

void clearEditTextCallbackJNI(void* context) {
    // A newer dialog may have stored another owner's context, and that pair must survive.
    if (g_editTextContext != context) return;
    g_editTextCallback = nullptr;
    g_editTextContext = nullptr;
}

// The pair stays stored afterwards, so a second answer would call it again. The entry point's text
// buffer dies after this call, so a callback has to copy what it wants to keep.
void deliverEditTextResult(const char* text) {
    if (g_editTextCallback) g_editTextCallback(text, g_editTextContext);
}

void terminateProcessJNI() { kQuellixHelper.call("terminateProcess"); }

std::string getPackageNameJNI() { return kQuellixHelper.call<std::string>("getQuellixPackageName").value_or(""); }

std::string getCurrentLanguageJNI() { return kQuellixHelper.call<std::string>("getCurrentLanguage").value_or(""); }

void enableAccelerometerJNI() { kQuellixHelper.call("enableAccelerometer"); }

void disableAccelerometerJNI() { kQuellixHelper.call("disableAccelerometer"); }

void setAccelerometerIntervalJNI(float interval) {
    // 0.25 seconds becomes 250.
    kQuellixHelper.call("setAccelerometerInterval", saturate<int32_t>(interval * 1000.0));
}

void setAnimationIntervalJNI(double seconds) { kQuellixRenderer.call("setAnimationInterval", seconds); }

int getDPIJNI() { return kQuellixHelper.call<int32_t>("getDPI").value_or(-1); }

// The result type is part of the lookup: call<float> asks for ()F, so a Java method declared to
// return int counts as missing and gives 0.
float getScreenWidthJNI() { return kQuellixHelper.call<float>("getScreenWidth").value_or(0); }
float getScreenHeightJNI() { return kQuellixHelper.call<float>("getScreenHeight").value_or(0); }
float getScreenMetricsWidthJNI() { return kQuellixHelper.call<float>("getScreenMetricsWidth").value_or(0); }
float getScreenMetricsHeightJNI() { return kQuellixHelper.call<float>("getScreenMetricsHeight").value_or(0); }
float getScreenInchesJNI() { return kQuellixHelper.call<float>("getScreenInches").value_or(0); }

float getStringSizeWithFontJNI(const char* text, const char* /*font*/, int size) {
    if (!text || !JniHelper::isUTF8String(text)) return 0;
    return kQuellixHelper.call<float>("getStringSizeWithFontSize", text, int32_t{size}).value_or(0);
}

std::string getSdcardRootPathJNI() { return kQuellixHelper.call<std::string>("getSdcardRootPath").value_or(""); }

std::string getSdcardCachePathJNI() { return kQuellixHelper.call<std::string>("getSdcardCachePath").value_or(""); }

int64_t getHeapSizeTotalJNI() { return kQuellixHelper.call<int64_t>("getNativeHeapSize").value_or(0); }
int64_t getHeapAllocateSizeJNI() { return kQuellixHelper.call<int64_t>("getNativeHeapAllocateSize").value_or(0); }
int64_t getHeapFreeSizeJNI() { return kQuellixHelper.call<int64_t>("getNativeHeapFreeSize").value_or(0); }
int64_t getVailMemoryJNI() { return kQuellixHelper.call<int64_t>("getVailMemory").value_or(0); }

bool exportResourceFileJNI(const char* path, bool flag) {
    return kQuellixHelper.call<bool>("exportResourceFile", path, flag).value_or(false);
}

bool exportResourceDirectoryJNI(const char* path, bool flag) {
    return kQuellixHelper.call<bool>("exportResourceDirectory", path, flag).value_or(false);
}

bool InitThreadExportEnvJNI() {
    JNIEnv* env = JniHelper::getEnv();
    if (!env) return false;
    const std::lock_guard lock(g_exportMutex);
    // Without the drops, a repeated call would overwrite the old global references and never
    // delete them.
    drop(env, g_exportFile);
    drop(env, g_exportDirectory);
    // If only this method is missing, the function can still return true, and
    // exportResourceFileAyncJNI then answers false.
    keep(env, g_exportFile, "exportResourceFile");
    return keep(env, g_exportDirectory, "exportResourceDirectory");
}

void UnInitThreadExportEnvJNI() {
    JNIEnv* env = JniHelper::getEnv();
    const std::lock_guard lock(g_exportMutex);
    drop(env, g_exportFile);
    drop(env, g_exportDirectory);
}

namespace {

// The caller must hold g_exportMutex shared. A thread attached from native code looks classes up
// in the system loader, which does not know the application's own, hence the kept handles.
bool exportOnThread(const ThreadMethod& method, const char* path, bool flag) {
    if (!method.classID || !method.methodID) return false;
    JavaVM* vm = JniHelper::getJavaVM();
    if (!vm) return false;
    void* env = nullptr;
    // A thread that the VM knows already stays attached after the call.
    const bool attached = vm->GetEnv(&env, JNI_VERSION_1_4) == JNI_OK;
    if (!attached && (vm->AttachCurrentThread(&env, nullptr) != JNI_OK || !env)) return false;
    auto* jni = static_cast<JNIEnv*>(env);
    jstring text = JniHelper::string2jstring(path ? path : "");
    const jboolean answer = jni->CallStaticBooleanMethod(method.classID, method.methodID, text, jboolean{flag});
    // Cleared before the JNI calls that follow; the answer of a call that threw means nothing and
    // counts as false.
    const bool thrown = JniHelper::clearException(jni);
    // A thread that stays attached may not return to Java for a long time, and its local
    // references would pile up.
    jni->DeleteLocalRef(text);
    if (!attached && vm->DetachCurrentThread() != JNI_OK) CCLog(kLogInfo, "DetachCurrentThread() failed");
    return !thrown && answer == JNI_TRUE;
}

}  // namespace

bool exportResourceFileAyncJNI(const char* path, bool flag) {
    // Shared, so several exports can run side by side, while setting up or releasing the handles
    // waits for them.
    const std::shared_lock lock(g_exportMutex);
    return exportOnThread(g_exportFile, path, flag);
}

bool exportResourceDirectoryAyncJNI(const char* path, bool flag) {
    const std::shared_lock lock(g_exportMutex);
    return exportOnThread(g_exportDirectory, path, flag);
}

int getFontSizeAccordingHeightJni(int height) {
    return kQuellixBitmap.call<int32_t>("getFontSizeAccordingHeight", int32_t{height}).value_or(0);
}

std::string getStringWithEllipsisJni(const char* text, float width, float fontSize) {
    return kQuellixBitmap.call<std::string>("getStringWithEllipsis", text ? text : "", width, fontSize).value_or("");
}

// The state is carried by the choice of method, so no argument is passed.
void setKeyboardStateJNI(bool open) { kQuellixGLSurfaceView.call(open ? "openIMEKeyboard" : "closeIMEKeyboard"); }

}  // namespace quellix
