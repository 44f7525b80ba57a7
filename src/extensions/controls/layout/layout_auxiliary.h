#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "extensions/controls/layout/control_factory.h"
#include "foundation/object/ref.h"
#include "quellix/scene/node.h"

namespace quellix {

/// One window built from a layout file: its root control, every control by its `Name`, and the file's bytes, from
/// which `clone` builds independent copies. It is never put in the scene itself. GL thread only.
///
///     <Window Type="CCButton" Name="ok">
///         <Property Name="StateNormalTitle" Value="#key:title_ok#"/>
///         <Window Type="CCLabelTTF" Name="hint"> ... </Window>
///     </Window>
class CCControlLayoutAuxiliary : public myCCNode {
    QX_POOLED(CCControlLayoutAuxiliary)
public:
    /// The bytes of a parsed file, shared between a window and its clones.
    class CloneData : public CCObject {
        QX_POOLED(CloneData)
    public:
        /// Copies the bytes; nothing for a null pointer or a length of 0 or less.
        CloneData(const unsigned char* bytes, int32_t length);
        const std::vector<unsigned char>& bytes() const { return m_bytes; }

    private:
        std::vector<unsigned char> m_bytes;
    };

    static CCControlLayoutAuxiliary* create() { return createObject<CCControlLayoutAuxiliary>(); }
    CCControlLayoutAuxiliary() { m_pTypeName = "CCControlLayoutAuxiliary"; }

    /// An empty holder at once; the file is requested and built when it arrives, and then the handler is called
    /// with the holder. A load that fails, or a file without a root control, calls nothing.
    static CCControlLayoutAuxiliary* LoadControlLayoutforfile(const char* path, int handler);
    /// Builds the file's controls into the holder. True when there is a root control, which it then holds.
    static bool LoadControlLayoutforData(const unsigned char* bytes, int32_t length, CCControlLayoutAuxiliary* holder);

    virtual myCCNode* getRootCtrl() { return m_rootControl; }
    virtual void setRootCtrl(myCCNode* node) { m_rootControl = node; }

    /// Null when none.
    myCCNode* getControl(const char* name) const;
    /// 0 when none.
    GUIType getControlType(const char* name) const;
    bool isControlPresent(const char* name) const;
    /// A name already registered keeps its control.
    void addControl(const std::string& name, GUIType type, myCCNode* control);
    void removeControl(const std::string& name);
    void removeAllControl() { m_controls.clear(); }

    void addCloneData(CloneData* data) { m_cloneData = data; }
    /// A new, independent copy of the window; null before the file has been built.
    CCControlLayoutAuxiliary* clone();

private:
    struct Entry {
        GUIType type;
        Ref<myCCNode> control;
    };

    std::map<std::string, Entry> m_controls;
    Ref<CloneData> m_cloneData;
    Ref<myCCNode> m_rootControl;
};

}  // namespace quellix
