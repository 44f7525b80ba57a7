/*
 * Stateless helpers that size an effect's atlas, shift and colour its quads and set its node's
 * z-order.
 */
#include "quellix/sprites/effects/effect_quads.h"

#include "quellix/scene/node.h"
#include "quellix/sprites/texture_atlas.h"

namespace quellix {

// Cuts surplus quads from the end and appends zeroed ones, so those in front keep their place: 8
// held to 5 lose indices 5 to 7. The capacity comes first, so a refusal returns before a quad is
// added or removed.
bool holdQuads(CCTextureAtlas& atlas, uint32_t count) {
    if (atlas.getCapacity() < count && !atlas.resizeCapacity(count)) return false;
    const uint32_t total = atlas.getTotalQuads();
    if (total > count) atlas.removeQuadsAtIndex(count, total - count);
    while (atlas.getTotalQuads() < count) atlas.insertQuad(ccV3F_C4B_T2F_Quad{}, atlas.getTotalQuads());
    return true;
}

ccV3F_C4B_T2F_Quad movedQuad(const ccV3F_C4B_T2F_Quad& quad, float dx, float dy) {
    ccV3F_C4B_T2F_Quad moved = quad;
    for (ccV3F_C4B_T2F* corner : {&moved.tl, &moved.bl, &moved.tr, &moved.br}) {
        corner->vertices.x += dx;
        corner->vertices.y += dy;
    }
    return moved;
}

void setQuadColour(ccV3F_C4B_T2F_Quad& quad, const ccColor4B& colour) {
    for (ccV3F_C4B_T2F* corner : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) corner->colors = colour;
}

void setEffectZOrder(myCCNode* effect, int z) {
    if (myCCNode* parent = effect->getParent()) {
        parent->reorderChild(effect, z);
    } else {
        effect->setZOrder(z);
    }
}

}  // namespace quellix
