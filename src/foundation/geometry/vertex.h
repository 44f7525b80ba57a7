#pragma once

#include "foundation/geometry/color.h"
#include "foundation/math/vector.h"

// The records that go to GL as they lie in memory.

namespace quellix {

struct ccTex2F {
    QX_POOLED(ccTex2F, 64)
    float u = 0, v = 0;

    friend bool operator==(const ccTex2F&, const ccTex2F&) = default;
};

struct ccV2F_C4B_T2F {
    QX_POOLED(ccV2F_C4B_T2F, 64)
    kmVec2 vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};
static_assert(sizeof(ccV2F_C4B_T2F) == 20);

struct ccV3F_C4B_T2F {
    QX_POOLED(ccV3F_C4B_T2F, 64)
    kmVec3 vertices;
    ccColor4B colors;
    ccTex2F texCoords;

    friend bool operator==(const ccV3F_C4B_T2F&, const ccV3F_C4B_T2F&) = default;
};
static_assert(sizeof(ccV3F_C4B_T2F) == 24);

/// Top left, bottom left, top right, bottom right.
struct ccV3F_C4B_T2F_Quad {
    QX_POOLED(ccV3F_C4B_T2F_Quad, 64)
    ccV3F_C4B_T2F tl, bl, tr, br;

    friend bool operator==(const ccV3F_C4B_T2F_Quad&, const ccV3F_C4B_T2F_Quad&) = default;
};
static_assert(sizeof(ccV3F_C4B_T2F_Quad) == 96);

/// The two factors of `glBlendFunc`.
struct ccBlendFunc {
    QX_POOLED(ccBlendFunc, 64)
    uint32_t src = 0, dst = 0;

    friend bool operator==(const ccBlendFunc&, const ccBlendFunc&) = default;
};

}  // namespace quellix
