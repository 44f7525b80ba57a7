#pragma once

#include <map>
#include <optional>
#include <string>

#include "extensions/controls/control.h"
#include "foundation/geometry/color.h"
#include "foundation/memory/pooled.h"
#include "foundation/object/containers.h"
#include "foundation/object/ref.h"
#include "foundation/text/number_text.h"

namespace quellix {

/// The states a titled control keeps tables for, in the order a copy takes them.
inline constexpr int kControlStates[] = {CCControlStateNormal, CCControlStateHighlighted, CCControlStateDisabled,
                                         CCControlStateSelected};

/// The entry of a state, else the normal state's; null when neither is there.
template <class Map>
auto entryOrNormal(const Map& map, int state) -> decltype(map.begin()->second.get()) {
    auto found = map.find(state);
    if (found == map.end()) found = map.find(CCControlStateNormal);
    return found == map.end() ? nullptr : found->second.get();
}

/// Puts `node` into the state's slot of `nodes` and among `owner`'s children at `z`, hidden and anchored at
/// `anchor`, in place of the node the slot held, which leaves the owner. False, changing nothing, when the slot holds
/// that node already.
template <class Node>
bool replaceStateNode(myCCNode& owner, std::map<int, Ref<Node>>& nodes, int state, Node* node, const CCPoint& anchor,
                      int z) {
    auto previous = nodes.find(state);
    if (previous != nodes.end()) {
        if (previous->second.get() == node) return false;
        const Ref<Node> old = previous->second;
        nodes.erase(previous);
        owner.removeChild(old, true);
    }
    nodes[state] = node;
    node->setVisible(false);
    node->setAnchorPoint(anchor);
    owner.addChild(node, z);
    return true;
}

/// The title colour of a state, else the normal state's, else white.
inline ccColor3B colorOrNormal(const std::map<int, ccColor3B>& colors, int state) {
    auto found = colors.find(state);
    if (found == colors.end()) found = colors.find(CCControlStateNormal);
    return found == colors.end() ? ccWHITE : found->second;
}

/// One title colour of a per-state table, as the dictionaries of those tables hold it.
class CCColor3bObject : public CCObject {
    QX_POOLED(CCColor3bObject)
public:
    static CCColor3bObject* create(const ccColor3B& value) { return autoreleased(makeRef<CCColor3bObject>(value)); }
    explicit CCColor3bObject(const ccColor3B& value) : value(value) {}

    ccColor3B value;
};

/// A per-state table as a dictionary, each entry under its state's number; `wrap` makes the entry's object.
template <class Value, class Wrap>
CCDictionary* dispatchTableOf(const std::map<int, Value>& table, Wrap wrap) {
    CCDictionary* dictionary = CCDictionary::create();
    for (const auto& [state, value] : table) dictionary->setObject(wrap(value), std::to_string(state));
    return dictionary;
}

/// Hands each entry of a dictionary keyed by state numbers to `set(object, state)`; other keys are passed over.
template <class Set>
void forEachStateOf(const CCDictionary* dictionary, Set set) {
    if (!dictionary) return;
    for (const auto& [key, object] : *dictionary) {
        if (const std::optional<int32_t> state = wholeNumber<int32_t>(key)) set(object.get(), *state);
    }
}

/// The four per-state tables of a titled control as dictionaries; `Control` has the tables `m_titles`,
/// `m_titleColors`, `m_titleLabels` and `m_backgrounds`, and is handed the entries through `SetEntry`.
struct StateTables {
    template <class Control>
    static CCDictionary* titles(Control& control) {
        return dispatchTableOf(control.m_titles, [](const auto& title) -> CCObject* { return title.get(); });
    }
    template <class Control>
    static CCDictionary* titleColors(Control& control) {
        return dispatchTableOf(control.m_titleColors,
                               [](const ccColor3B& color) -> CCObject* { return CCColor3bObject::create(color); });
    }
    template <class Control>
    static CCDictionary* titleLabels(Control& control) {
        return dispatchTableOf(control.m_titleLabels, [](const auto& label) -> CCObject* { return label.get(); });
    }
    template <class Control>
    static CCDictionary* backgrounds(Control& control) {
        return dispatchTableOf(control.m_backgrounds,
                               [](const auto& background) -> CCObject* { return background.get(); });
    }
    /// Applies each entry whose object is a `Entry` through `set(entry, state)`.
    template <class Entry, class Set>
    static void apply(const CCDictionary* table, Set set) {
        forEachStateOf(table, [&](CCObject* object, int state) {
            if (auto* entry = dynamic_cast<Entry*>(object)) set(entry, state);
        });
    }
};

}  // namespace quellix
