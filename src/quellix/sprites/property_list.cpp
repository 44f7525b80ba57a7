/*
 * Turns the XML tree that libxml2 parses into dictionaries, arrays and strings. dictionaryOf and
 * valueOf call each other down the tree, and a null from either passes up unchanged, so one bad
 * element refuses the whole list instead of leaving a partial one. Texts are copied out, so the
 * result outlives the document.
 */
#include "quellix/sprites/property_list.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

#include "quellix/platform/file_utils.h"

namespace quellix {
namespace {

// The type is tested first because text nodes have a name as well.
bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

struct XmlTextFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

std::string textOf(const xmlNode* node) {
    const std::unique_ptr<xmlChar, XmlTextFree> text(xmlNodeGetContent(node));
    return text ? reinterpret_cast<const char*>(text.get()) : "";
}

// Skips the white space and comments between elements, which libxml2 keeps as nodes. May return
// the node it was given, so callers pass `next` to move on.
const xmlNode* nextElement(const xmlNode* node) {
    while (node && node->type != XML_ELEMENT_NODE) node = node->next;
    return node;
}

Ref<CCObject> valueOf(const xmlNode* node, int depth);

Ref<CCDictionary> dictionaryOf(const xmlNode* node, int depth) {
    auto dictionary = makeRef<CCDictionary>();
    // Children come in pairs of a key and its value. Stepping to `value` at the end of the body
    // makes the loop go on from there to the next key; a key with nothing after it fails the list.
    for (const xmlNode* key = nextElement(node->children); key; key = nextElement(key->next)) {
        if (!named(key, "key")) return nullptr;
        const xmlNode* value = nextElement(key->next);
        if (!value) return nullptr;
        Ref<CCObject> object = valueOf(value, depth + 1);
        if (!object) return nullptr;
        dictionary->setObject(object.get(), textOf(key));
        key = value;
    }
    return dictionary;
}

Ref<CCObject> valueOf(const xmlNode* node, int depth) {
    // Deeper nesting than any sheet or animation file needs is refused rather than followed.
    constexpr int kDeepest = 64;
    // The root dictionary has depth 0 and its values depth 1, so depth 64 is still read and 65 is
    // refused. The limit also bounds the recursion on the stack.
    if (depth > kDeepest) return nullptr;
    if (named(node, "dict")) return dictionaryOf(node, depth);
    if (named(node, "array")) {
        auto array = makeRef<CCArray>();
        for (const xmlNode* item = nextElement(node->children); item; item = nextElement(item->next)) {
            Ref<CCObject> object = valueOf(item, depth + 1);
            if (!object) return nullptr;
            array->addObject(object.get());
        }
        return array;
    }
    if (named(node, "true")) return makeRef<CCString>("true");
    if (named(node, "false")) return makeRef<CCString>("false");
    // Scalars keep their text as written: an integer 12 becomes "12", and data is not decoded.
    for (const char* scalar : {"string", "integer", "real", "date", "data"}) {
        if (named(node, scalar)) return makeRef<CCString>(textOf(node));
    }
    return nullptr;
}

}  // namespace

Ref<CCDictionary> readPropertyList(ByteView bytes) {
    if (bytes.empty()) return nullptr;
    // No network, no entities from outside the bytes.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xmlReadMemory(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!document) return nullptr;
    const xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root || !named(root, "plist")) return nullptr;
    const xmlNode* top = nextElement(root->children);
    // Only the first element inside the root counts; an array or a scalar there gives null.
    return top && named(top, "dict") ? dictionaryOf(top, 0) : nullptr;
}

Ref<CCDictionary> readPropertyListFile(const std::string& path) {
    std::optional<Bytes> bytes = CCFileUtils::sharedFileUtils()->getFileData(path);
    return bytes ? readPropertyList(*bytes) : nullptr;
}

}  // namespace quellix
