#pragma once

#include <cstddef>
#include <string>

class TiXmlDocument;

namespace quellix {

class myCCMyParticleSystem;

/// Turns a particle script into a template of the data manager, and writes a system back as a script.
class CCParticleSystemReader {
public:
    virtual ~CCParticleSystemReader() = default;

    /// At most `length` bytes, ending earlier at a NUL. Null when the text is no well-formed XML.
    virtual myCCMyParticleSystem* ParseBuffer(const char* data, const std::string& name, size_t length);
    /// Named after the file's base name. Null when the file cannot be read or parsed.
    virtual myCCMyParticleSystem* ParseFile(const std::string& path);
    /// Replaces the file whole; false when it cannot be written or there is no system.
    virtual bool SaveScript(myCCMyParticleSystem* system, const std::string& path);

    /// The new template, or null without root element, for an empty name or one already taken.
    myCCMyParticleSystem* ParseScript(const TiXmlDocument* document, const std::string& name);
    /// The whole script as text.
    static std::string ScriptText(myCCMyParticleSystem* system);
};

}  // namespace quellix
