// The image picker's entry point, which the Java side calls on its GL thread.
#include <jni.h>

#include <string>

#include "quellix/platform/android/jni_helper.h"
#include "quellix/platform/android/services/image_picker.h"

extern "C" {

JNIEXPORT void JNICALL Java_org_quellix_lib_ImagePickerHelper_nativeOnPickFinish(JNIEnv*, jobject, jboolean ok,
                                                                                 jstring path) {
    const std::string text = quellix::JniHelper::jstring2string(path);
    quellix::ImagePicker::Instance()->OnPickFinish(ok == JNI_TRUE, text.c_str());
}

}  // extern "C"
