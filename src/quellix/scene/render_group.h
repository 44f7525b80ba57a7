#pragma once

#include <string>

#include "quellix/renderer/custom_command.h"
#include "quellix/scene/node.h"

namespace quellix {

class myCCCamera;

/// One layer of the game scene, drawn in the order of its id (which is also its z-order). Around its children it
/// queues markers that switch the renderer's material sort (ids 58, 59, 61, 62) or weight sort (id 60).
class myCCRenderGroup : public myCCNode {
public:
    static myCCRenderGroup* create(int groupId) { return createObject<myCCRenderGroup>(groupId); }

    myCCRenderGroup();
    bool init(int groupId);

    int getGroupID() const { return m_nGroupId; }
    bool isNeedSort() const { return m_bNeedSort; }
    /// Without it the children keep the order they were added in, whatever their z-orders.
    void setNeedSort(bool sort) { m_bNeedSort = sort; }
    bool isChildrenUseDynamicZOrder() const { return m_bChildrenUseDynamicZOrder; }
    void setChildrenUseDynamicZOrder(bool use) { m_bChildrenUseDynamicZOrder = use; }

    /// On: a camera of its own (looking down the z axis from the director's eye distance) if it has none; off: none.
    void setUseCustomCamera(bool use);
    bool isUseCustomCamera() const { return m_bUseCustomCamera; }
    myCCCamera* getCustomCamera() const { return m_pCustomCamera; }
    void setCustomCamera(myCCCamera* camera);

    using myCCNode::addChild;
    /// The child takes the group's dynamic z-order setting.
    void addChild(myCCNode* child, int z, int tag) override;
    void sortAllChildren() override;
    void visit() override;

private:
    void queue(CustomCommand& marker);

    int m_nGroupId = 0;
    bool m_bNeedSort = true;
    bool m_bUseCustomCamera = false;
    bool m_bChildrenUseDynamicZOrder = true;
    Ref<myCCCamera> m_pCustomCamera;
    std::string m_statName;
    CustomCommand m_sortStart, m_sortEnd;
    CustomCommand m_weightSortStart, m_weightSortEnd;
    CustomCommand m_statStart, m_statEnd;
};

}  // namespace quellix
