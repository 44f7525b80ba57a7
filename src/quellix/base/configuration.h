#pragma once

#include <string>

#include "foundation/object/object.h"

namespace quellix {

/// What the GL driver can do, read once from its limits and extensions and logged.
class myCCConfiguration : public CCObject {
public:
    static myCCConfiguration* sharedConfiguration();
    static void purgeConfiguration();

    bool init();

    int getMaxTextureSize() const { return m_nMaxTextureSize; }
    int getMaxTextureUnits() const { return m_nMaxTextureUnits; }
    bool supportsPVRTC() const { return m_bSupportsPVRTC; }
    bool supportsNPOT() const { return m_bSupportsNPOT; }
    bool supportsBGRA8888() const { return m_bSupportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return m_bSupportsDiscardFramebuffer; }
    /// Never: vertex-array objects are not shared between contexts on the devices.
    static bool supportsShareableVAO() { return false; }
    /// Whether the extension string holds the name; false without one.
    bool checkForGLExtension(const std::string& name) const;

private:
    int m_nMaxTextureSize = 0;
    bool m_bSupportsPVRTC = false;
    bool m_bSupportsNPOT = false;
    bool m_bSupportsBGRA8888 = false;
    bool m_bSupportsDiscardFramebuffer = false;
    bool m_bSupportsShareableVAO = false;
    int m_nMaxTextureUnits = 0;
    const char* m_pGlExtensions = nullptr;  // owned by GL
};

}  // namespace quellix
