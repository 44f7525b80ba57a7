/*
 * Implements check boxes, radio buttons, the registry that keeps radio groups exclusive, and a
 * plain touch panel. A check button stores titles, colours, labels and boxes in maps by state;
 * needsLayout hides what was shown before, picks the entries for the current state and places
 * them. Touches change the state through setSelected, and handlers are told through
 * sendActionsForControlEvents. A selected radio button asks the shared manager to reset the others
 * of its group. Layout does nothing until initWithLabelAndBackgroundSprite has passed the base
 * init.
 */
#include "extensions/controls/check_button.h"

#include <algorithm>

#include "extensions/controls/button_base.h"
#include "extensions/controls/title_label.h"
#include "foundation/log/log.h"
#include "foundation/object/shared_instance.h"
#include "quellix/label/label_ttf.h"
#include "quellix/sprites/sprite.h"

namespace quellix {

namespace {

// Clones without a target. The result is null for a null node and also when the clone is not a T,
// so callers have to allow for null.
template <class T>
T* cloneOf(T* node) {
    return node ? dynamic_cast<T*>(node->clone(nullptr)) : nullptr;
}

}  // namespace

// Check button

CCControlCheckButton::CCControlCheckButton() { m_pTypeName = "CCControlCheckButton"; }

CCControlCheckButton::~CCControlCheckButton() = default;

CCControlCheckButton* CCControlCheckButton::create(myCCNode* label, myCCSprite* box, myCCSprite* mark) {
    Ref<CCControlCheckButton> button = makeRef<CCControlCheckButton>();
    button->initWithLabelAndBackgroundSprite(label, box, mark);
    return autoreleased(std::move(button));
}

bool CCControlCheckButton::init() {
    return initWithLabelAndBackgroundSprite(
        CCLabelTTF::create("", CCButtonBase::kDefaultFontName, CCButtonBase::kDefaultFontSize, 0), myCCSprite::create(),
        myCCSprite::create());
}

// A missing part is logged but does not stop the setup; the result is false only if the base init
// fails.
bool CCControlCheckButton::initWithLabelAndBackgroundSprite(myCCNode* label, myCCSprite* box, myCCSprite* mark) {
    // The base init calls setters that end in needsLayout. On a first init m_parentInited is still
    // false then, so nothing is laid out before the parts are in place.
    if (!CCControl::init()) return false;
    if (!label) logFailedAssertion("node != NULL", "Label must not be nil.");
    if (!box) logFailedAssertion("backgroundSprite != NULL", "Background sprite must not be nil.");
    if (!mark) logFailedAssertion("selectedSprite != NULL", "SelectedSprite sprite must not be nil.");
    if (!labelTextOf(label) && !takesColour(label) && !box && !mark) {
        logFailedAssertion("label != NULL || rgbaLabel!=NULL || backgroundSprite != NULL || selectedSprite != NULL");
    }
    m_parentInited = true;
    setTouchEnabled(true);
    m_currentTitle = nullptr;
    // The position is the lower-left corner.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(CCPoint(0, 0));

    setTitleLabel(label);
    setBackgroundSprite(box);
    setSelectedSprite(mark);
    // The label and box go through the per-state setters below. The mark belongs to no state, so
    // it is made a child here, at z order 2 above the title's 1.
    if (mark) {
        mark->setAnchorPoint(CCPoint(0.5f, 0.5f));
        mark->setPosition(CCPoint(0, 0));
        mark->setVisible(false);
        addChild(mark, 2);
    }
    setColor(ccc3(255, 255, 255));
    setOpacity(255);
    setOpacityModifyRGB(true);

    // Comes before the label is stored: storing it for the current state runs needsLayout, which
    // writes the title and colour from these tables into the label.
    takeNormalTitleOf(label, m_titles, m_titleColors);
    setTitleLabelForState(label, CCControlStateNormal);
    setBackgroundSpriteForState(box, CCControlStateNormal);
    needsLayout();
    return true;
}

void CCControlCheckButton::setTextInterval(int interval) {
    if (interval == m_textInterval) return;
    m_textInterval = interval;
    needsLayout();
}

CCString* CCControlCheckButton::getTitleForState(int state) {
    if (!m_parentInited) return CCString::create("");
    return entryOrNormal(m_titles, state);
}

// A null title removes the state's own entry. A title for a state not on show waits in the map
// until needsLayout runs in that state.
void CCControlCheckButton::setTitleForState(CCString* title, int state) {
    m_titles.erase(state);
    if (title) m_titles[state] = title;
    if (getState() == state) needsLayout();
}

ccColor3B CCControlCheckButton::getTitleColorForState(int state) { return colorOrNormal(m_titleColors, state); }

void CCControlCheckButton::setTitleColorForState(const ccColor3B& color, int state) {
    m_titleColors[state] = color;
    if (getState() == state) needsLayout();
}

myCCNode* CCControlCheckButton::getTitleLabelForState(int state) { return entryOrNormal(m_titleLabels, state); }

void CCControlCheckButton::setTitleLabelForState(myCCNode* label, int state) {
    // The same label again stays where it is.
    if (!label || !replaceStateNode(*this, m_titleLabels, state, label, CCPoint(0, 0.5f), 1)) return;
    if (getState() == state) needsLayout();
}

// Replaces the label by a new one asked for at the default size, so set the font first and then
// the size with setTitleTTFSizeForState.
void CCControlCheckButton::setTitleTTFForState(const char* fontName, int state) {
    setTitleLabelForState(systemFontTitle(getTitleForState(state), fontName, CCButtonBase::kDefaultFontSize), state);
}

const char* CCControlCheckButton::getTitleTTFForState(int state) {
    return systemFontNameOf(getTitleLabelForState(state));
}

// Labels other than CCLabelTTF are left alone. No layout follows, because the title hangs from its
// left middle and its size does not count in the content size.
void CCControlCheckButton::setTitleTTFSizeForState(float size, int state) {
    if (auto* label = dynamic_cast<CCLabelTTF*>(getTitleLabelForState(state))) label->setFontSize(size, true);
}

float CCControlCheckButton::getTitleTTFSizeForState(int state) {
    return systemFontSizeOf(getTitleLabelForState(state));
}

void CCControlCheckButton::setTitleBMFontForState(const char* fontFile, int state) {
    setTitleLabelForState(bitmapFontTitle(getTitleForState(state), fontFile), state);
}

const char* CCControlCheckButton::getTitleBMFontForState(int state) {
    return bitmapFontFileOf(getTitleLabelForState(state));
}

myCCSprite* CCControlCheckButton::getBackgroundSpriteForState(int state) { return entryOrNormal(m_backgrounds, state); }

void CCControlCheckButton::setBackgroundSpriteForState(myCCSprite* box, int state) {
    if (!box) return;
    // The same box again stays where it is; a new one keeps its own z order.
    if (!replaceStateNode(*this, m_backgrounds, state, box, CCPoint(0.5f, 0.5f), box->getZOrder())) return;
    if (getState() == state) needsLayout();
    // Reached only for a newly stored box, so setting the same box again does not register a
    // second callback.
    CCControlResCallback::registerFor(this, box);
}

// The base call resets the state to normal or disabled but leaves the selected flag alone. That
// flag is what lets a selected box that was disabled get its selected state back.
void CCControlCheckButton::setEnabled(bool enabled) {
    CCControl::setEnabled(enabled);
    // A selected box that is enabled again shows its mark.
    if (enabled && isSelected()) {
        m_eState = CCControlStateSelected;
        needsLayout();
    }
}

// The state is written before the base call because that call runs needsLayout, which picks nodes
// by state. No event is sent here, so selecting a plain check button from code is silent;
// ccTouchBegan reports its own change.
void CCControlCheckButton::setSelected(bool selected) {
    if (selected == isSelected()) return;
    m_eState = selected ? CCControlStateSelected : CCControlStateNormal;
    CCControl::setSelected(selected);
}

void CCControlCheckButton::setOpacity(uint8_t opacity) {
    CCControl::setOpacity(opacity);
    // Walks a copy of the map, so the loop stays valid even if m_backgrounds changes meanwhile.
    for (const auto& [state, box] : std::map(m_backgrounds)) box->setOpacity(opacity);
}

// The members still point at what the last layout showed, so those nodes are hidden before the
// label and box are looked up again; otherwise the old ones would stay visible beside the new.
void CCControlCheckButton::needsLayout() {
    if (!m_parentInited) return;
    if (m_titleLabel) m_titleLabel->setVisible(false);
    if (m_backgroundSprite) m_backgroundSprite->setVisible(false);
    if (m_selectedSprite) m_selectedSprite->setVisible(false);

    const int state = getState();
    m_currentTitle = getTitleForState(state);
    m_currentTitleColor = getTitleColorForState(state);
    m_titleLabel = getTitleLabelForState(state);
    if (m_titleLabel) {
        if (m_currentTitle) setLabelText(m_titleLabel, m_currentTitle->getCString());
        setNodeColor(m_titleLabel, m_currentTitleColor);
    }
    m_backgroundSprite = getBackgroundSpriteForState(state);

    // With a box of 40 by 30 and an interval of 2, box and mark are centred at (20, 15), the title
    // starts at (42, 15) and the content size becomes 40 by 30. Without a box the title starts at
    // the interval.
    const CCSize box = m_backgroundSprite ? m_backgroundSprite->boundingBox().size : CCSize();
    const CCPoint centre(box.width * 0.5f, box.height * 0.5f);
    if (m_backgroundSprite) {
        m_backgroundSprite->setPosition(centre);
        m_backgroundSprite->setVisible(true);
    }
    if (m_titleLabel) {
        m_titleLabel->setAnchorPoint(CCPoint(0, 0.5f));
        m_titleLabel->setPosition(CCPoint(static_cast<float>(m_textInterval) + box.width, box.height * 0.5f));
        m_titleLabel->setVisible(true);
    }
    if (state == CCControlStateSelected && m_selectedSprite) {
        m_selectedSprite->setPosition(centre);
        m_selectedSprite->setVisible(true);
    }
    setContentSize(box);
}

// The toggle and its event happen when the touch goes down; ending the touch adds nothing. The
// button is held because a handler may release it.
bool CCControlCheckButton::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!acceptsTouch(touch)) return false;
    const Ref<CCControlCheckButton> held = this;
    if (getState() == CCControlStateSelected) {
        m_eState = CCControlStateNormal;
        setSelected(false);
    } else {
        m_eState = CCControlStateSelected;
        setSelected(true);
    }
    sendActionsForControlEvents(CCControlEventValueChanged, touch);
    return true;
}

