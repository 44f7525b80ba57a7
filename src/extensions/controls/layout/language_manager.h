#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/memory/pooled.h"
#include "quellix/script/script_handler.h"

namespace quellix {

template <class T>
class SharedInstance;

/// Told when an asynchronous load of the language file has ended.
class LanguageManagerDelegate {
public:
    virtual void languageFileLoaded(bool succeeded) = 0;

protected:
    ~LanguageManagerDelegate() = default;
};

/// The one table of localised texts, key to text, read from a language file:
///
///     <root>
///         <words key="title">The text</words>
///     </root>
///
/// Within one file the texts of a repeated key are joined; a later load replaces the texts of the keys it holds.
/// Keys keep "&amp;" as written, texts have their entities decoded. GL thread only.
class CCLanguageManager {
    QX_POOLED(CCLanguageManager)
public:
    /// Created on first use.
    static CCLanguageManager* sharedInstance();
    /// Destroys the instance; a load still on its way is dropped.
    static void Free();

    /// Clears the table and requests the file; the handler is called with whether it loaded. False for a null path.
    bool loadLanguageFile(const char* path, int handler);
    /// The scripts' form, on the shared instance.
    static bool loadLanguageFileForScript(const char* path, int handler);
    static bool isLoadedForScript() { return sharedInstance()->isLoaded(); }
    /// The same with a native delegate; a second delegate is refused, logged, and the first kept.
    bool loadLanguageFile(const char* path, LanguageManagerDelegate* delegate);
    /// Clears the table and reads the file now, inflating it when it is compressed. True once it was read.
    bool SyncLoadLanguageFile(const char* path);
    /// Whether an asynchronous load has been asked for with a delegate or handler.
    bool isLoaded() const { return m_delegate || m_nScriptCallback; }
    /// Null when the key is absent.
    const char* getStringByKey(const std::string& key) const;
    bool updateStringForKey(const std::string& key, const std::string& text);
    /// The table written as a language file.
    std::string getFileContentString() const;

    /// The resource service's delivery.
    void _finishedLoading(bool succeeded, const unsigned char* bytes, int length);
    /// Identifies this instance to its deliveries.
    uint64_t serial() const { return m_serial; }

private:
    friend class SharedInstance<CCLanguageManager>;

    CCLanguageManager();
    ~CCLanguageManager();

    bool requestFile(const char* path);
    /// Parses one file into the table.
    void parse(const char* bytes, size_t length);

    std::map<std::string, std::string> m_table;
    LanguageManagerDelegate* m_delegate = nullptr;
    ScriptHandler m_nScriptCallback;
    uint64_t m_serial;
};

}  // namespace quellix
