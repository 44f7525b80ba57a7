#include "quellix/renderer/material_command.h"

#include <xxhash.h>

#include <cstring>

#include "quellix/gl/gl_program.h"
#include "quellix/gl/gl_state_cache.h"

namespace quellix {
namespace {

/// The blend pairs that sprites, labels and effects use each have a class of their own; all others share 4.
uint32_t blendClass(ccBlendFunc blend) {
    if (blend.src == GL_ONE && blend.dst == GL_ZERO) return 0;
    if (blend.src == GL_ONE && blend.dst == GL_ONE_MINUS_SRC_ALPHA) return 1;
    if (blend.src == GL_SRC_ALPHA && blend.dst == GL_ONE_MINUS_SRC_ALPHA) return 2;
    if (blend.src == GL_SRC_ALPHA && blend.dst == GL_ONE) return 3;
    return 4;
}

void putLittleEndian(uint8_t* to, uint32_t value) {
    for (int i = 0; i < 4; ++i) to[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void MaterialCommand::setMaterial(GLuint texture, CCGLProgram* program, ccBlendFunc blend) {
    if (texture == m_uTextureID && program == m_pProgram && blend == m_blendType) return;
    m_uTextureID = texture;
    m_pProgram = program;
    m_blendType = blend;
    generateMaterialID();
}

void MaterialCommand::generateMaterialID() {
    // Little-endian words: program, blend class, texture; for class 4 also the two factors, since the class alone
    // would let commands of different blending share one draw.
    uint8_t key[20];
    const uint32_t blend = blendClass(m_blendType);
    putLittleEndian(key, m_pProgram ? m_pProgram->getProgram() : 0);
    putLittleEndian(key + 4, blend);
    putLittleEndian(key + 8, m_uTextureID);
    size_t length = 12;
    if (blend == 4) {
        putLittleEndian(key + 12, m_blendType.src);
        putLittleEndian(key + 16, m_blendType.dst);
        length = 20;
    }
    m_uMaterialID = XXH32(key, length, 0);
}

void MaterialCommand::useMaterial() const {
    if (m_pProgram) {
        m_pProgram->use();
        m_pProgram->setUniformsForBuiltins(uniformModelView());
    }
    GLStateCache::bindTexture2D(m_uTextureID);
    GLStateCache::blendFunc(m_blendType.src, m_blendType.dst);
}

}  // namespace quellix
