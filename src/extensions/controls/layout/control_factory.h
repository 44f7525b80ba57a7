#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/memory/pooled.h"
#include "foundation/object/object.h"

namespace quellix {

template <class T>
class SharedInstance;

class myCCNode;

/// The control type of a layout file's `Window`, and of the property sets. 0 is no type.
enum GUIType : int32_t {
    kGUINone = 0,
    kGUIControl = 1,
    kGUISprite = 2,
    kGUILabelTTF = 3,
    kGUIScale9Sprite = 4,
    kGUIButton = 5,
    kGUISpriteButton = 6,
    kGUICheckButton = 7,
    kGUIRadioButton = 8,
    kGUIEditbox = 9,
    kGUISwitch = 10,
    kGUISlider = 11,
    kGUIScrollView = 12,
    kGUIRichLabel = 13,
};

/// Makes the controls of one type with their default settings.
class CCControlFactory {
public:
    explicit CCControlFactory(std::string typeName) : m_typeName(std::move(typeName)) {}
    CCControlFactory(const CCControlFactory&) = delete;
    CCControlFactory& operator=(const CCControlFactory&) = delete;
    virtual ~CCControlFactory() = default;

    /// A new autoreleased control; null when its construction fails.
    virtual myCCNode* CreateControl() = 0;
    /// Removes the node from its parent, with clean-up; nothing for a node without one.
    virtual void DestroyControl(myCCNode* node);

    const std::string& getTypeName() const { return m_typeName; }

private:
    std::string m_typeName;
};

/// The factory of every control type, by type. GL thread only.
class CCControlFactoryManager : public CCObject {
    QX_POOLED(CCControlFactoryManager)
public:
    /// Built with every factory on first use; the exit clean-up purges it.
    static CCControlFactoryManager* shareCCControlFactoryMgr();
    /// Frees the manager, if there is one; the next use builds it anew.
    static void purgeCCControlFactoryMgr();

    /// Registers every factory.
    void LoadAllFacotry();
    /// Takes the factory unless the type has one already (the caller then keeps it).
    void AddFactory(GUIType type, CCControlFactory* factory);
    void RemoveFactory(GUIType type);
    /// Null when none.
    CCControlFactory* getFactory(GUIType type) const;
    /// The lowest type whose name is exactly this; 0 when none.
    GUIType getTypeByName(const char* name) const;
    /// Ascending.
    std::vector<GUIType> getRegisterTypeArray() const;

    ~CCControlFactoryManager() override;

private:
    friend class SharedInstance<CCControlFactoryManager>;

    CCControlFactoryManager() = default;

    std::map<GUIType, CCControlFactory*> m_factories;  // owned
};

}  // namespace quellix
