// The natives of org.quellix.host.HostWindow: one SDL window with an OpenGL ES 2.0 context, and its input as the
// device would give it. SDL_VIDEODRIVER=offscreen opens it without a display.
#include <SDL.h>
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The event codes of HostWindow.
enum HostEvent : jint {
    // The codes count up from 0, so kFingerDown is 1 and kBackspace is 10. They cross to Java as
    // bare numbers: a code put in the middle renumbers those after it, and the Java side has to
    // follow.
    kNoEvent,
    kFingerDown,
    kFingerMove,
    kFingerUp,
    kBackKey,
    kPause,
    kResume,
    kQuit,
    kText,
    kEnter,
    kBackspace,
};

// One window per process: the natives below share these variables without a lock. A non-null
// g_window is their test for "open".
SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
// True from an accepted left press until its release; it lets moves and releases through.
bool g_fingerDown = false;
std::string g_typed;  // the text of the last kText, UTF-8

// Each step tests its own handle, so this can undo an openWindow that stopped halfway and may run
// twice. The context goes before the window it was made for, and the video subsystem last. g_typed
// is kept.
void closeWindow() {
    if (g_context) SDL_GL_DeleteContext(g_context);
    if (g_window) SDL_DestroyWindow(g_window);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_context = nullptr;
    g_window = nullptr;
    g_fingerDown = false;
}

// The message is printed before closing, because the SDL calls in closeWindow could replace what
// SDL_GetError() returns. The result is false in every case, so that openWindow can end with it
// directly.
bool fail(const char* what) {
    std::fprintf(stderr, "HostWindow: %s: %s\n", what, SDL_GetError());
    closeWindow();
    return false;
}

bool openWindow(const char* title, int width, int height) {
    // The device has ES 2.0 only; Mesa would otherwise give a later version, whose calls would then go unnoticed.
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", /*overwrite=*/0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no video");

    // SDL reads these attributes while it creates the window and the context, so they have to be
    // set before both. The sizes are minimums: the driver may give more bits.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    g_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!g_window) return fail("no window");
    g_context = SDL_GL_CreateContext(g_window);
    if (!g_context) return fail("no OpenGL ES 2.0 context");
    if (SDL_GL_MakeCurrent(g_window, g_context) != 0) return fail("the context cannot be made current");
    return true;
}

// Writes x and y to the first two elements and hands back the code: a press at (120, 45) sets
// position[0] to 120 and position[1] to 45 and returns kFingerDown. A null or shorter array loses
// the position, not the event.
jint fingerEvent(JNIEnv* env, jfloatArray position, HostEvent kind, float x, float y) {
    const jfloat xy[] = {x, y};
    // Without the length test, a shorter array would leave an ArrayIndexOutOfBoundsException
    // pending in Java.
    if (position && env->GetArrayLength(position) >= 2) env->SetFloatArrayRegion(position, 0, 2, xy);
    return kind;
}

