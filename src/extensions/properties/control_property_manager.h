#pragma once

#include <map>

#include "extensions/controls/layout/control_factory.h"
#include "foundation/object/object.h"

namespace quellix {

class PropertySet;

/// The one property set of every control type. GL thread only.
class ControlPropertyManager : public CCObject {
    QX_POOLED(ControlPropertyManager)
public:
    /// Built, with every set filled, on first use; the exit clean-up releases it.
    static ControlPropertyManager* sharePropManger();

    /// Null for a type without a set.
    PropertySet* getPropertySet(GUIType type) const;

    ~ControlPropertyManager() override;

private:
    ControlPropertyManager() = default;
    void Init();

    std::map<GUIType, PropertySet*> m_sets;  // owned
};

}  // namespace quellix
