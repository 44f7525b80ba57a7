#pragma once

#include <vector>

#include "quellix/scene/sweep_and_prune.h"

namespace quellix {

class myCCNode;

/// Picked nodes, front first once sorted. Not retained.
using IntersectResult = std::vector<myCCNode*>;

/// Collects the nodes offered to a pick: those of the pick mask's types (0 takes any), solid under the point when
/// drawn from a texture, and one for each pick info.
class IntersectionVisitor : public SweepAndPrune::myArraySAP::SAPQueryListner {
public:
    IntersectionVisitor(IntersectResult& result, int pickMask) : m_result(result), m_nPickMask(pickMask) {}

    /// `object` is a node; (x, y) the pick point in world coordinates.
    void OnQueryObject(void* object, float x, float y) override;

    /// Whether `a` is drawn in front of `b`: by z-order under one top node (the child of a render group), else lower
    /// on the screen first, then further right. It is no strict weak order, so only a sort that compares neighbours
    /// may use it.
    static bool ZOrderCompare(myCCNode* a, myCCNode* b);
    /// Front first, by `ZOrderCompare`; equal nodes keep their order.
    static void sortFrontFirst(IntersectResult& result);

private:
    IntersectResult& m_result;
    int m_nPickMask;
};

}  // namespace quellix
