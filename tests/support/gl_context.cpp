#include "support/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>

namespace quellix {
namespace {

/// Mesa's platform without a window system; it still offers pbuffers.
EGLDisplay surfacelessDisplay() {
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    return getPlatformDisplay ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                              : EGL_NO_DISPLAY;
}

/// The process's one ES 2.0 context and the config it was made for, as the game has one context for its whole run:
/// the engine keeps GL objects (the renderer's buffers, compiled programs, textures) from one context to the next,
/// which would be dead names in a context of their own. Made on first use and never destroyed.
struct SharedContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
};

SharedContext& sharedContext() {
    static SharedContext shared = [] {
        SharedContext made;
        EGLDisplay display = surfacelessDisplay();
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
            std::fprintf(stderr, "GlContext: no EGL display (error 0x%x)\n", eglGetError());
            return made;
        }
        made.display = display;
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                           EGL_PBUFFER_BIT,
                                           EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_ES2_BIT,
                                           EGL_RED_SIZE,
                                           8,
                                           EGL_GREEN_SIZE,
                                           8,
                                           EGL_BLUE_SIZE,
                                           8,
                                           EGL_ALPHA_SIZE,
                                           8,
                                           EGL_DEPTH_SIZE,
                                           24,
                                           EGL_STENCIL_SIZE,
                                           8,
                                           EGL_NONE};
        EGLint found = 0;
        if (!eglChooseConfig(display, configAttributes, &made.config, 1, &found) || found == 0) {
            std::fprintf(stderr, "GlContext: no RGBA8 config with depth and stencil\n");
            return made;
        }
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        made.context = eglCreateContext(display, made.config, EGL_NO_CONTEXT, contextAttributes);
        if (made.context == EGL_NO_CONTEXT)
            std::fprintf(stderr, "GlContext: no ES 2.0 context (error 0x%x)\n", eglGetError());
        return made;
    }();
    return shared;
}

}  // namespace

GlContext::GlContext(int width, int height) : m_width(width), m_height(height) {
    // The real target has ES 2.0 only: no test may pass on a later version's calls.
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", /*overwrite=*/0);

    const SharedContext& shared = sharedContext();
    if (shared.context == EGL_NO_CONTEXT) return;
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(shared.display, shared.config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE || !eglMakeCurrent(shared.display, surface, surface, shared.context)) {
        std::fprintf(stderr, "GlContext: no %dx%d surface (error 0x%x)\n", width, height, eglGetError());
        if (surface != EGL_NO_SURFACE) eglDestroySurface(shared.display, surface);
        return;
    }
    m_display = shared.display;
    m_surface = surface;
    m_context = shared.context;
    glViewport(0, 0, width, height);
}

GlContext::~GlContext() {
    if (!m_context) return;
    // The context stays for the next one; so does the display, since terminating it would unload the driver, and with
    // it the names of the allocations that the driver keeps for the process, which the leak checker would then report.
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(m_display, m_surface);
}

std::vector<uint8_t> GlContext::readPixels() const {
    std::vector<uint8_t> pixels(static_cast<size_t>(m_width) * m_height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

uint32_t GlContext::pixel(int x, int y) const {
    uint8_t rgba[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return uint32_t{rgba[0]} << 24 | uint32_t{rgba[1]} << 16 | uint32_t{rgba[2]} << 8 | rgba[3];
}

std::string colourName(uint32_t pixel) {
    const uint32_t r = pixel >> 24 & 0xFF, g = pixel >> 16 & 0xFF, b = pixel >> 8 & 0xFF;
    auto high = [](uint32_t c) { return c > 200; };
    auto low = [](uint32_t c) { return c < 60; };
    if (high(r) && high(g) && high(b)) return "white";
    if (high(g) && low(r) && low(b)) return "green";
    if (high(r) && low(g) && low(b)) return "red";
    if (high(b) && low(r) && low(g)) return "blue";
    if (low(r) && low(g) && low(b)) return "black";
    return "other";
}

}  // namespace quellix
