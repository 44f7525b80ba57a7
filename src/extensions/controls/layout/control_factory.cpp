/*
 * Maps each control type to an object that can make a control of that type with default settings.
 * A plain function per type is wrapped by one template into a factory, and the shared manager
 * registers them all when it is first built. A caller finds a factory by type, or turns a type
 * name into a type first, and then asks it for a control. The manager holds its factories as raw
 * pointers and has to delete them itself, both on removal and in its destructor.
 */
#include "extensions/controls/layout/control_factory.h"

#include <cstring>

#include "extensions/controls/button.h"
#include "extensions/controls/check_button.h"
#include "extensions/controls/edit_box.h"
#include "extensions/controls/on_off_switch.h"
#include "extensions/controls/richtext/rich_label.h"
#include "extensions/controls/scale9_sprite.h"
#include "extensions/controls/scale9_sprite_ui.h"
#include "extensions/controls/scroll/control_scroll_view.h"
#include "extensions/controls/slider.h"
#include "extensions/controls/sprite_button.h"
#include "foundation/object/shared_instance.h"
#include "quellix/label/label_ttf.h"
#include "quellix/sprites/csprite/sprite_ui.h"

namespace quellix {
namespace {

// The function fills a newly built manager, so the first caller already finds the factories in
// place.
SharedInstance<CCControlFactoryManager> s_manager([](CCControlFactoryManager& manager) { manager.LoadAllFacotry(); });

/// A factory whose controls come from one function; each type's is its own class.
template <myCCNode* (*Create)()>
class FunctionFactory final : public CCControlFactory {
    QX_POOLED(FunctionFactory)
public:
    using CCControlFactory::CCControlFactory;
    // The function is a template argument, so the call needs no stored pointer and a null result
    // passes straight to the caller.
    myCCNode* CreateControl() override { return Create(); }
};

myCCNode* newControl() { return CCControl::create(); }
myCCNode* newSprite() { return myCCSpriteUI::create(); }
myCCNode* newLabel() { return CCLabelTTF::create(); }
myCCNode* newScale9Sprite() { return CCScale9SpriteUI::create(); }
myCCNode* newButton() { return CCControlButton::create(); }
myCCNode* newSpriteButton() { return CCControlSpriteButton::create(); }
myCCNode* newCheckButton() { return CCControlCheckButton::create(); }
myCCNode* newRadioButton() { return CCControlRadioButton::create(); }
// The size and the imageless background are only starting values, there because the edit box
// cannot be created without them.
myCCNode* newEditbox() { return CCEditBox::create(CCSize(50, 30), CCScale9Sprite::create()); }
myCCNode* newSwitch() {
    // Made in this order; a missing file leaves its image out.
    myCCSprite* mask = myCCSprite::create("extensions/switch-mask.png");
    myCCSprite* on = myCCSprite::create("extensions/switch-on.png");
    myCCSprite* off = myCCSprite::create("extensions/switch-off.png");
    myCCSprite* thumb = myCCSprite::create("extensions/switch-thumb.png");
    return CCControlSwitch::create(mask, on, off, thumb);
}
myCCNode* newSlider() {
    return CCControlSlider::create(CCScale9Sprite::create(), CCScale9Sprite::create(), myCCSprite::create());
}
myCCNode* newScrollView() { return CCControlScrollView::create(CCSize(100, 100), CCSize(100, 100), 0); }
myCCNode* newRichLabel() {
    CCControlRichLabel* label = CCControlRichLabel::create(CCSize(100, 100), "<b>Test</b>");
    // Creation can fail; the null is then returned as it is, which CreateControl allows.
    if (label) label->setClipEnabled(false);
    return label;
}

}  // namespace

using CCNodeFactory = FunctionFactory<newControl>;
using CCSpriteFactory = FunctionFactory<newSprite>;
using CCLabelTTFFactory = FunctionFactory<newLabel>;
using CCScale9SpriteFactory = FunctionFactory<newScale9Sprite>;
using CCButtonFactory = FunctionFactory<newButton>;
using CCSpriteButtonFactory = FunctionFactory<newSpriteButton>;
using CCCheckButtonFactory = FunctionFactory<newCheckButton>;
using CCRadioButtonFactory = FunctionFactory<newRadioButton>;
using CCEditboxFactory = FunctionFactory<newEditbox>;
using CCSwitchFactory = FunctionFactory<newSwitch>;
using CCSliderFactory = FunctionFactory<newSlider>;
using CCScrollViewFactroy = FunctionFactory<newScrollView>;
using CCControlRichLabelFactory = FunctionFactory<newRichLabel>;

// If the parent held the last reference, removal frees the node, so a caller that wants to go on
// using it must retain it first.
void CCControlFactory::DestroyControl(myCCNode* node) {
    if (node && node->getParent()) node->getParent()->removeChild(node);
}

CCControlFactoryManager* CCControlFactoryManager::shareCCControlFactoryMgr() { return s_manager.get(); }

// Factory pointers obtained earlier become invalid once the manager is freed, because its
// destructor deletes the factories. Fetch them again after a purge.
void CCControlFactoryManager::purgeCCControlFactoryMgr() { s_manager.purge(); }

// The strings are the names getTypeByName compares with, and they need not match the class that
// gets made: "CCButton" yields a CCControlButton and "CCSprite" a myCCSpriteUI. Changing one
// breaks every lookup that uses the old name.
void CCControlFactoryManager::LoadAllFacotry() {
    AddFactory(kGUIControl, new CCNodeFactory("CCControl"));
    AddFactory(kGUISprite, new CCSpriteFactory("CCSprite"));
    AddFactory(kGUILabelTTF, new CCLabelTTFFactory("CCLabelTTF"));
    AddFactory(kGUIScale9Sprite, new CCScale9SpriteFactory("CCScale9Sprite"));
    AddFactory(kGUIButton, new CCButtonFactory("CCButton"));
    AddFactory(kGUISpriteButton, new CCSpriteButtonFactory("CCSpriteButton"));
    AddFactory(kGUICheckButton, new CCCheckButtonFactory("CCCheckButton"));
    AddFactory(kGUIRadioButton, new CCRadioButtonFactory("CCRadioButton"));
    AddFactory(kGUIEditbox, new CCEditboxFactory("CCEditbox"));
    AddFactory(kGUISlider, new CCSliderFactory("CCSlider"));
    AddFactory(kGUISwitch, new CCSwitchFactory("CCSwitch"));
    AddFactory(kGUIScrollView, new CCScrollViewFactroy("CCScrollView"));
    AddFactory(kGUIRichLabel, new CCControlRichLabelFactory("CCControlRichLabel"));
}

void CCControlFactoryManager::AddFactory(GUIType type, CCControlFactory* factory) {
    // emplace leaves an existing entry untouched, so a second factory for a type does not replace
    // the first; call RemoveFactory before adding a substitute. A null factory is ignored, which
    // lets the lookups use each entry without a check.
    if (factory) m_factories.emplace(type, factory);
}

void CCControlFactoryManager::RemoveFactory(GUIType type) {
    const auto found = m_factories.find(type);
    if (found == m_factories.end()) return;
    // The map stores a plain pointer, so erasing the entry alone would leak the factory. A type
    // without a factory is simply ignored.
    delete found->second;
    m_factories.erase(found);
}

// The manager keeps ownership: the pointer is good until RemoveFactory is called for this type or
// the manager dies, and the caller must not delete it.
CCControlFactory* CCControlFactoryManager::getFactory(GUIType type) const {
    const auto found = m_factories.find(type);
    return found == m_factories.end() ? nullptr : found->second;
}

GUIType CCControlFactoryManager::getTypeByName(const char* name) const {
    // Comparing a std::string with a null pointer is undefined, so null is answered before the
    // loop.
    if (!name) return kGUINone;
    for (const auto& [type, factory] : m_factories) {
        // The match is exact and case-sensitive: "ccbutton" finds nothing and gives kGUINone.
        if (factory->getTypeName() == name) return type;
    }
    return kGUINone;
}

std::vector<GUIType> CCControlFactoryManager::getRegisterTypeArray() const {
    std::vector<GUIType> types;
    // The map iterates by key, not by registration: kGUISwitch (10) comes before kGUISlider (11)
    // although the slider is registered first.
    for (const auto& entry : m_factories) types.push_back(entry.first);
    return types;
}

CCControlFactoryManager::~CCControlFactoryManager() {
    for (auto& [type, factory] : m_factories) delete factory;
    m_factories.clear();
    // Tells the shared holder that this instance is gone, so that it does not keep a pointer to a
    // dead manager.
    s_manager.forget(this);
}

}  // namespace quellix
