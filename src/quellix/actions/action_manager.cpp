/*
 * Runs the actions of many targets. `m_elements` holds one element for each target with its
 * actions in order, and `m_targets` finds that element by the target's address; the two must
 * change together. `addAction` starts an action, `update` steps those of unpaused targets and
 * takes out the finished ones, and the remove functions stop actions early. Starting, stepping or
 * stopping an action may call back into the manager, so references keep objects alive while the
 * busy count and `m_bUpdating` put off deleting elements.
 */
#include "quellix/actions/action_manager.h"

#include <algorithm>

#include "foundation/log/log.h"
#include "quellix/scene/node.h"

namespace quellix {
namespace {

/// Keeps an element from being deleted while a call works on it.
class BusyScope {
public:
    // A count rather than a flag, since calls on one element can nest: a `stop` may start another
    // removal.
    explicit BusyScope(int& busy) : m_busy(busy) { ++m_busy; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    ~BusyScope() { --m_busy; }

private:
    // Refers into the element, which outlives the scope because the raised count blocks its
    // deletion.
    int& m_busy;
};

}  // namespace

// Goes through the normal removal, so that actions still running get their `stop`.
myCCActionManager::~myCCActionManager() { removeAllActions(); }

myCCActionManager::Element* myCCActionManager::find(const CCObject* target) {
    auto found = m_targets.find(target);
    return found == m_targets.end() ? nullptr : &*found->second;
}

// The element may be gone on return, so a caller must not touch its reference afterwards.
void myCCActionManager::deleteIfUnused(Element& element) {
    // While the frame update walks the elements it deletes the empty ones itself, after its walk.
    if (!element.actions.empty() || element.busy > 0 || m_bUpdating) return;
    auto position = m_targets.find(element.target.get());
    if (position == m_targets.end()) return;
    const auto listed = position->second;
    m_targets.erase(position);
    // Moved out so that erasing the element does not release the target. That happens at the end
    // of the function, when list and map agree again.
    const Ref<CCObject> target = std::move(listed->target);
    m_elements.erase(listed);
    // The target may die here, and its cleanup may call back into this manager.
}

void myCCActionManager::addAction(myCCAction* action, CCObject* target, bool paused) {
    const bool hasAction = checkThat(action, "pAction != NULL");
    const bool hasTarget = checkThat(target, "pTarget != NULL");
    if (!hasAction || !hasTarget) return;

    Element* element = find(target);
    if (!element) {
        // `paused` counts only for a target that is new here; a known one keeps its state.
        m_elements.push_back(Element{.target = target, .actions = {}, .paused = paused});
        m_targets.emplace(target, std::prev(m_elements.end()));
        element = &m_elements.back();
        element->actions.reserve(4);
    }
    const Ref<myCCAction> held = action;
    // An action already in this target's list is refused and not started again.
    if (!checkThat(std::ranges::find(element->actions, held) == element->actions.end(),
                   "! ccArrayContainsObject(pElement->actions, pAction)")) {
        return;
    }
    element->actions.emplace_back(action);
    // The action is listed before it starts, so its start may already remove it. The busy count
    // keeps the element through that, and one left empty is dropped by `update`.
    const BusyScope busy(element->busy);
    action->startWithTarget(static_cast<myCCNode*>(target));
}

void myCCActionManager::removeAllActions() {
    // Removal erases elements, so the targets are collected and held first instead of walking the
    // list while it shrinks.
    std::vector<Ref<CCObject>> targets;
    targets.reserve(m_elements.size());
    for (const Element& element : m_elements) targets.emplace_back(element.target);
    for (const Ref<CCObject>& target : targets) removeAllActionsFromTarget(target);
}

void myCCActionManager::removeAllActionsFromTarget(CCObject* target) {
    if (!target) return;
    Element* element = find(target);
    if (!element) return;
    const Ref<CCObject> heldTarget = element->target;
    {
        // Declared before `removing`, so it is released after it: the element stays while the
        // actions die, and `element` is still valid for the last call.
        const BusyScope busy(element->busy);
        // Taken out of the element first: a `stop` that removes this target's actions again finds only what was
        // added since, and stops nothing twice.
        std::vector<Ref<myCCAction>> removing;
        removing.swap(element->actions);
        element->actions.reserve(4);
        if (element->currentAction &&
            std::ranges::find(removing, element->currentAction, &Ref<myCCAction>::get) != removing.end()) {
            // Tells `update`, if it is in the middle of this action, that the action has been
            // stopped and removed.
            element->currentActionSalvaged = true;
        }
        for (const Ref<myCCAction>& action : removing) {
            // Set before `stop`, which reads it to learn that all actions of the target go.
            action->setFlag(1);
            action->stop();
        }
    }
    deleteIfUnused(*element);
}

// With three actions and the walk at index 1, removing that one sets the index to 0; the loop
// raises it to 1, where the third action now stands.
void myCCActionManager::removeActionAtIndex(size_t index, Element& element) {
    if (element.actions[index] == element.currentAction) element.currentActionSalvaged = true;
    // Both callers hold the action, so it does not die while the list is being changed.
    element.actions.erase(element.actions.begin() + static_cast<ptrdiff_t>(index));
    // Moves back over the removed one, so that the walk skips no action.
    if (element.actionIndex >= static_cast<ptrdiff_t>(index)) --element.actionIndex;
    deleteIfUnused(element);
}

void myCCActionManager::removeAction(myCCAction* action) {
    if (!action) return;
    const Ref<myCCAction> held = action;
    action->stop();
    // Looked up after the `stop`, which may have deleted elements. The original target is used
    // because the base `stop` clears the current one.
    Element* element = find(action->getOriginalTarget());
    if (!element) return;
    auto position = std::ranges::find(element->actions, held);
    if (position != element->actions.end()) {
        removeActionAtIndex(static_cast<size_t>(position - element->actions.begin()), *element);
    }
}

// Removes the first action with the tag; later ones with the same tag stay.
void myCCActionManager::removeActionByTag(int tag, CCObject* target) {
    checkThat(tag != kCCActionTagInvalid, "(int)tag != kCCActionTagInvalid");
    if (!checkThat(target, "pTarget != NULL")) return;
    Element* element = find(target);
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        myCCAction* action = element->actions[i];
        if (action->getTag() == tag && action->getOriginalTarget() == target) {
            const Ref<myCCAction> held = action;
            const Ref<CCObject> heldTarget = element->target;
            const BusyScope busy(element->busy);
            action->stop();
            // The stop may have changed the list.
            auto position = std::ranges::find(element->actions, held);
            if (position != element->actions.end()) {
                removeActionAtIndex(static_cast<size_t>(position - element->actions.begin()), *element);
            }
            // The list may have changed under the loop, so the walk cannot go on.
            break;
        }
    }
    // Searched for anew, since releasing the action above may have led to the element being
    // deleted.
    if (Element* left = find(target)) deleteIfUnused(*left);
}

// Gives the earliest added match, or null. The caller gets a plain pointer and must retain the
// action to keep it beyond its removal.
myCCAction* myCCActionManager::getActionByTag(int tag, CCObject* target) {
    checkThat(tag != kCCActionTagInvalid, "(int)tag != kCCActionTagInvalid");
    Element* element = find(target);
    if (!element) return nullptr;
    for (const Ref<myCCAction>& action : element->actions) {
        if (action->getTag() == tag) return action;
    }
    return nullptr;
}

unsigned myCCActionManager::numberOfRunningActionsInTarget(CCObject* target) {
    Element* element = find(target);
    return element ? static_cast<unsigned>(element->actions.size()) : 0;
}

void myCCActionManager::pauseTarget(CCObject* target) {
    if (Element* element = find(target)) element->paused = true;
}

void myCCActionManager::resumeTarget(CCObject* target) {
    if (Element* element = find(target)) element->paused = false;
}

// Returns just the targets that this call paused. Handing that set to `resumeTargets` leaves those
// paused earlier as they were.
CCSet* myCCActionManager::pauseAllRunningActions() {
    CCSet* paused = CCSet::create();
    for (Element& element : m_elements) {
        if (element.paused) continue;
        element.paused = true;
        paused->addObject(element.target);
    }
    return paused;
}

void myCCActionManager::resumeTargets(CCSet* targets) {
    if (!targets) return;
    const Ref<CCSet> held = targets;
    // A target that has no element any more is passed over.
    for (const Ref<CCObject>& target : *targets) resumeTarget(target);
}

void myCCActionManager::update(float dt) {
    // An action may release the last other reference to the manager during the walk.
    const Ref<myCCActionManager> self = this;
    // From here on `deleteIfUnused` does nothing, so the walk's position stays valid when a
    // callback empties an element.
    m_bUpdating = true;
    for (Element& element : m_elements) {
        // Read once before a target's actions are stepped: a pause set by one of them takes effect
        // in the next frame for the rest.
        if (element.paused) continue;
        // The count is read anew after each action, since an action may add or remove others.
        for (element.actionIndex = 0; element.actionIndex < std::ssize(element.actions); ++element.actionIndex) {
            // Held because the step may remove the action from the list.
            const Ref<myCCAction> action = element.actions[static_cast<size_t>(element.actionIndex)];
            element.currentAction = action;
            element.currentActionSalvaged = false;
            action->step(dt);
            // An action removed during its own step was already stopped, so it is neither asked
            // nor stopped again.
            if (!element.currentActionSalvaged && action->isDone()) {
                action->stop();
                // Stops it a second time and takes it out; it dies with `action`, in this frame.
                removeAction(action);
            }
            element.currentAction = nullptr;
        }
    }
    // Still marked as updating, so that what the released targets remove as they die leaves the walk valid.
    for (auto element = m_elements.begin(); element != m_elements.end();) {
        // The iterator moves on before the erase makes the current position invalid.
        const auto current = element++;
        if (!current->actions.empty() || current->busy > 0) continue;
        m_targets.erase(current->target.get());
        // Keeps the target until the element has left both containers; it is released at the end
        // of this round.
        const Ref<CCObject> target = std::move(current->target);
        m_elements.erase(current);
    }
    m_bUpdating = false;
}

}  // namespace quellix
