#include "quellix/platform/user_default.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "foundation/io/whole_file.h"
#include "foundation/log/log.h"
#include "foundation/object/shared_instance.h"
#include "foundation/text/conversion.h"
#include "foundation/text/format.h"
#include "foundation/text/number_text.h"
#include "quellix/platform/file_utils.h"

namespace quellix {
namespace {

constexpr const char* kFileName = "UserDefault.xml";
constexpr const char* kRootName = "userDefaultRoot";

std::string g_filePath;  // fixed once computed, for the life of the process
SharedInstance<myCCUserDefault> g_sharedUserDefault;

const xmlChar* xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

xmlDocPtr newDocument() {
    xmlDocPtr document = xmlNewDoc(xml("1.0"));
    xmlDocSetRootElement(document, xmlNewNode(nullptr, xml(kRootName)));
    return document;
}

bool save(xmlDocPtr document) {
    xmlChar* text = nullptr;
    int length = 0;
    xmlDocDumpMemory(document, &text, &length);
    const bool saved = text && replaceFile(g_filePath, asBytes(text, static_cast<size_t>(length)));
    xmlFree(text);
    if (!saved) CCLog(kLogError, "myCCUserDefault: cannot save %s", g_filePath.c_str());
    return saved;
}

/// Creates the file, holding only the empty root, when it cannot be read.
bool ensureFile() {
    if (access(g_filePath.c_str(), R_OK) == 0) return true;
    xmlDocPtr document = newDocument();
    const bool saved = save(document);
    xmlFreeDoc(document);
    return saved;
}

/// XML 1.0 holds tab, line feed, carriage return and every character from the blank on, in valid UTF-8.
bool xmlCanHold(const std::string& text) {
    if (!xmlCheckUTF8(xml(text.c_str())) || std::strlen(text.c_str()) != text.size()) return false;
    for (const unsigned char c : text) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

xmlNodePtr findElement(xmlDocPtr document, const char* key) {
    xmlNodePtr root = document ? xmlDocGetRootElement(document) : nullptr;
    for (xmlNodePtr node = root ? root->children : nullptr; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), key) == 0) {
            return node;
        }
    }
    return nullptr;
}

}  // namespace

void myCCUserDefault::DocumentDeleter::operator()(_xmlDoc* document) const { xmlFreeDoc(document); }

myCCUserDefault* myCCUserDefault::sharedUserDefault() {
    if (g_filePath.empty()) g_filePath = CCFileUtils::sharedFileUtils()->getWritablePath() + kFileName;
    if (!ensureFile()) return nullptr;
    return g_sharedUserDefault.get();
}

void myCCUserDefault::purgeSharedUserDefault() {
    g_sharedUserDefault.purge([](myCCUserDefault& store) { store.flush(); });
}

const std::string& myCCUserDefault::getXMLFilePath() { return g_filePath; }

myCCUserDefault::myCCUserDefault() {
    // The parser's own messages would go to standard error; one line in the log says enough.
    m_document.reset(xmlReadFile(g_filePath.c_str(), "utf-8",
                                 XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!m_document || !xmlDocGetRootElement(m_document.get())) {
        // Starting afresh keeps every later setting; keeping the broken file would lose them all, on every run.
        CCLog(kLogError, "myCCUserDefault: %s cannot be read, starting with no settings", g_filePath.c_str());
        m_document.reset(newDocument());
    }
}

std::optional<std::string> myCCUserDefault::valueForKey(const char* key) const {
    if (!key) return std::nullopt;
    if (const auto unsaved = m_unsaved.find(std::string_view(key)); unsaved != m_unsaved.end()) return unsaved->second;
    xmlNodePtr element = findElement(m_document.get(), key);
    if (!element || !element->children) return std::nullopt;
    xmlChar* content = xmlNodeGetContent(element);
    std::string value = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return value;
}

bool myCCUserDefault::getBoolForKey(const char* key, bool defaultValue) {
    const auto value = valueForKey(key);
    return value ? *value == "true" : defaultValue;
}

int32_t myCCUserDefault::getIntegerForKey(const char* key, int32_t defaultValue) {
    const auto value = valueForKey(key);
    return value ? myStrConv::parseInt(*value) : defaultValue;
}

// A stored text that is no number in the type's range reads 0, as one that is no number at all.
float myCCUserDefault::getFloatForKey(const char* key, float defaultValue) {
    const auto value = valueForKey(key);
    return value ? leadingNumber<float>(*value).value_or(0) : defaultValue;
}

double myCCUserDefault::getDoubleForKey(const char* key, double defaultValue) {
    const auto value = valueForKey(key);
    return value ? leadingNumber<double>(*value).value_or(0) : defaultValue;
}

std::string myCCUserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    return valueForKey(key).value_or(defaultValue);
}

void myCCUserDefault::setBoolForKey(const char* key, bool value) { setStringForKey(key, value ? "true" : "false"); }

void myCCUserDefault::setIntegerForKey(const char* key, int32_t value) {
    setStringForKey(key, formatText("%d", value));
}

void myCCUserDefault::setFloatForKey(const char* key, float value) { setDoubleForKey(key, value); }

void myCCUserDefault::setDoubleForKey(const char* key, double value) { setStringForKey(key, formatText("%f", value)); }

void myCCUserDefault::setStringForKey(const char* key, const std::string& value) {
    if (!key) return;
    if (xmlValidateName(xml(key), /*space=*/0) != 0 || !xmlCanHold(value)) {
        CCLog(kLogWarning, "myCCUserDefault: %s is kept for this run only: the file cannot hold it", key);
        m_unsaved.insert_or_assign(key, value);
        return;
    }
    if (const auto unsaved = m_unsaved.find(std::string_view(key)); unsaved != m_unsaved.end())
        m_unsaved.erase(unsaved);
    xmlNodePtr root = xmlDocGetRootElement(m_document.get());
    if (xmlNodePtr element = findElement(m_document.get(), key)) {
        // The value is text as it stands: "&" starts no entity.
        xmlNodeSetContent(element, nullptr);
        xmlNodeAddContent(element, xml(value.c_str()));
    } else if (root) {
        xmlNewTextChild(root, nullptr, xml(key), xml(value.c_str()));
    }
}

void myCCUserDefault::flush() {
    // The path was fixed when this store was made; asking for the shared store here would make one during a purge.
    if (m_document && ensureFile()) save(m_document.get());
}

}  // namespace quellix
