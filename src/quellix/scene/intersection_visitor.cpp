#include "quellix/scene/intersection_visitor.h"

#include <algorithm>
#include <cmath>

#include "foundation/math/saturate.h"
#include "quellix/scene/render_group.h"

namespace quellix {
namespace {

int truncated(double v) { return saturate<int32_t>(v); }

/// The texel of the node's texture under the world point, counted from the texture's top left.
bool solidAt(myCCNode* node, float x, float y) {
    TexelPick pick;
    if (!node->getTexelPick(&pick)) return true;
    const CCRect rect = CCRectApplyAffineTransform(node->getMyRect(), node->nodeToWorldTransform());
    const ccV3F_C4B_T2F_Quad& quad = pick.quad;
    int px = truncated(static_cast<float>(truncated(x) - truncated(rect.getMinX())) +
                       pick.textureWidth * quad.tl.texCoords.u);
    if (pick.flippedX) {
        px = truncated(pick.textureWidth * quad.bl.texCoords.u) + truncated(quad.br.vertices.x - quad.bl.vertices.x) -
             px;
    }
    const int py = truncated(pick.textureHeight * quad.bl.texCoords.v -
                             static_cast<float>(truncated(y) - truncated(rect.getMinY())));
    return node->hitTestTexel(px, py);
}

/// The node itself or its ancestor that is a render group's child; null outside a render group.
myCCNode* topNode(myCCNode* node) {
    for (; node; node = node->getParent()) {
        if (dynamic_cast<myCCRenderGroup*>(node->getParent())) return node;
    }
    return nullptr;
}

}  // namespace

void IntersectionVisitor::OnQueryObject(void* object, float x, float y) {
    auto* node = static_cast<myCCNode*>(object);
    if (m_nPickMask != 0 && (m_nPickMask & node->getPickType()) == 0) return;
    if (!solidAt(node, x, y)) return;
    // Nodes never given a pick info all have 0: only the first of them is kept.
    const int info = node->getPickInfo();
    if (std::ranges::any_of(m_result, [&](myCCNode* picked) { return picked->getPickInfo() == info; })) return;
    m_result.push_back(node);
}

bool IntersectionVisitor::ZOrderCompare(myCCNode* a, myCCNode* b) {
    myCCNode* topA = topNode(a);
    myCCNode* topB = topNode(b);
    if (!topA || !topB) return false;
    if (topA == topB) return a->getZOrder() > b->getZOrder();
    const CCPoint pa = topA->getPosForZOrder();
    const CCPoint pb = topB->getPosForZOrder();
    if (std::abs(pa.y - pb.y) > 0.001f) return pa.y < pb.y;
    return pa.x > pb.x;
}

void IntersectionVisitor::sortFrontFirst(IntersectResult& result) {
    // Insertion sort: it only ever compares neighbours, so no comparison can lead it out of the list.
    for (size_t i = 1; i < result.size(); ++i) {
        for (size_t j = i; j > 0 && ZOrderCompare(result[j], result[j - 1]); --j) std::swap(result[j], result[j - 1]);
    }
}

}  // namespace quellix
