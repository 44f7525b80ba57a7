#pragma once

#include <climits>

#include "quellix/scene/node.h"

namespace quellix {

/// The root of every scene. It renumbers the touch priorities of its layers in draw order during each visit
/// after a child anywhere was added or reordered.
class myCCScene : public myCCNode {
public:
    static myCCScene* create() { return createObject<myCCScene>(); }
    static myCCScene* node() { return create(); }

    myCCScene();
    bool init();

    virtual void setPriorityDirty(bool dirty) { m_bPriorityDirty = dirty; }
    virtual bool isPriorityDirty() { return m_bPriorityDirty; }
    /// The next number of this renumbering, counting down; the first is INT_MAX - 1.
    virtual int getPriorityNumber() { return --m_nPriorityCounter; }
    /// Rebuilds the scene's registration in its index; the game scene has one.
    virtual void resetSap() {}

    void visit() override;

protected:
    /// The next renumbering starts again from the top.
    void resetPriorityNumbering() {
        m_nPriorityCounter = INT_MAX;
        m_bPriorityDirty = false;
    }

private:
    bool m_bPriorityDirty = true;
    int m_nPriorityCounter = INT_MAX;
};

}  // namespace quellix