// Leaves the button deselected whichever way the touch had toggled it. A plain check button
// reports only TouchCancel; a radio button that was selected also sends ValueChanged, from its own
// setSelected.
void CCControlCheckButton::ccTouchCancelled(CCTouch* touch, CCEvent*) {
    const Ref<CCControlCheckButton> held = this;
    m_eState = CCControlStateNormal;
    setSelected(false);
    sendActionsForControlEvents(CCControlEventTouchCancel, touch);
}

// The base clone is given a target, so it skips its own loop over the children; labels, boxes and
// the mark are cloned here instead. Title strings are shared with the source. A node clone that
// comes back null is ignored by the setters.
void CCControlCheckButton::cloneCheckInto(CCControlCheckButton* copy) {
    CCControl::clone(copy);
    for (int state : kControlStates) {
        if (myCCSprite* box = getBackgroundSpriteForState(state))
            copy->setBackgroundSpriteForState(cloneOf(box), state);
        if (myCCNode* label = getTitleLabelForState(state)) copy->setTitleLabelForState(cloneOf(label), state);
        copy->setTitleForState(getTitleForState(state), state);
        copy->setTitleColorForState(getTitleColorForState(state), state);
    }
    // The copy's mark is a child of it, as the source's is, so that it shows.
    if (copy->m_selectedSprite && copy->m_selectedSprite->getParent() == copy) {
        copy->removeChild(copy->m_selectedSprite, true);
    }
    copy->m_selectedSprite = cloneOf(m_selectedSprite.get());
    if (copy->m_selectedSprite) {
        copy->m_selectedSprite->setVisible(false);
        copy->addChild(copy->m_selectedSprite, 2);
    }
    copy->needsLayout();
}

