#pragma once

#include <cstdint>

#include "foundation/geometry/color.h"
#include "foundation/geometry/vertex.h"

namespace quellix {

class CCTextureAtlas;
class myCCNode;

/// Makes the atlas hold exactly `count` quads, growing its capacity when it must; false when it cannot.
bool holdQuads(CCTextureAtlas& atlas, uint32_t count);
/// The quad moved by (dx, dy).
ccV3F_C4B_T2F_Quad movedQuad(const ccV3F_C4B_T2F_Quad& quad, float dx, float dy);
void setQuadColour(ccV3F_C4B_T2F_Quad& quad, const ccColor4B& colour);
/// Moves an effect's node to the z-order among its parent's children, or gives it that order to be added with.
void setEffectZOrder(myCCNode* effect, int z);

}  // namespace quellix
