/*
 * Reads XML particle scripts into templates of the data manager and writes a system back as XML. A
 * file passes through ParseFile to ParseBuffer and on to ParseScript, which alone creates the
 * template, so a name already taken is refused on all three ways in. Saving runs the other way:
 * ScriptText builds the document in memory, and SaveScript hands the finished text to the file.
 */
#include "effects/particles/particle_system_reader.h"

#include <tinyxml.h>

#include <cstring>

#include "effects/particles/particle_data_manager.h"
#include "effects/particles/particle_system.h"
#include "effects/particles/particle_technique.h"
#include "effects/particles/particle_values.h"
#include "foundation/data/xml_document.h"
#include "foundation/io/whole_file.h"
#include "foundation/log/log.h"
#include "foundation/text/strings.h"

namespace quellix {

myCCMyParticleSystem* CCParticleSystemReader::ParseBuffer(const char* data, const std::string& name, size_t length) {
    if (!data) return nullptr;
    TiXmlDocument document;
    if (!parseXmlText(document, std::string_view(data, strnlen(data, length)))) {
        CCLog(kLogError, "particle script %s is not well-formed: %s", name.c_str(), document.ErrorDesc());
        return nullptr;
    }
    // The document dies on return, so the template has to copy whatever it keeps of it.
    return ParseScript(&document, name);
}

myCCMyParticleSystem* CCParticleSystemReader::ParseFile(const std::string& path) {
    const std::optional<Bytes> bytes = readFile(path);
    if (!bytes) {
        CCLog(kLogError, "particle script %s cannot be read", path.c_str());
        return nullptr;
    }
    std::string base, extension, directory;
    myStrUtil::splitFullFilename(path, base, extension, directory);
    const std::string_view text = asText(*bytes);
    // The text only views the bytes read above, which must therefore live until the parse is done.
    return ParseBuffer(text.data(), base, text.size());
}

myCCMyParticleSystem* CCParticleSystemReader::ParseScript(const TiXmlDocument* document, const std::string& name) {
    const TiXmlElement* root = document ? document->RootElement() : nullptr;
    if (!root) return nullptr;
    myCCParticleDataManager* manager = myCCParticleDataManager::SharedParticleDataMgr();
    // Asked before anything is created: a second script of the same name leaves the first template
    // untouched.
    if (manager->IsParticleTemplateExist(name)) return nullptr;
    myCCMyParticleSystem* system = manager->CreateTemplate(name);
    if (!system) return nullptr;
    system->SetTemplate(true);

    // Cycling is an attribute of the root, unlike the other settings, which are child elements
    // with text. Without the attribute the system keeps its default.
    if (const char* cycling = root->Attribute("is_cycle")) system->SetAttribute("is_cycle", cycling);
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        // The match is exact, case included; any other element counts as a setting, and one
        // without text is skipped.
        if (std::strcmp(child->Value(), "Technique") == 0) {
            system->CreateTechnique()->ParseScript(child);
        } else if (const char* text = child->GetText()) {
            system->SetAttribute(child->Value(), text);
        }
    }
    return system;
}

std::string CCParticleSystemReader::ScriptText(myCCMyParticleSystem* system) {
    if (!system) return {};
    TiXmlDocument document;
    auto* root = new TiXmlElement("ParticleSystem");
    // The document owns the root from here on, and the root owns each Technique linked below, so
    // nothing is deleted by hand.
    document.LinkEndChild(root);
    root->SetAttribute("is_cycle", myCCParticleHelper::ToString(system->IsCycle()).c_str());
    system->SaveScript(root);
    for (size_t i = 0; i < system->GetNumTechniques(); ++i) {
        auto* technique = new TiXmlElement("Technique");
        root->LinkEndChild(technique);
        system->GetTechnique(i)->SaveScript(technique);
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

bool CCParticleSystemReader::SaveScript(myCCMyParticleSystem* system, const std::string& path) {
    if (!system) return false;
    if (replaceFile(path, asBytes(ScriptText(system)))) return true;
    CCLog(kLogError, "particle script %s cannot be written", path.c_str());
    return false;
}

}  // namespace quellix
