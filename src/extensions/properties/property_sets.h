#pragma once

#include "extensions/properties/property.h"

namespace quellix {

// One set per control type; each `Init` registers its base's properties first. The sets have no state of their
// own.

#define QX_PROPERTY_SET(Name, Base) \
    class Name : public Base {      \
        QX_POOLED(Name)             \
                                    \
    public:                         \
        void Init() override;       \
    }

/// Every node's: z-order, scale, position, skew, anchor, content size, visibility and rotation. A base only.
QX_PROPERTY_SET(CCNodePropertySet, PropertySet);
/// A plain control's, and the base of the controls' sets: touch, keypad and accelerometer, states, colour.
QX_PROPERTY_SET(CCControlPropertySet, CCNodePropertySet);
QX_PROPERTY_SET(CCSpritePropertySet, CCNodePropertySet);
QX_PROPERTY_SET(CCLabelTTFPropertySet, CCNodePropertySet);
QX_PROPERTY_SET(CCScale9SpritePropertySet, CCNodePropertySet);
QX_PROPERTY_SET(CCControlRichLabelPropertySet, CCNodePropertySet);
QX_PROPERTY_SET(CCButtonPropertySet, CCControlPropertySet);
QX_PROPERTY_SET(CCSpriteButtonPropertySet, CCControlPropertySet);
QX_PROPERTY_SET(CCCheckButtonPropertySet, CCControlPropertySet);
QX_PROPERTY_SET(CCRadioButtonPropertySet, CCCheckButtonPropertySet);
QX_PROPERTY_SET(CCEditboxPropertySet, CCControlPropertySet);
QX_PROPERTY_SET(CCScrollViewPropertySet, CCControlPropertySet);
QX_PROPERTY_SET(CCSliderPropertySet, CCControlPropertySet);
QX_PROPERTY_SET(CCSwitchPropertySet, CCControlPropertySet);

#undef QX_PROPERTY_SET

}  // namespace quellix
