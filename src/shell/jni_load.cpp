// The library's load hook: the Java VM loads libquellix.so and hands it the VM before any other call.
#include <jni.h>

#include "quellix/platform/android/jni_helper.h"
#include "shell/composition.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    quellix::composeSubsystems();
    quellix::JniHelper::setJavaVM(vm);
    return JNI_VERSION_1_4;
}
