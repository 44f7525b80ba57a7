/*
 * Queries the GL driver for its limits and extension string when the shared instance is set up,
 * and keeps the answers as plain fields. The GL context must be current by then. After a purge the
 * values belong to a discarded instance.
 */
#include "quellix/base/configuration.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "foundation/log/log.h"
#include "foundation/object/shared_instance.h"

namespace quellix {
namespace {

SharedInstance<myCCConfiguration> g_sharedConfiguration([]() -> myCCConfiguration* { return new myCCConfiguration; },
                                                        [](myCCConfiguration& configuration) { configuration.init(); });

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

const char* glText(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    // `glGetString` gives null on an error or without a context, and `%s` must not get a null.
    return text ? text : "";
}

}  // namespace

myCCConfiguration* myCCConfiguration::sharedConfiguration() { return g_sharedConfiguration.get(); }

void myCCConfiguration::purgeConfiguration() { g_sharedConfiguration.purge(); }

bool myCCConfiguration::init() {
    CCLog(kLogInfo, "vandrel: GL_VENDOR:     %s", glText(GL_VENDOR));
    CCLog(kLogInfo, "vandrel: GL_RENDERER:   %s", glText(GL_RENDERER));
    CCLog(kLogInfo, "vandrel: GL_VERSION:    %s", glText(GL_VERSION));

    // Has to come before the extension checks below, which search this string.
    m_pGlExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_nMaxTextureSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &m_nMaxTextureUnits);

    m_bSupportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    // Set without asking the driver.
    m_bSupportsNPOT = true;
    m_bSupportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA888");
    m_bSupportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    // The name has no vendor prefix, so the substring search also finds
    // GL_OES_vertex_array_object.
    m_bSupportsShareableVAO = checkForGLExtension("vertex_array_object");

    CCLog(kLogInfo, "vandrel: GL_MAX_TEXTURE_SIZE: %d", m_nMaxTextureSize);
    CCLog(kLogInfo, "vandrel: GL_MAX_TEXTURE_UNITS: %d", m_nMaxTextureUnits);
    CCLog(kLogInfo, "vandrel: GL supports PVRTC: %s", yesNo(m_bSupportsPVRTC));
    CCLog(kLogInfo, "vandrel: GL supports BGRA8888 textures: %s", yesNo(m_bSupportsBGRA8888));
    CCLog(kLogInfo, "vandrel: GL supports NPOT textures: %s", yesNo(m_bSupportsNPOT));
    CCLog(kLogInfo, "vandrel: GL supports discard_framebuffer: %s", yesNo(m_bSupportsDiscardFramebuffer));
    CCLog(kLogInfo, "vandrel: GL supports shareable VAO: %s", yesNo(m_bSupportsShareableVAO));
    CCLog(kLogInfo, "vandrel: compiled with Profiling Support: %s", "NO");
    return true;
}

bool myCCConfiguration::checkForGLExtension(const std::string& name) const {
    // A plain substring search: a name that is only the beginning of a longer extension name
    // matches as well.
    return m_pGlExtensions && std::strstr(m_pGlExtensions, name.c_str()) != nullptr;
}

}  // namespace quellix
