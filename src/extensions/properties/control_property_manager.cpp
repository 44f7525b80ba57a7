/*
 * Holds one property set for each listed control type, all built together on first use and looked
 * up by type. A shared holder creates the manager and runs Init on it before it is handed out. The
 * manager owns the sets, so the pointers it gives out end with it.
 */
#include "extensions/properties/control_property_manager.h"

#include "extensions/properties/property_sets.h"
#include "foundation/object/shared_instance.h"

namespace quellix {
namespace {}  // namespace

SharedInstance<ControlPropertyManager>& ControlPropertyManager::shared() {
    static SharedInstance<ControlPropertyManager> manager([](ControlPropertyManager& made) { made.Init(); });
    return manager;
}

ControlPropertyManager* ControlPropertyManager::sharePropManger() { return shared().get(); }

void ControlPropertyManager::purgePropManger() { shared().purge(); }

void ControlPropertyManager::Init() {
    // Construction only puts the sets in the map; their Init calls follow in a separate pass. A
    // new control type needs an entry here, or its lookup yields null.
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
    // Runs in the order of the map's keys, not of the list above, so no set may rely on another
    // one being filled first.
    for (auto& [type, set] : m_sets) set->Init();
}

PropertySet* ControlPropertyManager::getPropertySet(GUIType type) const {
    const auto found = m_sets.find(type);
    return found == m_sets.end() ? nullptr : found->second;
}

ControlPropertyManager::~ControlPropertyManager() {
    for (auto& [type, set] : m_sets) delete set;
    m_sets.clear();
    // Tells the holder that this object is going, so that it does not keep pointing to a destroyed
    // manager.
    shared().forget(this);
}

}  // namespace quellix
