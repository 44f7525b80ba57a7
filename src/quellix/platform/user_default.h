#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct _xmlDoc;

namespace quellix {

template <class T>
class SharedInstance;

/// The client's small settings: values by key in "UserDefault.xml" in the writable directory, one element a key
/// under the root "userDefaultRoot", in the order the keys were first set.
///
/// Sets change the document in memory; `flush` and the purge at exit write it. GL thread only.
class myCCUserDefault {
public:
    /// Creates the file when it is missing; null when it can be neither read nor created.
    static myCCUserDefault* sharedUserDefault();
    /// Flushes, and forgets the document and its path: the next `sharedUserDefault` finds the file again under the
    /// writable path of that time, and reads it.
    static void purgeSharedUserDefault();
    /// Empty until the first `sharedUserDefault` and after a purge.
    static const std::string& getXMLFilePath();

    // A null key, or a key that was never set, gives the default.
    bool getBoolForKey(const char* key, bool defaultValue = false);
    int32_t getIntegerForKey(const char* key, int32_t defaultValue = 0);
    float getFloatForKey(const char* key, float defaultValue = 0);
    double getDoubleForKey(const char* key, double defaultValue = 0);
    std::string getStringForKey(const char* key, const std::string& defaultValue = "");

    // A null key is ignored.
    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int32_t value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);

    /// Writes the whole document, re-creating a deleted file. Whatever fails, the file is the whole old or new one.
    void flush();

private:
    struct DocumentDeleter {
        void operator()(_xmlDoc* document) const;
    };

    friend class SharedInstance<myCCUserDefault>;

    myCCUserDefault();
    ~myCCUserDefault() = default;

    std::optional<std::string> valueForKey(const char* key) const;

    std::unique_ptr<_xmlDoc, DocumentDeleter> m_document;
    // Keys that are no XML name and values that XML cannot hold: they answer in this run but stay out of the file.
    std::map<std::string, std::string, std::less<>> m_unsaved;
};

}  // namespace quellix
