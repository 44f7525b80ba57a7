/*
 * Starts one Java VM for the process on first demand, hands it to the library through `JniHelper`,
 * and builds a class loader that holds the game's classes. `testJvm` triggers that start and
 * returns the environment of the calling thread. `runTestsOnGameThread` loads the tests' thread
 * class through the game's loader, binds its native method to `runTests` and calls it, so control
 * passes from C++ into Java and back before the tests run. The loader and the function to run
 * travel between these steps in two file globals.
 */
#include "support/jvm.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "quellix/platform/android/jni_helper.h"

namespace quellix {
namespace {

/// The class loader of the game's classes: a URL loader over the host's and the tests' jars whose parent is the
/// platform's loader, so that the system's loader, which natively attached threads use, does not find them.
jobject makeGameLoader(JNIEnv* env) {
    const std::string jars = QUELLIX_TEST_CLASS_PATH;
    std::vector<std::string> paths;
    // Splits at the colons; after the last one `find` answers npos, which `min` turns into the end
    // of the text. "a.jar:b.jar" has 11 characters: the first piece ends at 5, the second runs
    // from 6 to 11, and a start of 12 ends the loop. An empty text still gives one empty path.
    for (size_t start = 0; start <= jars.size();) {
        const size_t end = std::min(jars.find(':', start), jars.size());
        paths.push_back(jars.substr(start, end - start));
        start = end + 1;
    }
    jclass fileClass = env->FindClass("java/io/File");
    jclass uriClass = env->FindClass("java/net/URI");
    jclass urlClass = env->FindClass("java/net/URL");
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jclass urlLoaderClass = env->FindClass("java/net/URLClassLoader");
    // Every call that may throw is checked before the next, as -Xcheck:jni asks.
    const auto failed = [env] { return env->ExceptionCheck() == JNI_TRUE; };
    const jmethodID newFile = env->GetMethodID(fileClass, "<init>", "(Ljava/lang/String;)V");
    const jmethodID toUri = env->GetMethodID(fileClass, "toURI", "()Ljava/net/URI;");
    const jmethodID toUrl = env->GetMethodID(uriClass, "toURL", "()Ljava/net/URL;");
    jobjectArray urls = env->NewObjectArray(static_cast<jsize>(paths.size()), urlClass, nullptr);
    bool broken = failed();
    for (size_t i = 0; i < paths.size() && !broken; ++i) {
        jstring path = env->NewStringUTF(paths[i].c_str());
        jobject file = env->NewObject(fileClass, newFile, path);
        // JNI forbids most calls while an exception is pending, so a failed step leaves null here
        // and the steps after it are skipped.
        jobject uri = failed() ? nullptr : env->CallObjectMethod(file, toUri);
        jobject url = !uri || failed() ? nullptr : env->CallObjectMethod(uri, toUrl);
        broken = !url || failed();
        if (!broken) env->SetObjectArrayElement(urls, static_cast<jsize>(i), url);
        broken = broken || failed();
        // Freed on each turn, so the local references do not pile up with the number of jars; this
        // is one of the few calls allowed with an exception pending.
        for (jobject local : {static_cast<jobject>(path), file, uri, url}) {
            if (local) env->DeleteLocalRef(local);
        }
    }
    jobject platform =
        broken ? nullptr
               : env->CallStaticObjectMethod(loaderClass, env->GetStaticMethodID(loaderClass, "getPlatformClassLoader",
                                                                                 "()Ljava/lang/ClassLoader;"));
    broken = broken || failed();
    jobject loader =
        broken ? nullptr
               : env->NewObject(urlLoaderClass,
                                env->GetMethodID(urlLoaderClass, "<init>", "([Ljava/net/URL;Ljava/lang/ClassLoader;)V"),
                                urls, platform);
    // A null loader also covers the case where `broken` skipped its construction.
    if (failed() || !loader) {
        env->ExceptionDescribe();
        std::fprintf(stderr, "The game's class loader was not made\n");
        std::abort();
    }
    // A local reference is valid only on this thread and in this frame; the global one may be kept
    // for later calls.
    jobject kept = env->NewGlobalRef(loader);
    for (jobject local : {static_cast<jobject>(fileClass), static_cast<jobject>(uriClass),
                          static_cast<jobject>(urlClass), static_cast<jobject>(loaderClass),
                          static_cast<jobject>(urlLoaderClass), static_cast<jobject>(urls), platform, loader}) {
        env->DeleteLocalRef(local);
    }
    return kept;
}

// A global reference, set by `startJvm` and held for as long as the process lives.
jobject g_gameLoader = nullptr;
// The Java method takes no arguments, so the function reaches `runTests` through this variable.
int (*g_run)() = nullptr;

jint JNICALL runTests(JNIEnv* env, jclass) {
    // The tests' local references all live in this one frame.
    env->EnsureLocalCapacity(1 << 16);
    return g_run();
}

JavaVM* startJvm() {
    // The option keeps a pointer into this string, so it has to live until the VM is created.
    std::string libraryPath = std::string("-Djava.library.path=") + QUELLIX_TEST_LIBRARY_PATH;
    JavaVMOption options[] = {
        {.optionString = libraryPath.data(), .extraInfo = nullptr},
        {.optionString = const_cast<char*>("-Xcheck:jni"), .extraInfo = nullptr},
        {.optionString = const_cast<char*>("-Djava.awt.headless=true"), .extraInfo = nullptr},
        // The VM's compiler threads would only slow down tests that run for a moment.
        {.optionString = const_cast<char*>("-Xint"), .extraInfo = nullptr},
    };
    // With `ignoreUnrecognized` false, an option that the VM does not know makes the start fail.
    JavaVMInitArgs arguments{.version = JNI_VERSION_1_8,
                             .nOptions = std::size(options),
                             .options = options,
                             .ignoreUnrecognized = JNI_FALSE};
    JavaVM* vm = nullptr;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&vm, &env, &arguments) != JNI_OK) {
        std::fprintf(stderr, "The Java VM did not start\n");
        std::abort();
    }
    JniHelper::setJavaVM(vm);
    g_gameLoader = makeGameLoader(static_cast<JNIEnv*>(env));
    return vm;
}

}  // namespace

