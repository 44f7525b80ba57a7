/*
 * Connects the script attributes of a renderer with its material settings and copies those
 * settings between renderers. Calls by attribute name go through one shared table, whose functions
 * read and write the renderer's fields. The path depends on whether the renderer is a template: a
 * template stores only the texture name, a live renderer also builds the full path.
 */
#include "effects/particles/particle_renderer.h"

#include <tinyxml.h>

#include "effects/particles/particle_data_manager.h"
#include "effects/particles/particle_technique.h"
#include "effects/particles/particle_values.h"

namespace quellix {

using H = myCCParticleHelper;

struct RendererAttributes {
    using R = myCCParticleRenderer;
    using Table = ScriptAttributeTable<R>;

    static const Table& table() {
        static const Table rows{
            {"texture_name",
             [](R& r, const std::string& text) {
                 // A template keeps the name only: its copies load the texture.
                 if (r.IsTemplate()) {
                     r.m_textureName = text;
                 } else {
                     // The virtual call lets a derived renderer add its own work to the change of
                     // texture.
                     r.SetMaterialTexture(text);
                 }
             },
             [](R& r) { return r.m_textureName; },
             [](R& r, TiXmlElement& element) {
                 if (!r.m_textureName.empty()) AddScriptElement(element, "texture_name", r.m_textureName);
             },
             {},
             {}},
            {"mat_type",
             [](R& r, const std::string& text) { r.SetMaterialType(static_cast<MaterialType>(H::ParseInt(text))); },
             [](R& r) { return H::ToString(static_cast<int>(r.m_materialType)); },
             [](R& r, TiXmlElement& element) {
                 // The default is left out, so a saved script holds only what differs from it.
                 if (r.m_materialType != R::DEFAULT_MAT_TYPE)
                     AddScriptElement(element, "mat_type", H::ToString(static_cast<int>(r.m_materialType)));
             },
             {},
             {}},
            // Written as the script value that maps back to the stored one.
            {"add_power_ratio",
             [](R& r, const std::string& text) { r.SetAddPowerRatio(H::ParseFloat(text)); },
             [](R& r) { return H::ToString(r.m_addPowerRatio); },
             [](R& r, TiXmlElement& element) {
                 // Dividing by kFullPower undoes the setter's mapping: a stored 50000 is written
                 // as 0.5, which reads back as 0.5 x 10 x 10000 = 50000.
                 if (r.m_addPowerRatio != 0)
                     AddScriptElement(element, "add_power_ratio", H::ToString(r.m_addPowerRatio / R::kFullPower));
             },
             {},
             {}},
            {"full_tex_name", {}, [](R& r) { return r.m_fullTextureName; }, {}, {}, {}},
        };
        return rows;
    }
};

// The null test comes first, so a renderer without a technique is never asked for one.
bool myCCParticleRenderer::IsTemplate() const { return !m_technique || m_technique->IsTemplate(); }

void myCCParticleRenderer::SetAddPowerRatio(float scriptValue) {
    // For example 0.37 gives v = 3.7 and stores about 37000, while 2 gives v = 20 and is capped at
    // 100000.
    const float v = scriptValue * 10;
    // Not rounded: a remainder below a whole tenth stays in the depth, as stored effects showed it.
    m_addPowerRatio = v < 0 ? 0 : v > 10 ? kFullPower : v * 10000;
}

void myCCParticleRenderer::SetMaterialTexture(const std::string& name) {
    m_textureName = name;
    m_fullTextureName = myCCParticleDataManager::SharedParticleDataMgr()->GetTextureRootPath() + name;
}

void myCCParticleRenderer::CopyAttributesTo(myCCParticleRenderer* target) const {
    if (!target || target == this) return;
    target->SetMaterialTexture(m_textureName);
    target->SetMaterialType(m_materialType);
    // Copied directly because it is already mapped; the setter would take a stored 50000 for a
    // script value and cap it at 100000.
    target->m_addPowerRatio = m_addPowerRatio;
}

void myCCParticleRenderer::Draw(std::list<myCCParticle*>&) {}

void myCCParticleRenderer::SaveScript(TiXmlElement* element) {
    if (element) RendererAttributes::table().Save(*this, *element);
}

bool myCCParticleRenderer::SetAttribute(const std::string& name, const std::string& text) {
    return RendererAttributes::table().Set(*this, name, text);
}

bool myCCParticleRenderer::GetAttribute(const std::string& name, char* buffer, size_t size) {
    return RendererAttributes::table().Get(*this, name, buffer, size);
}

}  // namespace quellix