// A target of this type is filled in and returned. Null or an object of another type gives a new
// button, so callers must use the return value.
CCObject* CCControlCheckButton::clone(CCObject* target) {
    Ref<CCControlCheckButton> copy = dynamic_cast<CCControlCheckButton*>(target);
    if (!copy) copy = create();
    if (!copy) return nullptr;
    cloneCheckInto(copy);
    return copy.get();
}

// Radio button

CCControlRadioButton::CCControlRadioButton() { m_pTypeName = "CCControlRadioButton"; }

// The manager holds plain pointers, so a registered button must leave its group before it dies.
// After a purge this call gets an empty manager, in which the removal finds nothing.
CCControlRadioButton::~CCControlRadioButton() {
    if (m_registered) CCControlRadioButtonManager::sharedRadioManager()->removeRadioButton(m_groupId, this);
}

CCControlRadioButton* CCControlRadioButton::create(myCCNode* label, myCCSprite* box, myCCSprite* mark) {
    Ref<CCControlRadioButton> button = makeRef<CCControlRadioButton>();
    button->initWithLabelAndBackgroundSprite(label, box, mark);
    return autoreleased(std::move(button));
}

bool CCControlRadioButton::initWithLabelAndBackgroundSprite(myCCNode* label, myCCSprite* box, myCCSprite* mark) {
    if (!CCControlCheckButton::initWithLabelAndBackgroundSprite(label, box, mark)) return false;
    // registerRadioButton does not look for duplicates; the flag keeps a repeated init, or one
    // after setGroupID, from listing the button twice.
    if (!m_registered) {
        CCControlRadioButtonManager::sharedRadioManager()->registerRadioButton(m_groupId, this);
        m_registered = true;
    }
    return true;
}