/// The device's view of one SDL event; kNoEvent for those that the device has no counterpart of.
jint translate(JNIEnv* env, const SDL_Event& event, jfloatArray position) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) return kNoEvent;
        g_fingerDown = true;
        return fingerEvent(env, position, kFingerDown, event.button.x, event.button.y);
    case SDL_MOUSEMOTION:
        // A mouse also moves with no button held, which a finger on a screen cannot do.
        if (!g_fingerDown) return kNoEvent;
        return fingerEvent(env, position, kFingerMove, event.motion.x, event.motion.y);
    case SDL_MOUSEBUTTONUP:
        // The flag pairs every kFingerUp with an earlier kFingerDown; a release whose press was
        // not seen, or came before closeWindow, is dropped.
        if (event.button.button != SDL_BUTTON_LEFT || !g_fingerDown) return kNoEvent;
        g_fingerDown = false;
        return fingerEvent(env, position, kFingerUp, event.button.x, event.button.y);
    case SDL_KEYDOWN:
        switch (event.key.keysym.sym) {
        // A held key repeats. Back and enter count once per press, while backspace lets the
        // repeats through, so that holding it goes on deleting.
        case SDLK_ESCAPE: return event.key.repeat ? kNoEvent : kBackKey;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return event.key.repeat ? kNoEvent : kEnter;
        case SDLK_BACKSPACE: return kBackspace;
        default: return kNoEvent;
        }
    // Only the code is returned here; the text waits for takeText. The next kText overwrites it,
    // so the caller has to take it before polling again.
    case SDL_TEXTINPUT: g_typed = event.text.text; return kText;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) return kPause;
        if (event.window.event == SDL_WINDOWEVENT_RESTORED) return kResume;
        return kNoEvent;
    case SDL_QUIT: return kQuit;
    default: return kNoEvent;
    }
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_org_quellix_host_HostWindow_open(JNIEnv* env, jclass, jstring title, jint width,
                                                                 jint height) {
    // Opening twice keeps the first window and reports success; the new title and size are
    // ignored.
    if (g_window) return JNI_TRUE;
    const char* chars = title ? env->GetStringUTFChars(title, nullptr) : nullptr;
    const bool opened = openWindow(chars ? chars : "", width, height);
    if (chars) env->ReleaseStringUTFChars(title, chars);
    return opened ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_org_quellix_host_HostWindow_pollEvent(JNIEnv* env, jclass, jfloatArray position) {
    SDL_Event event;
    // Events without a counterpart are consumed within the same call: a hover followed by a left
    // press returns kFingerDown at once. kNoEvent therefore means that the queue is empty or no
    // window is open.
    while (g_window && SDL_PollEvent(&event)) {
        if (const jint translated = translate(env, event, position); translated != kNoEvent) return translated;
    }
    return kNoEvent;
}

JNIEXPORT jstring JNICALL Java_org_quellix_host_HostWindow_takeText(JNIEnv* env, jclass) {
    // NewStringUTF makes its own copy, so the buffer can be cleared right after. A second call
    // without a new kText gives an empty string.
    jstring text = env->NewStringUTF(g_typed.c_str());
    g_typed.clear();
    return text;
}

// SDL sends SDL_TEXTINPUT, and with it kText, only while text input is on.
JNIEXPORT void JNICALL Java_org_quellix_host_HostWindow_startTextInput(JNIEnv*, jclass) {
    if (g_window) SDL_StartTextInput();
}

JNIEXPORT void JNICALL Java_org_quellix_host_HostWindow_stopTextInput(JNIEnv*, jclass) {
    if (g_window) SDL_StopTextInput();
}

JNIEXPORT void JNICALL Java_org_quellix_host_HostWindow_setTitle(JNIEnv* env, jclass, jstring title) {
    if (!g_window || !title) return;
    const char* chars = env->GetStringUTFChars(title, nullptr);
    SDL_SetWindowTitle(g_window, chars);
    env->ReleaseStringUTFChars(title, chars);
}

JNIEXPORT void JNICALL Java_org_quellix_host_HostWindow_swapBuffers(JNIEnv*, jclass) {
    if (g_window) SDL_GL_SwapWindow(g_window);
}

JNIEXPORT void JNICALL Java_org_quellix_host_HostWindow_close(JNIEnv*, jclass) { closeWindow(); }

// SDL reads the variable when video starts, so this has to come before open. Unlike the Mesa
// override, it replaces a value that is already set.
JNIEXPORT void JNICALL Java_org_quellix_host_HostWindow_useOffscreenVideo(JNIEnv*, jclass) {
    setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/1);
}

// A variable that is set but empty counts as no display.
JNIEXPORT jboolean JNICALL Java_org_quellix_host_HostWindow_hasDisplay(JNIEnv*, jclass) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland) ? JNI_TRUE : JNI_FALSE;
}

// Reads the framebuffer that is bound now, so call it after drawing and before swapBuffers, which
// leaves the back buffer undefined.
JNIEXPORT jboolean JNICALL Java_org_quellix_host_HostWindow_readPixels(JNIEnv* env, jclass, jintArray argb, jint width,
                                                                       jint height) {
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    const auto readPixels = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
    if (!g_context || !readPixels || width <= 0 || height <= 0 || !argb || env->GetArrayLength(argb) < width * height) {
        return JNI_FALSE;
    }
    // ES 2.0 guarantees this pair of format and type for glReadPixels. At 4 bytes a pixel the rows
    // also meet the default pack alignment of 4, so there is no padding between them.
    constexpr unsigned kRgba = 0x1908, kUnsignedByte = 0x1401;
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    readPixels(0, 0, width, height, kRgba, kUnsignedByte, rgba.data());
    // GL counts rows from the bottom, an image from the top.
    std::vector<jint> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // With width 10 and height 4, the pixel x = 2 of the top row y = 0 comes from GL row
            // 3: (3 * 10 + 2) * 4 = byte 128.
            const unsigned char* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
            // Alpha is forced to opaque whatever the framebuffer holds: the bytes 255, 128, 0
            // become 0xFFFF8000.
            pixels[static_cast<size_t>(y) * width + x] =
                static_cast<jint>((0xFFu << 24) | (p[0] << 16) | (p[1] << 8) | p[2]);
        }
    }
    env->SetIntArrayRegion(argb, 0, width * height, pixels.data());
    return JNI_TRUE;
}

}  // extern "C"
