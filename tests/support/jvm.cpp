#include "support/jvm.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "quellix/platform/android/jni_helper.h"

namespace quellix {
namespace {

JavaVM* startJvm() {
    std::string classPath = std::string("-Djava.class.path=") + QUELLIX_TEST_CLASS_PATH;
    std::string libraryPath = std::string("-Djava.library.path=") + QUELLIX_TEST_LIBRARY_PATH;
    JavaVMOption options[] = {
        {.optionString = classPath.data(), .extraInfo = nullptr},
        {.optionString = libraryPath.data(), .extraInfo = nullptr},
        {.optionString = const_cast<char*>("-Xcheck:jni"), .extraInfo = nullptr},
        {.optionString = const_cast<char*>("-Djava.awt.headless=true"), .extraInfo = nullptr},
        // The VM's compiler threads would only slow down tests that run for a moment.
        {.optionString = const_cast<char*>("-Xint"), .extraInfo = nullptr},
    };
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
    return vm;
}

}  // namespace

JNIEnv* testJvm() {
    static JavaVM* const vm = startJvm();
    // The VM was started on one thread; a test may ask on another.
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_4) == JNI_EDETACHED) vm->AttachCurrentThread(&env, nullptr);
    return static_cast<JNIEnv*>(env);
}

std::u16string javaChars(JNIEnv* env, jstring text) {
    const jsize length = env->GetStringLength(text);
    std::u16string chars(length, u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(chars.data()));
    return chars;
}

}  // namespace quellix
