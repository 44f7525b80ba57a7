/*
 * Opens the host's window through its Java class over JNI and checks two things: the GL context
 * that opening leaves current, and the event codes that polling returns. Input is made in C++ by
 * pushing SDL events into SDL's queue, then read back one at a time through the Java class's poll,
 * so the order of the pushes fixes the order of the expectations. The window, the class reference
 * and the array for the finger's position are made anew for each test.
 */
#include <GLES2/gl2.h>
#include <SDL.h>
#include <gmock/gmock.h>

#include <cstdlib>

#include "support/jvm.h"

namespace quellix {
namespace {

/// The host's window, opened through its Java class as the host opens it.
class HostWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // SDL picks its video driver when video starts, so the variable must be set before open is
        // called. The offscreen driver needs no display.
        setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/1);
        window = env->FindClass("org/quellix/host/HostWindow");
        ASSERT_NE(window, nullptr);
        const jmethodID open = env->GetStaticMethodID(window, "open", "(Ljava/lang/String;II)Z");
        jstring title = env->NewStringUTF("Quellix");
        ASSERT_TRUE(env->CallStaticBooleanMethod(window, open, title, 320, 200));
        env->DeleteLocalRef(title);
        position = env->NewFloatArray(2);
    }
    void TearDown() override {
        // Closing goes first because it still needs the class reference that is deleted below.
        env->CallStaticVoidMethod(window, env->GetStaticMethodID(window, "close", "()V"));
        env->DeleteLocalRef(position);
        env->DeleteLocalRef(window);
    }

    /// The code of HostWindow's event constant, which the natives must return.
    int code(const char* name) { return env->GetStaticIntField(window, env->GetStaticFieldID(window, name, "I")); }

    /// The next event that the Java side sees, with the finger's position.
    std::tuple<int, float, float> next() {
        const jmethodID poll = env->GetStaticMethodID(window, "pollEvent", "([F)I");
        const int event = env->CallStaticIntMethod(window, poll, position);
        jfloat xy[2] = {};
        // Copies x and y out of the Java array whatever the event was. For an event without a
        // position they mean nothing, so the tests then compare the code alone.
        env->GetFloatArrayRegion(position, 0, 2, xy);
        return {event, xy[0], xy[1]};
    }

    JNIEnv* env = testJvm();
    jclass window = nullptr;
    jfloatArray position = nullptr;
};

TEST_F(HostWindowTest, GivesAnEs2ContextWithDepthAndStencil) {
    EXPECT_THAT(reinterpret_cast<const char*>(glGetString(GL_VERSION)), testing::StartsWith("OpenGL ES 2.0"));
    GLint depthBits = 0, stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // A driver may give more depth than asked for, so 16 is a lower bound, while the stencil must
    // have exactly 8 bits.
    EXPECT_GE(depthBits, 16);
    EXPECT_EQ(stencilBits, 8);
}

// Thirteen events go in and ten come out: the motion without a finger, the right button and the A
// key yield nothing.
TEST_F(HostWindowTest, TheMouseIsAFingerEscapeIsBackTypingIsTextAndMinimisingPauses) {
    const auto push = [](const SDL_Event& event) {
        // SDL_PushEvent takes a pointer to a mutable event, hence the copy. It returns 1 when the
        // event was queued and 0 when a filter dropped it.
        SDL_Event copy = event;
        ASSERT_EQ(SDL_PushEvent(&copy), 1);
    };
    const auto button = [](Uint32 type, Uint8 which, int x, int y) {
        SDL_Event event{};
        event.button.type = type;
        event.button.button = which;
        event.button.x = x;
        event.button.y = y;
        return event;
    };
    const auto motion = [](int x, int y) {
        SDL_Event event{};
        event.motion.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        return event;
    };
    const auto key = [](SDL_Keycode code) {
        SDL_Event event{};
        event.key.type = SDL_KEYDOWN;
        event.key.keysym.sym = code;
        return event;
    };
    const auto windowEvent = [](Uint8 what) {
        SDL_Event event{};
        event.window.type = SDL_WINDOWEVENT;
        event.window.event = what;
        return event;
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Opening the window may have queued events of its own, which would be read ahead of those
    // pushed here.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    push(motion(1, 2));  // no finger is down
    push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5));
    push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20));
    push(motion(30, 40));
    push(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 31, 41));
    // A letter's key press gives no event; its text arrives separately as SDL_TEXTINPUT.
    push(key(SDLK_a));
    push(key(SDLK_ESCAPE));
    SDL_Event typed{};
    typed.text.type = SDL_TEXTINPUT;
    SDL_strlcpy(typed.text.text, "é", sizeof typed.text.text);
    push(typed);
    push(key(SDLK_BACKSPACE));
    push(key(SDLK_RETURN));
    push(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    push(windowEvent(SDL_WINDOWEVENT_RESTORED));
    push(quit);

    EXPECT_EQ(next(), std::make_tuple(code("FINGER_DOWN"), 10.0f, 20.0f));
    EXPECT_EQ(next(), std::make_tuple(code("FINGER_MOVE"), 30.0f, 40.0f));
    EXPECT_EQ(next(), std::make_tuple(code("FINGER_UP"), 31.0f, 41.0f));
    EXPECT_EQ(std::get<0>(next()), code("BACK_KEY"));
    // What is typed, for the edit dialog.
    EXPECT_EQ(std::get<0>(next()), code("TEXT"));
    auto* text = static_cast<jstring>(
        env->CallStaticObjectMethod(window, env->GetStaticMethodID(window, "takeText", "()Ljava/lang/String;")));
    const char* chars = env->GetStringUTFChars(text, nullptr);
    EXPECT_STREQ(chars, "é");
    env->ReleaseStringUTFChars(text, chars);
    env->DeleteLocalRef(text);
    EXPECT_EQ(std::get<0>(next()), code("BACKSPACE"));
    EXPECT_EQ(std::get<0>(next()), code("ENTER"));
    EXPECT_EQ(std::get<0>(next()), code("PAUSE"));
    EXPECT_EQ(std::get<0>(next()), code("RESUME"));
    EXPECT_EQ(std::get<0>(next()), code("QUIT"));
    // An empty queue gives NO_EVENT, which also shows that the ignored inputs left nothing behind.
    EXPECT_EQ(std::get<0>(next()), code("NO_EVENT"));
}

}  // namespace
}  // namespace quellix
