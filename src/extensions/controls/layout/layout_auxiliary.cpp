#include "extensions/controls/layout/layout_auxiliary.h"

#include <libxml/parser.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "extensions/controls/control.h"
#include "extensions/controls/layout/language_manager.h"
#include "extensions/properties/control_property_manager.h"
#include "extensions/properties/property.h"
#include "foundation/object/containers.h"
#include "quellix/label/label_ttf.h"
#include "quellix/script/script_handler.h"
#include "resources/service/res_listener.h"
#include "resources/service/res_service.h"

namespace quellix {
namespace {

constexpr uint16_t kLayoutLoadPriority = 65507;

/// The parser gives "&amp;" as a character reference and decodes every other entity; rich markup in a value
/// needs the entity back.
std::string restoreAmpersands(std::string value) {
    for (size_t at = 0; (at = value.find("&#38;", at)) != std::string::npos; at += 5) value.replace(at, 5, "&amp;");
    return value;
}

bool takesLanguageKey(std::string_view name) {
    return name == "String" || name == "StateDisabledTitle" || name == "StateHighlightedTitle" ||
           name == "StateNormalTitle" || name == "StateSelectedTitle";
}

/// "#key:" + key + "#" gives the key's text (empty when the table lacks it) and drops what follows; any other
/// value stands as written.
std::string resolveLanguageKey(std::string value) {
    constexpr std::string_view kPrefix = "#key:";
    if (value.size() <= kPrefix.size() || value.compare(0, kPrefix.size(), kPrefix) != 0) return value;
    const size_t end = value.find('#', kPrefix.size());
    if (end == std::string::npos) return value;
    const char* text =
        CCLanguageManager::sharedInstance()->getStringByKey(value.substr(kPrefix.size(), end - kPrefix.size()));
    return text ? text : "";
}

/// An element's attributes by their local names, as libxml2's namespace-aware interface gives them.
using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;

/// The value of the attribute; empty when it is missing.
std::string attribute(const Attributes& attributes, std::string_view name) {
    for (const auto& [key, value] : attributes) {
        if (key == name) return std::string(value);
    }
    return {};
}

/// Builds the controls of one file into a holder as the parser meets its elements.
class LayoutReader final {
public:
    explicit LayoutReader(CCControlLayoutAuxiliary* holder) : m_holder(holder) { m_frames.emplace_back(); }

    void startElement(std::string_view element, const Attributes& attributes) {
        if (element == "Property") {
            applyProperty(attributes);
        } else if (element == "Window") {
            openWindow(attributes);
        }
    }

    void endElement(std::string_view element) {
        if (element != "Window") return;
        Frame& frame = m_frames.back();
        if (frame.control) {
            if (frame.type == kGUILabelTTF) {
                if (auto* label = dynamic_cast<CCLabelTTF*>(frame.control.get())) label->updateTexture(true);
            } else if (frame.type == kGUIButton || frame.type == kGUISpriteButton || frame.type == kGUIRichLabel) {
                if (auto* control = dynamic_cast<CCControl*>(frame.control.get())) control->needsLayout();
            }
        }
        // The root frame stays.
        if (frame.parent != kNoParent) m_frames.pop_back();
    }

    myCCNode* root() const { return m_frames.front().control; }

private:
    static constexpr size_t kNoParent = static_cast<size_t>(-1);

    /// One open control level; a level whose window made no control is reused by its first child window.
    struct Frame {
        Ref<myCCNode> control;
        size_t parent = kNoParent;
        GUIType type = kGUINone;
    };

    void applyProperty(const Attributes& attributes) {
        const std::string name = attribute(attributes, "Name");
        std::string value = restoreAmpersands(attribute(attributes, "Value"));
        if (takesLanguageKey(name)) value = resolveLanguageKey(std::move(value));
        const Frame& frame = m_frames.back();
        PropertySet* set = ControlPropertyManager::sharePropManger()->getPropertySet(frame.type);
        if (set && frame.control && set->isPropertyPresent(name)) set->setProperty(frame.control, name, value);
    }

    void openWindow(const Attributes& attributes) {
        const std::string typeName = attribute(attributes, "Type");
        const std::string name = attribute(attributes, "Name");
        CCControlFactoryManager* factories = CCControlFactoryManager::shareCCControlFactoryMgr();
        const GUIType type = factories->getTypeByName(typeName.c_str());
        // A level without a control is reused, and its child then has no parent to join.
        const Ref<myCCNode> parent = m_frames.back().control;
        if (parent) m_frames.push_back(Frame{nullptr, m_frames.size() - 1, kGUINone});
        CCControlFactory* factory = factories->getFactory(type);
        Frame& frame = m_frames.back();
        frame.control = factory ? factory->CreateControl() : nullptr;
        frame.type = type;
        if (!frame.control) return;
        frame.control->setUserObject(CCString::create(name));
        // Stored layouts rely on a second control of a name being built and configured but left out.
        if (m_holder->isControlPresent(name.c_str())) return;
        m_holder->addControl(name, type, frame.control);
        if (parent) parent->addChild(frame.control);
    }

