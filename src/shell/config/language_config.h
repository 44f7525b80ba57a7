#pragma once

#include <map>
#include <string>

namespace quellix {

template <class T>
class SharedInstance;

/// The built-in texts of the update screens, by key.
class LanguageConfig {
public:
    static LanguageConfig* shareLanguageConfig();

    /// "" when the key is absent.
    const std::string& GetString(const std::string& key) const;

private:
    friend class SharedInstance<LanguageConfig>;

    LanguageConfig();

    std::map<std::string, std::string> m_messages;
};

}  // namespace quellix
