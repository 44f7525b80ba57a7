/*
 * Builds UI batch nodes that exist before their texture does. A load is started by
 * initWithResCspriteLoader, whose callback checks the result and passes the first texture to
 * OnTextureFinish; that fills the node and runs the registered user callbacks. The path and
 * capacity are stored on the node because both the late texture and clone need them. A load that
 * fails or holds no texture never reaches OnTextureFinish, so the callbacks keep waiting.
 */
#include "quellix/sprites/csprite/sprite_batch_node_ui.h"

#include "foundation/log/log.h"
#include "quellix/sprites/csprite/res_csprite.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {
namespace {

/// Hands the resource's first texture to the node; the node's loader gives it back before the node goes.
class ResSpriteBatchNodeUILoadCallback final : public myResObj::Listner {
public:
    ResSpriteBatchNodeUILoadCallback(myCCSpriteBatchNodeUI* node, std::string path)
        : m_node(node), m_path(std::move(path)) {}

    void OnPreparedCompleted(myResObj* object) override {
        auto* resource = dynamic_cast<myCCResCsprite*>(object);
        if (!resource || !m_node || !resource->IsOk()) return;
        auto* texture = resource->GetFirstTexture2D();
        if (!texture) {
            CCLog(kLogError, "!! no Texture2D found with res name: %s", m_path.c_str());
            return;
        }
        m_node->OnTextureFinish(texture);
    }
    void Free() override { delete this; }

private:
    myCCSpriteBatchNodeUI* m_node;
    std::string m_path;
};

}  // namespace

myCCSpriteBatchNodeUI::myCCSpriteBatchNodeUI() { m_pTypeName = "CCSpriteBatchNodeUI"; }

// The callback holds a bare pointer to this node. m_loader is declared last and so is destroyed
// first, while the base classes are still whole.
myCCSpriteBatchNodeUI::~myCCSpriteBatchNodeUI() = default;

myCCSpriteBatchNodeUI* myCCSpriteBatchNodeUI::create() {
    Ref<myCCSpriteBatchNodeUI> node = makeRef<myCCSpriteBatchNodeUI>();
    return node->init() ? autoreleased(node) : nullptr;
}

myCCSpriteBatchNodeUI* myCCSpriteBatchNodeUI::createWithResCSpriteLoader(const char* path, uint32_t capacity) {
    Ref<myCCSpriteBatchNodeUI> node = makeRef<myCCSpriteBatchNodeUI>();
    return node->initWithResCspriteLoader(path, capacity) ? autoreleased(node) : nullptr;
}

bool myCCSpriteBatchNodeUI::initWithResCspriteLoader(const char* path, uint32_t capacity) {
    if (!path) return false;
    // The old loader goes before the name changes, so at most one load is held at a time.
    m_loader.reset();
    m_resName = path;
    m_capacity = capacity;
    if (m_resName.size() > 1) {
        m_loader = std::make_unique<CCResAnimatonCspriteLoader>(
            m_resName, "*", new ResSpriteBatchNodeUILoadCallback(this, m_resName), kLoadPriority);
    }
    return true;
}

void myCCSpriteBatchNodeUI::OnTextureFinish(CCTexture2D* texture) {
    // The callbacks may let the node go.
    const Ref<myCCSpriteBatchNodeUI> self(this);
    // The stored capacity counts only for the first texture; a later load swaps the texture on the
    // node already set up.
    if (getTexture()) {
        setTexture(texture);
    } else {
        initWithTexture(texture, m_capacity);
    }
    onUISourceLoaded();
}

CCObject* myCCSpriteBatchNodeUI::clone(CCObject* target) {
    auto* copy = target ? dynamic_cast<myCCSpriteBatchNodeUI*>(target) : create();
    if (!copy) return nullptr;
    myCCNode::clone(copy);
    copy->setBlendFunc(getBlendFunc());
    // The copy has no atlas yet: the capacity is the one this node was asked for.
    copy->initWithResCspriteLoader(m_resName.c_str(), m_capacity);
    if (target) return copy;
    // Walks a copy of the list, which holds each child while it is cloned. Children whose clone is
    // not a sprite are left out.
    for (const Ref<myCCNode>& child : std::vector<Ref<myCCNode>>(m_children)) {
        if (auto* sprite = dynamic_cast<myCCSprite*>(child->clone(nullptr))) copy->addChild(sprite);
    }
    return copy;
}

}  // namespace quellix
