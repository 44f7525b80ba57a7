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

}  // namespace

GlContext::GlContext(int width, int height) : m_width(width), m_height(height) {
    // The real target has ES 2.0 only: no test may pass on a later version's calls.
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", /*overwrite=*/0);

    EGLDisplay display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        std::fprintf(stderr, "GlContext: no EGL display (error 0x%x)\n", eglGetError());
        return;
    }
    m_display = display;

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
    EGLConfig config = nullptr;
    EGLint found = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &found) || found == 0) {
        std::fprintf(stderr, "GlContext: no RGBA8 config with depth and stencil\n");
        return;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    m_surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (m_surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(display, m_surface, m_surface, context)) {
        std::fprintf(stderr, "GlContext: no ES 2.0 context (error 0x%x)\n", eglGetError());
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        return;
    }
    m_context = context;
    glViewport(0, 0, width, height);
}

GlContext::~GlContext() {
    if (!m_display) return;
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_context) eglDestroyContext(m_display, m_context);
    if (m_surface) eglDestroySurface(m_display, m_surface);
    // The display stays initialised: terminating it would unload the driver, and with it the names of the
    // allocations that the driver keeps for the process, which the leak checker would then report.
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
