#pragma once

#include <jni.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "support/gl_context.h"
#include "support/manual_clock.h"

namespace quellix {

/// Tells the VM where the bitmap helper's entry point is, for tests that draw text without a whole engine.
bool registerBitmapNatives(JNIEnv* env);

/// The library as the device drives it: a Java VM with the host's classes, whose native methods are the
/// library's entry points, an off-screen ES 2.0 surface, and a clock that moves only between frames. Every call
/// goes through Java, as the host's renderer makes it.
class EngineHost {
public:
    EngineHost(int width = 960, int height = 640);
    /// Takes down what the test's game left, the application and the director with its services, so that the next
    /// test's starts afresh. A game that ended has taken them already.
    ~EngineHost();
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    JNIEnv* env() const { return m_env; }
    GlContext& gl() { return m_gl; }
    ManualClock& clock() { return m_clock; }

    /// Tells the host's helper the writable root, the package and the screen's size, as the activity does at launch.
    void configure(const std::string& root, const std::string& apk = "", int width = 960, int height = 640);
    /// The surface is created.
    void init();
    /// One render call, `milliseconds` after the previous one.
    void frame(int milliseconds = 16);
    /// Draws frames until `done` holds, then one more; false after 20 s of waiting for the workers without.
    bool framesUntil(const std::function<bool()>& done);
    void touchBegin(int id, float x, float y);
    void touchMove(int id, float x, float y);
    void touchEnd(int id, float x, float y);
    void touchCancel(int id, float x, float y);
    /// A finger of an event that Java hands over as arrays.
    struct Finger {
        int id;
        float x, y;
    };
    void touchesCancel(std::span<const Finger> fingers);
    bool keyDown(int keyCode);
    void pause();
    void resume();

    /// Calls a static void method of a host class with the JNI arguments; false when it threw.
    template <class... Args>
    bool callStatic(const char* className, const char* method, const char* signature, Args... args);
    bool callStaticBoolean(const char* className, const char* method, const char* signature);
    /// Calls a static method of a host class that takes nothing and returns a string; null for a null answer.
    std::optional<std::string> callStaticString(const char* className, const char* method);

private:
    jclass renderer() const { return m_renderer; }
    void touchArrays(const char* method, std::span<const Finger> fingers);

    JNIEnv* m_env;
    GlContext m_gl;
    ManualClock m_clock;
    int m_width;
    int m_height;
    jclass m_renderer;
};

template <class... Args>
bool EngineHost::callStatic(const char* className, const char* method, const char* signature, Args... args) {
    jclass type = m_env->FindClass(className);
    if (!type) return false;
    const jmethodID id = m_env->GetStaticMethodID(type, method, signature);
    if (id) m_env->CallStaticVoidMethod(type, id, args...);
    m_env->DeleteLocalRef(type);
    const bool threw = m_env->ExceptionCheck();
    if (threw) {
        m_env->ExceptionDescribe();
        m_env->ExceptionClear();
    }
    return id && !threw;
}

}  // namespace quellix
