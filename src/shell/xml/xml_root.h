#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/object/object.h"

class TiXmlDocument;
class TiXmlNode;

namespace quellix {

class XmlRoot;

/// A script's handle of one node of a parsed document. Detached once its root dies, after which every query
/// answers null or adds nothing.
class XmlNode : public CCObject {
public:
    XmlNode(TiXmlNode* node, int handleId, XmlRoot* root) : m_node(node), m_handleId(handleId), m_root(root) {}
    ~XmlNode() override;

    /// The text of the first child that is text, wherever it stands among the children.
    const char* GetText() const;
    const char* GetAttribute(const char* name) const;
    /// Replaces entries of the same name.
    void GetAllAttribute(std::map<std::string, std::string>& attributes) const;
    /// The first child of any kind whose value is `tag`.
    XmlNode* GetSingleNode(const char* tag) const;
    /// Appends a handle for every child element named `tag`, in document order.
    void GetNodes(const char* tag, std::vector<XmlNode*>& nodes) const;
    void GetChildTagList(std::vector<std::string>& tags) const;

    int GetHandleId() const { return m_handleId; }
    void DeleteMe() {
        m_node = nullptr;
        m_root = nullptr;
    }

private:
    const char* attribute(const char* name) const;

    TiXmlNode* m_node;  // inside the root's document
    int m_handleId;
    XmlRoot* m_root;  // not retained
};

/// A parsed XML document, from a file or a text, that hands out node handles to the scripts. It only reads.
class XmlRoot : public CCObject {
public:
    XmlRoot();
    XmlRoot(const char* source, bool isText);
    ~XmlRoot() override;
    static XmlRoot* create(const char* source, bool isText);

    /// Each parse starts a new document; the handles into the previous one are detached.
    bool ParseXmlFile(const char* path);
    bool ParseXmlStr(const char* text);
    bool IsParseSuccess() const { return m_parsed; }
    /// Of the document's declaration: "" without one, null when the parse failed.
    const char* GetVersion() const { return m_parsed ? m_version.c_str() : nullptr; }
    const char* GetEncoding() const { return m_parsed ? m_encoding.c_str() : nullptr; }
    /// A new handle for the document's first element, or null.
    XmlNode* GetRootNode();

    int GenerateHandleId() { return m_nextHandleId++; }
    /// A new autoreleased handle with a new id.
    XmlNode* CreateNode(TiXmlNode* node);
    void RemoveNode(int id) { m_handles.erase(id); }
    /// Detaches every live handle.
    void DeleteMe();

private:
    bool finishParse(bool loaded);

    int m_nextHandleId = 0;
    std::map<int, XmlNode*> m_handles;  // not retained
    std::unique_ptr<TiXmlDocument> m_document;
    bool m_parsed = false;
    std::string m_version;
    std::string m_encoding;
};

/// The scripts' entry points for reading XML.
class myBaseSysUtil {
public:
    static XmlRoot* ReadXmlFile(const char* path) { return XmlRoot::create(path, false); }
    static XmlRoot* ReadXmlStr(const char* text) { return XmlRoot::create(text, true); }
};

}  // namespace quellix