    CCControlLayoutAuxiliary* m_holder;
    std::vector<Frame> m_frames;
};

std::string_view textOf(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

/// Each attribute comes as five pointers: local name, prefix, namespace, and the value's start and end.
void onStartElementNs(void* context, const xmlChar* localName, const xmlChar*, const xmlChar*, int, const xmlChar**,
                      int attributeCount, int, const xmlChar** attributes) {
    auto* reader = static_cast<LayoutReader*>(context);
    if (!reader) return;
    Attributes list;
    list.reserve(static_cast<size_t>(attributeCount));
    for (int i = 0; i < attributeCount; ++i) {
        const xmlChar* const* attribute = attributes + 5 * i;
        list.emplace_back(textOf(attribute[0]), std::string_view(reinterpret_cast<const char*>(attribute[3]),
                                                                 static_cast<size_t>(attribute[4] - attribute[3])));
    }
    reader->startElement(textOf(localName), list);
}

void onEndElementNs(void* context, const xmlChar* localName, const xmlChar*, const xmlChar*) {
    if (auto* reader = static_cast<LayoutReader*>(context)) reader->endElement(textOf(localName));
}

/// Builds the window when its file arrives, and tells the script.
class LayoutFileLoadCallback final : public IResourceLoadListner {
    QX_POOLED(LayoutFileLoadCallback)
public:
    LayoutFileLoadCallback(int handler, CCControlLayoutAuxiliary* holder) : m_holder(holder), m_handler(handler) {}

    void ParserResource(ResLoadInfo&) override {}
    void myOperationCompleted(unsigned long long, ResLoadInfo& info) override {
        if (!info.data || info.result != 0) return;
        if (!CCControlLayoutAuxiliary::LoadControlLayoutforData(info.data, info.length, m_holder)) return;
        m_holder->addCloneData(autoreleased(makeRef<CCControlLayoutAuxiliary::CloneData>(info.data, info.length)));
        m_handler.invoke("LayoutFileLoadCallback:OperationCompleted", static_cast<myCCNode*>(m_holder.get()));
    }
    void Free() override { delete this; }

private:
    Ref<CCControlLayoutAuxiliary> m_holder;
    ScriptHandler m_handler;
};

}  // namespace

CCControlLayoutAuxiliary::CloneData::CloneData(const unsigned char* bytes, int32_t length) {
    if (bytes && length > 0) m_bytes.assign(bytes, bytes + length);
}

CCControlLayoutAuxiliary* CCControlLayoutAuxiliary::LoadControlLayoutforfile(const char* path, int handler) {
    CCControlLayoutAuxiliary* holder = create();
    if (!holder || !path) {
        ScriptHandler unused(handler);
        return holder;
    }
    myResService::sharedResService()->myRequestAsyncLoad(path, new LayoutFileLoadCallback(handler, holder),
                                                         kLayoutLoadPriority, RRT_LOCAL_FIRST, 0, "");
    return holder;
}

bool CCControlLayoutAuxiliary::LoadControlLayoutforData(const unsigned char* bytes, int32_t length,
                                                        CCControlLayoutAuxiliary* holder) {
    if (!bytes || length <= 0 || !holder) return false;
    LayoutReader reader(holder);
    // libxml2's namespace-aware interface with only the two element callbacks: elements and attributes are matched
    // by their local names, whatever prefix a file gives them.
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = onStartElementNs;
    handler.endElementNs = onEndElementNs;
    xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&handler, &reader, nullptr, 0, nullptr);
    if (!parser) return false;
    // One document in one chunk; a fault stops the parse, and what was built before it stays. The library's global
    // state is left alone: the other documents of the process still use it.
    xmlParseChunk(parser, reinterpret_cast<const char*>(bytes), length, 0);
    xmlFreeParserCtxt(parser);
    if (!reader.root()) return false;
    holder->setRootCtrl(reader.root());
    return true;
}

myCCNode* CCControlLayoutAuxiliary::getControl(const char* name) const {
    if (!name) return nullptr;
    const auto found = m_controls.find(name);
    return found == m_controls.end() ? nullptr : found->second.control.get();
}

GUIType CCControlLayoutAuxiliary::getControlType(const char* name) const {
    if (!name) return kGUINone;
    const auto found = m_controls.find(name);
    return found == m_controls.end() ? kGUINone : found->second.type;
}

bool CCControlLayoutAuxiliary::isControlPresent(const char* name) const { return name && m_controls.count(name) != 0; }

void CCControlLayoutAuxiliary::addControl(const std::string& name, GUIType type, myCCNode* control) {
    m_controls.try_emplace(name, Entry{type, control});
}

void CCControlLayoutAuxiliary::removeControl(const std::string& name) { m_controls.erase(name); }

CCControlLayoutAuxiliary* CCControlLayoutAuxiliary::clone() {
    if (!m_cloneData || m_cloneData->bytes().empty()) return nullptr;
    CCControlLayoutAuxiliary* copy = create();
    const std::vector<unsigned char>& bytes = m_cloneData->bytes();
    if (!copy || !LoadControlLayoutforData(bytes.data(), static_cast<int32_t>(bytes.size()), copy)) return nullptr;
    copy->addCloneData(m_cloneData);
    return copy;
}

}  // namespace quellix
