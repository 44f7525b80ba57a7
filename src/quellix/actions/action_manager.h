#pragma once

#include <list>
#include <unordered_map>
#include <vector>

#include "foundation/memory/pooled.h"
#include "foundation/object/containers.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/actions/action.h"

namespace quellix {

/// Steps every running action once per frame, target by target in the order the targets first got one.
///
/// GL thread only. An action's `step` or `stop` may add or remove any action, remove its own target from the
/// scene or remove all of its target's actions: the action, its element and its target stay valid until the call
/// that reached them returns.
class myCCActionManager : public CCObject {
    QX_POOLED_AS(myCCActionManager, CCActionManager)
public:
    myCCActionManager() = default;
    ~myCCActionManager() override;

    /// Starts the action on the target. A target seen for the first time takes the paused flag.
    void addAction(myCCAction* action, CCObject* target, bool paused);
    void removeAllActions();
    /// Sets each action's flag to 1 and stops it.
    void removeAllActionsFromTarget(CCObject* target);
    void removeAction(myCCAction* action);
    void removeActionByTag(int tag, CCObject* target);
    myCCAction* getActionByTag(int tag, CCObject* target);
    unsigned numberOfRunningActionsInTarget(CCObject* target);
    void pauseTarget(CCObject* target);
    void resumeTarget(CCObject* target);
    /// The targets that were paused, autoreleased.
    CCSet* pauseAllRunningActions();
    void resumeTargets(CCSet* targets);

    void update(float dt) override;

private:
    struct Element {
        Ref<CCObject> target;
        std::vector<Ref<myCCAction>> actions;
        ptrdiff_t actionIndex = 0;            // of the action being stepped
        myCCAction* currentAction = nullptr;  // held by the frame update
        bool currentActionSalvaged = false;   // removed during its own step
        bool paused = false;
        /// Calls that are working on this element; it is not deleted while any is.
        int busy = 0;
    };
    using ElementList = std::list<Element>;

    Element* find(const CCObject* target);
    void removeActionAtIndex(size_t index, Element& element);
    void deleteIfUnused(Element& element);

    ElementList m_elements;  // in the order the targets first got an action
    std::unordered_map<const CCObject*, ElementList::iterator> m_targets;
    bool m_bUpdating = false;
};

}  // namespace quellix
