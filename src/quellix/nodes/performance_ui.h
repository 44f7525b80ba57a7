#pragma once

#include "quellix/nodes/draw_node.h"

namespace quellix {

/// A frame-rate telltale: two dots that move one step each time it is updated, so that a stalled frame loop shows.
/// Nothing in the engine creates one; a developer adds it to a scene and calls `update` once a frame. GL thread only.
class PerformanceUI : public CCDrawNode {
public:
    /// The step after which the dots start again from the corner.
    static constexpr int kSteps = 500;

    static PerformanceUI* create();

    /// Clears the node and draws the dots at the next step, which all telltales of the process share: blue at
    /// (step, step) and magenta at (step - 5, 5), both of radius 5.
    void update();
    using CCDrawNode::update;
};

}  // namespace quellix
