#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "quellix/platform/android/jni_helper.h"

namespace quellix {

/// How a C++ type travels to and from Java: its letters in a signature, `toJava` and the call that returns it.
template <class T>
struct JavaType;

template <class T, class Java, char Letter, Java jvalue::*Field, Java (JNIEnv::*Call)(jclass, jmethodID, const jvalue*)>
struct JavaPrimitive {
    static constexpr char kSignature[] = {Letter, '\0'};

    static jvalue toJava(T value) {
        jvalue argument{};
        argument.*Field = value;
        return argument;
    }
    static std::optional<T> call(const JniMethodInfo_& method, const jvalue* arguments) {
        const Java result = (method.env->*Call)(method.classID, method.methodID, arguments);
        return JniHelper::clearException(method.env) ? std::nullopt : std::optional<T>(result);
    }
};

// clang-format off
template <> struct JavaType<bool>    : JavaPrimitive<bool,    jboolean, 'Z', &jvalue::z, &JNIEnv::CallStaticBooleanMethodA> {};
template <> struct JavaType<int32_t> : JavaPrimitive<int32_t, jint,     'I', &jvalue::i, &JNIEnv::CallStaticIntMethodA> {};
template <> struct JavaType<int64_t> : JavaPrimitive<int64_t, jlong,    'J', &jvalue::j, &JNIEnv::CallStaticLongMethodA> {};
template <> struct JavaType<float>   : JavaPrimitive<float,   jfloat,   'F', &jvalue::f, &JNIEnv::CallStaticFloatMethodA> {};
template <> struct JavaType<double>  : JavaPrimitive<double,  jdouble,  'D', &jvalue::d, &JNIEnv::CallStaticDoubleMethodA> {};
// clang-format on

template <>
struct JavaType<void> {
    static constexpr const char* kSignature = "V";

    static bool call(const JniMethodInfo_& method, const jvalue* arguments) {
        method.env->CallStaticVoidMethodA(method.classID, method.methodID, arguments);
        return !JniHelper::clearException(method.env);
    }
};

/// Every kind of text is a Java string. A null text goes as an empty one, and a null result is no result.
template <std::convertible_to<std::string_view> Text>
struct JavaType<Text> {
    static constexpr const char* kSignature = "Ljava/lang/String;";

    static jvalue toJava(std::string_view text) { return {.l = JniHelper::string2jstring(text)}; }
    static jvalue toJava(const char* text) { return toJava(std::string_view(text ? text : "")); }
    static std::optional<std::string> call(const JniMethodInfo_& method, const jvalue* arguments) {
        jobject result = method.env->CallStaticObjectMethodA(method.classID, method.methodID, arguments);
        if (JniHelper::clearException(method.env) || !result) return std::nullopt;
        return JniHelper::jstring2string(static_cast<jstring>(result));
    }
};

/// Deletes, when it dies, every local reference that the thread made while it lived.
class JniLocalFrame {
public:
    explicit JniLocalFrame(JNIEnv* env) : m_env(env) {
        // A frame that does not fit leaves an OutOfMemoryError pending.
        if (m_env && m_env->PushLocalFrame(kCapacity) != JNI_OK) {
            JniHelper::clearException(std::exchange(m_env, nullptr));
        }
    }
    JniLocalFrame(const JniLocalFrame&) = delete;
    JniLocalFrame& operator=(const JniLocalFrame&) = delete;
    ~JniLocalFrame() {
        if (m_env) m_env->PopLocalFrame(nullptr);
    }

    explicit operator bool() const { return m_env != nullptr; }

private:
    static constexpr jint kCapacity = 32;
    JNIEnv* m_env;
};

template <class Result, class... Args>
std::string javaSignature() {
    return (std::string("(") + ... + JavaType<Args>::kSignature) + ")" + JavaType<Result>::kSignature;
}

/// A Java class whose static methods are called by name. The signature comes from the C++ types.
///
///     kQuellixHelper.call<int>("getBatteryLevel").value_or(100)
class JavaClass {
public:
    constexpr explicit JavaClass(const char* name) : m_name(name) {}
    const char* name() const { return m_name; }

    /// Null when the method is missing or throws; for a method without a result, false.
    template <class Result = void, class... Args>
    auto call(const char* methodName, const Args&... args) const {
        using Outcome = decltype(JavaType<Result>::call({}, nullptr));
        const JniLocalFrame frame(JniHelper::getEnv());
        JniMethodInfo_ method;
        if (!frame ||
            !JniHelper::getStaticMethodInfo(method, m_name, methodName, javaSignature<Result, Args...>().c_str())) {
            return Outcome{};
        }
        const jvalue arguments[] = {JavaType<Args>::toJava(args)..., jvalue{}};
        return JavaType<Result>::call(method, arguments);
    }

private:
    const char* m_name;
};

inline constexpr JavaClass kQuellixHelper("org/quellix/lib/QuellixHelper");

/// Has the Java side show a message box, and returns at once. Does nothing without a message.
inline void showDialogJNI(const char* message, const char* title) {
    if (message) kQuellixHelper.call("showDialog", title, message);
}

}  // namespace quellix
