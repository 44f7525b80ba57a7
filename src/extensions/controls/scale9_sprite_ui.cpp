/*
 * Fills a nine-slice sprite from a csprite resource whose image may come after the sprite is made.
 * initWithResCspriteLoader() stores both names and starts a load. Its callback finds the named
 * animation and hands the first frame to OnTextureFinish(), which cuts the sprite and then runs
 * onUISourceLoaded(). A clone starts a load of its own from the stored names.
 */
#include "extensions/controls/scale9_sprite_ui.h"

#include "foundation/log/log.h"
#include "quellix/sprites/animation.h"
#include "quellix/sprites/csprite/res_csprite.h"
#include "quellix/sprites/sprite_batch_node.h"

namespace quellix {
namespace {

/// Hands the first frame of the animation to the sprite; the sprite's loader gives it back before the sprite goes.
class ResScale9SpriteUILoadCallback final : public myResObj::Listner {
public:
    ResScale9SpriteUILoadCallback(CCScale9SpriteUI* sprite, std::string imageName)
        : m_sprite(sprite), m_imageName(std::move(imageName)) {}

    void OnPreparedCompleted(myResObj* object) override {
        auto* resource = dynamic_cast<myCCResCsprite*>(object);
        // The cast gives null for a resource of another type. That and a failed load leave the
        // sprite as it is, without a log entry.
        if (!resource || !m_sprite || !resource->IsOk()) return;
        myCCAnimation* animation = resource->GetAnimationByName(m_imageName);
        myCCAnimationFrame* first = animation ? animation->getAnimFrameByIndex(0) : nullptr;
        if (!first || !first->getSpriteFrame()) {
            CCLog(kLogError, "!! no Animation found with name: %s", m_imageName.c_str());
            return;
        }
        m_sprite->OnTextureFinish(first->getSpriteFrame());
    }
    void Free() override { delete this; }

private:
    // Not retained: the sprite owns the loader, so a counted reference back could keep the sprite
    // alive through its own load.
    CCScale9SpriteUI* m_sprite;
    std::string m_imageName;
};

}  // namespace

CCScale9SpriteUI::CCScale9SpriteUI() { m_pTypeName = "CCScale9SpriteUI"; }

CCScale9SpriteUI::~CCScale9SpriteUI() = default;

CCScale9SpriteUI* CCScale9SpriteUI::createWithSpriteFrame(myCCSpriteFrame* frame) {
    return createObjectWith<CCScale9SpriteUI>(
        [&](CCScale9SpriteUI& sprite) { return sprite.initWithSpriteFrame(frame); });
}

CCScale9SpriteUI* CCScale9SpriteUI::createWithResCSpriteLoader(const char* resName, const char* imageName) {
    // init() comes first and makes an empty sprite, since starting the load sets up no pieces.
    return createObjectWith<CCScale9SpriteUI>(
        [&](CCScale9SpriteUI& sprite) { return sprite.init() && sprite.initWithResCspriteLoader(resName, imageName); });
}

bool CCScale9SpriteUI::initWithResCspriteLoader(const char* resName, const char* imageName) {
    if (!resName || !imageName) return false;
    // Dropped before the names change, so that the old load does not overlap the new one and is
    // gone even when the new name loads nothing.
    m_loader.reset();
    m_resName = resName;
    m_imageName = imageName;
    // A one-character name is stored and still returns true, so createWithResCSpriteLoader() then
    // gives an empty sprite, not null.
    if (m_resName.size() > 1) {
        m_loader = std::make_unique<CCResAnimatonCspriteLoader>(
            m_resName, m_imageName, new ResScale9SpriteUILoadCallback(this, m_imageName), kLoadPriority);
    }
    return true;
}

void CCScale9SpriteUI::OnTextureFinish(myCCSpriteFrame* frame) {
    // The callbacks may let the sprite go: it stays until the frame ends.
    autoreleased(Ref<CCScale9SpriteUI>(this));
    initWithSpriteFrame(frame, capInsetsOfFrame(frame));
    m_positionsAreDirty = true;
    onUISourceLoaded();
}

CCObject* CCScale9SpriteUI::clone(CCObject* target) {
    // A target of another type casts to null, and the result is null.
    Ref<CCScale9SpriteUI> copy = target ? dynamic_cast<CCScale9SpriteUI*>(target) : create();
    if (!copy) return nullptr;
    CCScale9Sprite::clone(copy);
    copy->initWithResCspriteLoader(m_resName.c_str(), m_imageName.c_str());
    // The loop walks a retained copy of m_children, so a child's clone() may change the list
    // without breaking the iteration.
    if (!target) {
        // The pieces come with the copy's own image; only what else was added here is copied.
        for (const Ref<myCCNode>& child : std::vector<Ref<myCCNode>>(m_children)) {
            if (child.get() == m_scale9Image.get()) continue;
            if (auto* childCopy = dynamic_cast<myCCNode*>(child->clone(nullptr))) copy->addChild(childCopy);
        }
    }
    return copy.get();
}

}  // namespace quellix