JNIEnv* testJvm() {
    // A static local is initialised once even when several threads arrive together; the others
    // wait until the VM and the loader are ready.
    static JavaVM* const vm = startJvm();
    // The VM was started on one thread; a test may ask on another.
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_4) == JNI_EDETACHED) vm->AttachCurrentThread(&env, nullptr);
    return static_cast<JNIEnv*>(env);
}

int runTestsOnGameThread(int (*run)()) {
    JNIEnv* env = testJvm();
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jstring name = env->NewStringUTF("org.quellix.tests.GameThread");
    // The class is asked of the game's loader, since `FindClass` here would search the system's;
    // `loadClass` takes the name with dots, not slashes.
    auto* thread = static_cast<jclass>(env->CallObjectMethod(
        g_gameLoader, env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;"), name));
    const JNINativeMethod method{const_cast<char*>("runTests"), const_cast<char*>("()I"),
                                 reinterpret_cast<void*>(&runTests)};
    // The pending exception is tested first, because `RegisterNatives` may not be called while
    // there is one.
    if (env->ExceptionCheck() == JNI_TRUE || !thread || env->RegisterNatives(thread, &method, 1) != JNI_OK) {
        env->ExceptionDescribe();
        std::fprintf(stderr, "The tests' thread class was not found\n");
        return 1;
    }
    // Has to be set before the Java call below, which reads it in `runTests`.
    g_run = run;
    const jint result = env->CallStaticIntMethod(thread, env->GetStaticMethodID(thread, "runTests", "()I"));
    // After an exception the returned number means nothing, so the run counts as failed.
    if (env->ExceptionCheck() == JNI_TRUE) {
        env->ExceptionDescribe();
        return 1;
    }
    return result;
}

std::u16string javaChars(JNIEnv* env, jstring text) {
    const jsize length = env->GetStringLength(text);
    std::u16string chars(length, u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(chars.data()));
    return chars;
}

}  // namespace quellix