// Changes no selection: a selected button that joins a group stays selected beside one already
// selected there, until another of them is newly selected. Asking for the current group returns
// early and registers nothing.
void CCControlRadioButton::setGroupID(int group) {
    if (group == m_groupId) return;
    CCControlRadioButtonManager* manager = CCControlRadioButtonManager::sharedRadioManager();
    if (m_registered) manager->removeRadioButton(m_groupId, this);
    m_groupId = group;
    manager->registerRadioButton(m_groupId, this);
    m_registered = true;
}

// Reports every change itself, also one made from code. If A is selected and B gets selected, B
// takes the state first, the manager resets A, A's handlers run, and B's run last. The reset takes
// the else branch, which does not call the manager, so it starts no second walk. With no touch to
// pass, handlers get the point (0, 0).
void CCControlRadioButton::setSelected(bool selected) {
    if (selected == isSelected()) return;
    const Ref<CCControlRadioButton> held = this;
    if (selected) {
        m_eState = CCControlStateSelected;
        CCControlCheckButton::setSelected(true);
        CCControlRadioButtonManager::sharedRadioManager()->selectRadioButton(m_groupId, this);
    } else {
        m_eState = CCControlStateNormal;
        CCControlCheckButton::setSelected(false);
    }
    sendActionsForControlEvents(CCControlEventValueChanged, nullptr);
}

// A touch on the selected button is claimed but changes nothing.
bool CCControlRadioButton::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!acceptsTouch(touch)) return false;
    if (getState() != CCControlStateSelected) setSelected(true);
    return true;
}

CCObject* CCControlRadioButton::clone(CCObject* target) {
    Ref<CCControlRadioButton> copy = dynamic_cast<CCControlRadioButton*>(target);
    if (!copy) copy = create();
    if (!copy) return nullptr;
    // This may select the copy. A new copy has no parent yet, so selectRadioButton passes over the
    // whole group and the source stays selected.
    cloneCheckInto(copy);
    return copy.get();
}

// Radio groups

namespace {
SharedInstance<CCControlRadioButtonManager> g_radioManager([](CCControlRadioButtonManager& manager) {
    manager.init();
});
}

CCControlRadioButtonManager* CCControlRadioButtonManager::sharedRadioManager() { return g_radioManager.get(); }

void CCControlRadioButtonManager::purgeSharedRadioManager() { g_radioManager.purge(); }

CCControlRadioButtonManager::~CCControlRadioButtonManager() { g_radioManager.forget(this); }

void CCControlRadioButtonManager::registerRadioButton(int group, CCControl* control) {
    m_groups[group].push_back(control);
}

