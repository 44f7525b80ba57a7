#include "extensions/properties/control_property_manager.h"

#include "extensions/properties/property_sets.h"

namespace quellix {
namespace {

ControlPropertyManager* s_manager = nullptr;

}  // namespace

ControlPropertyManager* ControlPropertyManager::sharePropManger() {
    if (!s_manager) {
        s_manager = new ControlPropertyManager();
        s_manager->Init();
    }
    return s_manager;
}

void ControlPropertyManager::Init() {
    m_sets = {
        {kGUIControl, new CCControlPropertySet()},
        {kGUISprite, new CCSpritePropertySet()},
        {kGUILabelTTF, new CCLabelTTFPropertySet()},
        {kGUIScale9Sprite, new CCScale9SpritePropertySet()},
        {kGUIButton, new CCButtonPropertySet()},
        {kGUISpriteButton, new CCSpriteButtonPropertySet()},
        {kGUICheckButton, new CCCheckButtonPropertySet()},
        {kGUIRadioButton, new CCRadioButtonPropertySet()},
        {kGUIEditbox, new CCEditboxPropertySet()},
        {kGUISwitch, new CCSwitchPropertySet()},
        {kGUISlider, new CCSliderPropertySet()},
        {kGUIScrollView, new CCScrollViewPropertySet()},
        {kGUIRichLabel, new CCControlRichLabelPropertySet()},
    };
    for (auto& [type, set] : m_sets) set->Init();
}

PropertySet* ControlPropertyManager::getPropertySet(GUIType type) const {
    const auto found = m_sets.find(type);
    return found == m_sets.end() ? nullptr : found->second;
}

ControlPropertyManager::~ControlPropertyManager() {
    for (auto& [type, set] : m_sets) delete set;
    m_sets.clear();
    if (s_manager == this) s_manager = nullptr;
}

}  // namespace quellix
