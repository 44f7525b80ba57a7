/*
 * Compares a requested program, texture, blend pair or attribute mask with one record of what GL
 * holds, and calls GL only where they differ. The record is shared by the whole process, so GL
 * calls made around this class leave it stale until `invalidate` runs.
 */
#include "quellix/gl/gl_state_cache.h"

namespace quellix {
namespace {

// What GL is known to hold; kUnknown where it may hold anything.
constexpr GLuint kUnknown = ~GLuint{0};

struct KnownState {
    GLuint program = kUnknown;
    GLuint texture = kUnknown;
    GLenum blendSource = kUnknown;
    GLenum blendDestination = kUnknown;
    bool blendKnown = false;
    uint32_t attribs = 0;
    bool attribsKnown = false;
};

KnownState g_known;

}  // namespace

void GLStateCache::useProgram(GLuint program) {
    if (program == g_known.program) return;
    g_known.program = program;
    glUseProgram(program);
}

void GLStateCache::bindTexture2D(GLuint texture) {
    if (texture == g_known.texture) return;
    g_known.texture = texture;
    // glBindTexture acts on the active unit, so unit 0 is selected first.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void GLStateCache::blendFunc(GLenum source, GLenum destination) {
    if (g_known.blendKnown && source == g_known.blendSource && destination == g_known.blendDestination) return;
    g_known.blendKnown = true;
    g_known.blendSource = source;
    g_known.blendDestination = destination;
    // The pair is recorded even when it switches blending off, so a later return to the former
    // pair differs from the record and enables blending again.
    const bool blending = !(source == GL_ONE && destination == GL_ZERO);
    if (blending) {
        glEnable(GL_BLEND);
        glBlendFunc(source, destination);
    } else {
        glDisable(GL_BLEND);
    }
}

// Switches locations 0 to 2 alone. Going from mask 7 to mask 5 makes one GL call, disabling
// attribute 1; while nothing is known, all three are sent.
void GLStateCache::enableVertexAttribs(uint32_t mask) {
    for (GLuint attrib = kVertexAttribPosition; attrib <= kVertexAttribTexCoords; ++attrib) {
        const uint32_t bit = 1u << attrib;
        if (g_known.attribsKnown && (g_known.attribs & bit) == (mask & bit)) continue;
        if (mask & bit) {
            glEnableVertexAttribArray(attrib);
        } else {
            glDisableVertexAttribArray(attrib);
        }
    }
    g_known.attribs = mask;
    g_known.attribsKnown = true;
}

void GLStateCache::invalidate() { g_known = KnownState(); }

void GLStateCache::forgetProgram(GLuint program) {
    if (program == g_known.program) g_known.program = kUnknown;
}

void GLStateCache::forgetTexture(GLuint texture) {
    if (texture == g_known.texture) g_known.texture = kUnknown;
}

}  // namespace quellix
