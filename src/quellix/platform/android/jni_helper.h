#pragma once

#include <jni.h>

#include <string>
#include <string_view>

namespace quellix {

/// A Java method that has been looked up.
struct JniMethodInfo_ {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // a local reference, which the caller deletes
    jmethodID methodID = nullptr;
};

/// Finds the Java VM's environment, classes and methods, and converts strings. Any thread may use it.
/// A failure goes to the system log and leaves no Java exception pending. To call a method, use a JavaClass.
class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    /// The calling thread's environment, or null. A thread that the VM does not know is attached until it ends.
    static JNIEnv* getEnv();

    static void setExternalAssetPath(std::string path);
    static std::string getExternalAssetPath();

    static jclass getClassID(const char* className, JNIEnv* env = nullptr);
    static bool getStaticMethodInfo(JniMethodInfo_& info, const char* className, const char* method,
                                    const char* signature);
    static bool getMethodInfo(JniMethodInfo_& info, const char* className, const char* method, const char* signature);
    /// Logs and clears a pending exception. True when there was one.
    static bool clearException(JNIEnv* env);

    /// In Java's modified UTF-8, where an emoji is two 3-byte sequences; so every typed text passes `isUTF8String`.
    static std::string jstring2string(jstring text);
    /// Safe for any bytes. The caller deletes the local reference.
    static jstring string2jstring(std::string_view text);
    /// Whether the text is whole sequences of one to three bytes.
    static bool isUTF8String(std::string_view text);
};

}  // namespace quellix