// An unknown group or control is ignored; an emptied group stays in the map.
void CCControlRadioButtonManager::removeRadioButton(int group, CCControl* control) {
    auto found = m_groups.find(group);
    if (found == m_groups.end()) return;
    std::vector<CCControl*>& list = found->second;
    auto at = std::find(list.begin(), list.end(), control);
    if (at != list.end()) list.erase(at);
}

void CCControlRadioButtonManager::selectRadioButton(int group, CCControl* control) {
    auto found = m_groups.find(group);
    if (found == m_groups.end()) return;
    // Held for the walk; a button that a handler took out of the group meanwhile is passed over.
    const std::vector<Ref<CCControl>> members(found->second.begin(), found->second.end());
    for (const Ref<CCControl>& other : members) {
        if (other == control) continue;
        // Looked up again on each step, because resetting an earlier button runs its handlers.
        const std::vector<CCControl*>& now = m_groups[group];
        if (std::find(now.begin(), now.end(), other.get()) == now.end()) continue;
        myCCNode* parent = other->getParent();
        // Buttons under different parents do not affect each other, even in the same group. The
        // parents are read on each step, as a handler may move nodes.
        if (!parent || !control->getParent() || parent != control->getParent() || !other->isSelected()) continue;
        if (auto* radio = dynamic_cast<CCControlRadioProtocal*>(other.get())) radio->resetRadioButton();
    }
}

// Panel

CCControlPanel::CCControlPanel() { m_pTypeName = "CCControlPanel"; }

bool CCControlPanel::init() {
    if (!CCControl::init()) return false;
    setTouchEnabled(true);
    setEnabled(true);
    return true;
}

// The base version goes quiet after the move that crosses the threshold; the panel goes on. If the
// third of five moves crosses it, the base sends three drag events and the panel five. The
// inherited ccTouchEnded still reports such a touch as ended outside.
void CCControlPanel::ccTouchMoved(CCTouch* touch, CCEvent*) {
    if (!isEnabled() || isSelected()) return;
    const Ref<CCControlPanel> held = this;
    if (!m_bTouchMoved && hasTravelled(touch)) {
        m_bTouchMoved = true;
        setHighlighted(false);
    }
    sendDragEvent(touch);
}

CCObject* CCControlPanel::clone(CCObject* target) {
    Ref<CCControlPanel> copy = dynamic_cast<CCControlPanel*>(target);
    if (!copy) copy = create();
    if (!copy) return nullptr;
    CCControl::clone(copy);
    // init turns touches on, so the source's own setting has to be applied to the copy.
    copy->setTouchEnabled(isTouchEnabled());
    copy->setEnabled(isEnabled());
    return copy.get();
}

CCDictionary* CCControlCheckButton::getTitleDispatchTable() { return StateTables::titles(*this); }

void CCControlCheckButton::setTitleDispatchTable(CCDictionary* table) {
    StateTables::apply<CCString>(table, [this](CCString* title, int state) { setTitleForState(title, state); });
}

CCDictionary* CCControlCheckButton::getTitleColorDispatchTable() { return StateTables::titleColors(*this); }

void CCControlCheckButton::setTitleColorDispatchTable(CCDictionary* table) {
    // The dictionary holds colours as objects; the setter takes the plain value inside.
    StateTables::apply<CCColor3bObject>(
        table, [this](CCColor3bObject* color, int state) { setTitleColorForState(color->value, state); });
}

CCDictionary* CCControlCheckButton::getTitleLabelDispatchTable() { return StateTables::titleLabels(*this); }

void CCControlCheckButton::setTitleLabelDispatchTable(CCDictionary* table) {
    StateTables::apply<myCCNode>(table, [this](myCCNode* label, int state) { setTitleLabelForState(label, state); });
}

CCDictionary* CCControlCheckButton::getBackgroundSpriteDispatchTable() { return StateTables::backgrounds(*this); }

void CCControlCheckButton::setBackgroundSpriteDispatchTable(CCDictionary* table) {
    StateTables::apply<myCCSprite>(
        table, [this](myCCSprite* background, int state) { setBackgroundSpriteForState(background, state); });
}

}  // namespace quellix
