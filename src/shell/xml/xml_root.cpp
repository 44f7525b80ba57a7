/*
 * Lets scripts read a TinyXML tree through handles that point into it without owning it.
 * CreateNode enters each handle in the root's map, and a handle takes itself out when it dies.
 * Before the tree is replaced or freed, the root clears the pointers of the handles still listed,
 * so handle and root can die in either order.
 */
#include "shell/xml/xml_root.h"

#include <tinyxml.h>

#include "foundation/data/xml_document.h"

namespace quellix {

XmlNode::~XmlNode() {
    // A detached handle has no root any more and leaves the map alone.
    if (m_root) m_root->RemoveNode(m_handleId);
    DeleteMe();
}

// The text belongs to the document, so the pointer lasts no longer than the current parse.
const char* XmlNode::GetText() const {
    if (!m_node) return nullptr;
    for (const TiXmlNode* child = m_node->FirstChild(); child; child = child->NextSibling()) {
        if (const TiXmlText* text = child->ToText()) return text->Value();
    }
    return nullptr;
}

const char* XmlNode::attribute(const char* name) const {
    const TiXmlElement* element = m_node && name ? m_node->ToElement() : nullptr;
    return element ? element->Attribute(name) : nullptr;
}

const char* XmlNode::GetAttribute(const char* name) const { return attribute(name); }

void XmlNode::GetAllAttribute(std::map<std::string, std::string>& attributes) const {
    const TiXmlElement* element = m_node ? m_node->ToElement() : nullptr;
    if (!element) return;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        attributes[a->Name()] = a->Value();
    }
}

XmlNode* XmlNode::GetSingleNode(const char* tag) const {
    if (!m_node || !m_root || !tag) return nullptr;
    TiXmlNode* child = m_node->FirstChild(tag);
    return child ? m_root->CreateNode(child) : nullptr;
}

void XmlNode::GetNodes(const char* tag, std::vector<XmlNode*>& nodes) const {
    if (!m_node || !m_root || !tag) return;
    for (TiXmlElement* child = m_node->FirstChildElement(tag); child; child = child->NextSiblingElement(tag)) {
        nodes.push_back(m_root->CreateNode(child));
    }
}

void XmlNode::GetChildTagList(std::vector<std::string>& tags) const {
    if (!m_node) return;
    for (const TiXmlElement* child = m_node->FirstChildElement(); child; child = child->NextSiblingElement()) {
        // Repeated tags are kept: children a, b, a give a, b, a.
        tags.emplace_back(child->Value());
    }
}

XmlRoot::XmlRoot() = default;

XmlRoot::XmlRoot(const char* source, bool isText) {
    if (isText) {
        ParseXmlStr(source);
    } else {
        ParseXmlFile(source);
    }
}

XmlRoot::~XmlRoot() { DeleteMe(); }

XmlRoot* XmlRoot::create(const char* source, bool isText) {
    return static_cast<XmlRoot*>((new XmlRoot(source, isText))->autorelease());
}

bool XmlRoot::ParseXmlFile(const char* path) {
    // Handles must be detached first, as the next assignment frees the tree they point into.
    DeleteMe();
    m_document = std::make_unique<TiXmlDocument>();
    return finishParse(path && loadXmlFile(*m_document, path));
}

bool XmlRoot::ParseXmlStr(const char* text) {
    DeleteMe();
    m_document = std::make_unique<TiXmlDocument>();
    return finishParse(text && parseXmlText(*m_document, text));
}

bool XmlRoot::finishParse(bool loaded) {
    m_parsed = loaded && !m_document->Error();
    m_version.clear();
    m_encoding.clear();
    if (m_parsed) {
        // A declaration counts only as the document's very first node; otherwise version and
        // encoding stay empty.
        const TiXmlNode* first = m_document->FirstChild();
        if (const TiXmlDeclaration* declaration = first ? first->ToDeclaration() : nullptr) {
            m_version = declaration->Version();
            m_encoding = declaration->Encoding();
        }
    }
    return m_parsed;
}

XmlNode* XmlRoot::GetRootNode() {
    // m_parsed also guards the pointer, which is null until the first parse.
    TiXmlElement* element = m_parsed ? m_document->RootElement() : nullptr;
    return element ? CreateNode(element) : nullptr;
}

XmlNode* XmlRoot::CreateNode(TiXmlNode* node) {
    // Ids go on across parses: after handles 0 and 1, the next document's first handle is 2, so an
    // id never names two handles.
    auto* handle = new XmlNode(node, GenerateHandleId(), this);
    m_handles[handle->GetHandleId()] = handle;
    return static_cast<XmlNode*>(handle->autorelease());
}

void XmlRoot::DeleteMe() {
    // Detaching a handle does not erase its entry, so the walk stays valid until the map is
    // cleared.
    for (auto& [id, handle] : m_handles) handle->DeleteMe();
    m_handles.clear();
}

}  // namespace quellix
