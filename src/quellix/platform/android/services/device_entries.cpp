// The entry points of the image picker and of the main activity's screenshot, which the Java side calls on its GL
// thread. After the end of the game they do nothing: the director they would reach is gone for good.
#include <jni.h>

#include <string>

#include "quellix/base/director.h"
#include "quellix/platform/android/jni_helper.h"
#include "quellix/platform/android/services/image_picker.h"
#include "quellix/platform/android/services/render_helpers.h"

extern "C" {

JNIEXPORT void JNICALL Java_org_quellix_lib_ImagePickerHelper_nativeOnPickFinish(JNIEnv*, jobject, jboolean ok,
                                                                                 jstring path) {
    if (quellix::myCCDirector::hasEnded()) return;
    const std::string text = quellix::JniHelper::jstring2string(path);
    quellix::ImagePicker::Instance()->OnPickFinish(ok == JNI_TRUE, text.c_str());
}

JNIEXPORT jboolean JNICALL Java_com_vornix_talvera_kemlo_TalveraMainActivity_nativeScreenShot(JNIEnv*, jobject,
                                                                                              jstring path, jint x,
                                                                                              jint y, jint width,
                                                                                              jint height) {
    if (quellix::myCCDirector::hasEnded()) return JNI_FALSE;
    const std::string text = quellix::JniHelper::jstring2string(path);
    return quellix::screenShot(text.c_str(), x, y, width, height) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
