/*
 * Keeps a table of texts by key, filled from the words elements of XML files. An asynchronous load
 * goes through the resource service: the request carries a callback, which hands the bytes to
 * _finishedLoading, and that parses them before telling the delegate and the script. The
 * synchronous load reads and parses before it returns and notifies nobody. Each load empties the
 * table when it is requested, not when its data arrives, so lookups find nothing in between except
 * texts set by hand.
 */
#include "extensions/controls/layout/language_manager.h"

#include <cstdlib>
#include <sstream>
#include <string_view>
#include <utility>

#include "extensions/controls/layout/xml_serializer.h"
#include "foundation/compression/zip_utils.h"
#include "foundation/log/log.h"
#include "foundation/object/shared_instance.h"
#include "quellix/platform/file_utils.h"
#include "quellix/platform/sax_parser.h"
#include "resources/service/res_service.h"

namespace quellix {
namespace {

SharedInstance<CCLanguageManager> s_instance;
// Numbers the managers from 1. An address would not do as identity, since a new manager can be
// placed where a freed one was.
uint64_t s_serials = 0;

/// Hands the file to the instance that asked for it, unless that one has been freed.
class LanguageManagerCallback final : public IResourceLoadListner {
public:
    explicit LanguageManagerCallback(uint64_t serial) : m_serial(serial) {}

    void ParserResource(ResLoadInfo&) override {}
    void myOperationCompleted(unsigned long long, ResLoadInfo& info) override {
        CCLanguageManager* manager = s_instance.existing();
        // An answer can outlive its manager: if manager 1 asks, is freed and manager 2 is built,
        // the file for 1 is dropped here instead of landing in the table of 2.
        if (!manager || manager->serial() != m_serial) return;
        manager->_finishedLoading(info.result == 0, info.data, info.data ? info.length : 0);
    }
    // Made with new in requestFile, so it deletes itself; nothing may use the listener after this
    // call.
    void Free() override { delete this; }

private:
    uint64_t m_serial;
};

/// The texts of one file by key; a key repeated in the file joins its texts.
class WordsReader final : public CCSAXDelegator {
public:
    void startElement(void*, const char* name, const char** attributes) override {
        if (std::string_view(name) != "words") return;
        m_key = CCSAXParser::attribute(attributes, "key");
        // The parser decodes every entity but "&amp;", which it gives as a character reference: keys keep it as
        // written.
        for (size_t at; (at = m_key.find("&#38;")) != std::string::npos;) m_key.replace(at, 5, "&amp;");
        m_inWords = true;
    }
    // Any end tag stops the collecting, so a words element is expected to hold plain text with no
    // elements inside.
    void endElement(void*, const char*) override { m_inWords = false; }
    void textHandler(void*, const char* text, int length) override {
        // A SAX parser may deliver one text in several pieces, hence the append. The entry is
        // created only here, so an element without text adds no key.
        if (m_inWords) words[m_key].append(text, static_cast<size_t>(length));
    }

