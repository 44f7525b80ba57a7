/*
 * Keeps one step count for the whole process, wrapping from 500 to 0, and rebuilds the node's two
 * dots from it at each update.
 */
#include "quellix/nodes/performance_ui.h"

#include "foundation/object/create.h"

namespace quellix {

PerformanceUI* PerformanceUI::create() { return createObject<PerformanceUI>(); }

void PerformanceUI::update() {
    static int step = 0;
    if (++step > kSteps) step = 0;
    clear();
    const auto at = static_cast<float>(step);
    drawDot(CCPoint(at, at), 5, ccColor4F{0, 0, 1, 1});
    drawDot(CCPoint(at - 5, 5), 5, ccColor4F{1, 0, 1, 1});
}

}  // namespace quellix
