/*
 * Remembers the last blend function and whether the projection matrix has changed, so that
 * unchanged state is not sent to GL again.
 */
#include "quellix/platform/gl_state_cache.h"

namespace quellix {
namespace {

// A separate flag is needed because 0 is itself a valid blend factor, GL_ZERO; the first call
// therefore always reaches GL.
bool g_blendKnown = false;
GLenum g_blendSource = 0;
GLenum g_blendDestination = 0;
bool g_projectionDirty = true;

}  // namespace

void ccGLBlendFunc(GLenum source, GLenum destination) {
    if (g_blendKnown && source == g_blendSource && destination == g_blendDestination) return;
    g_blendKnown = true;
    g_blendSource = source;
    g_blendDestination = destination;
    glBlendFunc(source, destination);
}

void ccGLInvalidateStateCache() {
    g_blendKnown = false;
    g_projectionDirty = true;
}

void ccSetProjectionMatrixDirty() { g_projectionDirty = true; }

bool ccTakeProjectionMatrixDirty() {
    const bool dirty = g_projectionDirty;
    // Reading clears the mark, so only the first caller after a change gets true.
    g_projectionDirty = false;
    return dirty;
}

}  // namespace quellix
