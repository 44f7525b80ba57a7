#pragma once

#include <map>

#include "extensions/controls/layout/control_factory.h"
#include "foundation/object/object.h"

namespace quellix {

template <class T>
class SharedInstance;

class PropertySet;

/// The one property set of every control type. GL thread only.
class ControlPropertyManager : public CCObject {
    QX_POOLED(ControlPropertyManager)
public:
    /// Built, with every set filled, on first use; the exit clean-up purges it.
    static ControlPropertyManager* sharePropManger();
    /// Frees the manager, if there is one; the next use builds it anew.
    static void purgePropManger();

    /// Null for a type without a set.
    PropertySet* getPropertySet(GUIType type) const;

    ~ControlPropertyManager() override;

private:
    friend class SharedInstance<ControlPropertyManager>;
    static SharedInstance<ControlPropertyManager>& shared();

    ControlPropertyManager() = default;
    void Init();

    std::map<GUIType, PropertySet*> m_sets;  // owned
};

}  // namespace quellix
