#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

namespace quellix {

/// Draw calls since the statistics last read the count.
inline uint32_t g_uNumberOfDraws = 0;

// What GL state the engine last set, so that a repeated setting costs no call.

/// Sets the blend function unless it is the one set last.
void ccGLBlendFunc(GLenum source, GLenum destination);
/// Forgets what was set, after something else has changed the GL state.
void ccGLInvalidateStateCache();
/// Tells the shaders that the projection matrix changed.
void ccSetProjectionMatrixDirty();
/// Whether it changed since the last `ccTakeProjectionMatrixDirty`, which clears the mark.
bool ccTakeProjectionMatrixDirty();

}  // namespace quellix