    std::map<std::string, std::string> words;

private:
    std::string m_key;
    bool m_inWords = false;
};

}  // namespace

CCLanguageManager* CCLanguageManager::sharedInstance() { return s_instance.get(); }

void CCLanguageManager::Free() { s_instance.purge(); }

CCLanguageManager::CCLanguageManager() : m_serial(++s_serials) {}

CCLanguageManager::~CCLanguageManager() = default;

// The new script handler takes the place of the previous one. The table is emptied even when the
// path turns out to be null.
bool CCLanguageManager::loadLanguageFile(const char* path, int handler) {
    m_table.clear();
    m_nScriptCallback.reset(handler);
    return requestFile(path);
}

bool CCLanguageManager::loadLanguageFile(const char* path, LanguageManagerDelegate* delegate) {
    checkThat(!m_delegate && !m_nScriptCallback, "m_delegate == NULL && m_nScriptCallback == 0",
              "CANNOT load language file twice!");
    m_table.clear();
    if (!m_delegate) m_delegate = delegate;
    return requestFile(path);
}

bool CCLanguageManager::requestFile(const char* path) {
    // Without a path no request is made, so neither the delegate nor the script is called; the
    // false result is the only sign.
    if (!path) return false;
    // The callback gets the serial and not a pointer, which allows the manager to be freed while
    // the load is under way.
    myResService::sharedResService()->myRequestAsyncLoad(path, new LanguageManagerCallback(m_serial), 65505,
                                                         RRT_LOCAL_FIRST, 0, "");
    return true;
}

bool CCLanguageManager::SyncLoadLanguageFile(const char* path) {
    // Emptied before the file is read: after a false result the old texts are gone too. A true
    // result means only that the file was read, not that it held any texts.
    m_table.clear();
    if (!path) return false;
    const std::optional<Bytes> stored = CCFileUtils::sharedFileUtils()->getFileData(path);
    if (!stored) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(stored->data());
    const auto size = static_cast<unsigned>(stored->size());
    unsigned char* plain = nullptr;
    unsigned plainLength = 0;
    // Inflation is tried first, and a failure is taken to mean the file is plain XML, which is
    // then parsed as stored. The last argument is a guess at the unpacked size: 1000 stored bytes
    // suggest 30000.
    if (ZipUtils::ccInflateMemoryWithHint(data, size, &plain, &plainLength, size * 30) == 0) {
        parse(reinterpret_cast<const char*>(plain), plainLength);
    } else {
        parse(reinterpret_cast<const char*>(data), size);
    }
    // The buffer comes from C allocation, so free and not delete; if none was set the pointer is
    // still null, which free accepts.
    std::free(plain);
    return true;
}

// The pointer leads into the table: copy the text if it must survive an update of this key or the
// next load. Null means an unknown key, while a key with empty text gives an empty string.
const char* CCLanguageManager::getStringByKey(const std::string& key) const {
    const auto found = m_table.find(key);
    return found == m_table.end() ? nullptr : found->second.c_str();
}

bool CCLanguageManager::updateStringForKey(const std::string& key, const std::string& text) {
    // Adds or replaces in memory only; to keep the change, the caller has to store what
    // getFileContentString returns.
    m_table[key] = text;
    return true;
}

std::string CCLanguageManager::getFileContentString() const {
    std::ostringstream out;
    XMLSerializer xml(out, 4);
    xml.openTag("root");
    for (const auto& [key, text] : m_table) {
        xml.openTag("words");
        xml.attribute("key", key);
        xml.text(text);
        xml.closeTag();
    }
    xml.closeTag();
    // Taken before the writer's last line end.
    return out.str();
}

bool CCLanguageManager::loadLanguageFileForScript(const char* path, int handler) {
    return sharedInstance()->loadLanguageFile(path, handler);
}

void CCLanguageManager::_finishedLoading(bool succeeded, const unsigned char* bytes, int length) {
    // Parsing depends on the bytes, not on the success flag, and comes first so that the delegate
    // and the script can already look up the new texts when they are called.
    if (bytes && length > 0) parse(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    if (m_delegate) m_delegate->languageFileLoaded(succeeded);
    m_nScriptCallback.invoke("LanguageManager::_finishedLoading", succeeded);
}

void CCLanguageManager::parse(const char* bytes, size_t length) {
    // The reader collects into its own map, which is merged afterwards. A key given x and then y
    // within one file ends as xy, while the same key in two files ends as y. Two files do meet in
    // one table when the second is requested before the first has arrived. Whatever was collected
    // is merged, whether or not the parse reached the end.
    WordsReader reader;
    CCSAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(&reader);
    parser.parse(bytes, length);
    // A key of this file replaces what an earlier file gave it.
    for (auto& [key, text] : reader.words) m_table[key] = std::move(text);
}

}  // namespace quellix
