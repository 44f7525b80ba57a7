/*
 * Builds UI sprites that take their picture from a csprite file after they were created. The
 * loader's callback picks frame 0 of the named animation and passes it to OnTextureFinish, which
 * sets the sprite up, runs the callbacks registered through CCUIResUser and then calls the hook.
 * Path and animation name stay on the sprite so that clone can start the same load again.
 */
#include "quellix/sprites/csprite/sprite_ui.h"

#include "foundation/log/log.h"
#include "quellix/sprites/animation.h"
#include "quellix/sprites/csprite/res_csprite.h"

namespace quellix {
namespace {

/// Hands the first frame of the animation to the sprite; the sprite's loader gives it back before the sprite goes.
class SpriteUILoadCallback final : public myResObj::Listner {
public:
    SpriteUILoadCallback(myCCSpriteUI* sprite, std::string animation)
        : m_sprite(sprite), m_animation(std::move(animation)) {}

    void OnPreparedCompleted(myResObj* object) override {
        auto* resource = dynamic_cast<myCCResCsprite*>(object);
        // A failed load ends here without a log line; neither the registered callbacks nor the
        // hook run.
        if (!resource || !m_sprite || !resource->IsOk()) return;
        auto* animation = resource->GetAnimationByName(m_animation);
        myCCAnimationFrame* first = animation ? animation->getAnimFrameByIndex(0) : nullptr;
        if (!first || !first->getSpriteFrame()) {
            CCLog(kLogError, "!! no Animation found with name: %s", m_animation.c_str());
            return;
        }
        m_sprite->OnTextureFinish(first->getSpriteFrame());
    }
    void Free() override { delete this; }

private:
    myCCSpriteUI* m_sprite;
    std::string m_animation;
};

}  // namespace

myCCSpriteUI::myCCSpriteUI() { m_pTypeName = "CCSpriteUI"; }

myCCSpriteUI::~myCCSpriteUI() = default;

myCCSpriteUI* myCCSpriteUI::create() {
    Ref<myCCSpriteUI> sprite = makeRef<myCCSpriteUI>();
    return sprite->init() ? autoreleased(sprite) : nullptr;
}

myCCSpriteUI* myCCSpriteUI::createWithSpriteFrame(myCCSpriteFrame* frame) {
    Ref<myCCSpriteUI> sprite = makeRef<myCCSpriteUI>();
    return sprite->initWithSpriteFrame(frame) ? autoreleased(sprite) : nullptr;
}

myCCSpriteUI* myCCSpriteUI::createWithResCSpriteLoader(const char* path, const char* animation, LoadedHook hook) {
    if (!path || !animation) return nullptr;
    Ref<myCCSpriteUI> sprite = makeRef<myCCSpriteUI>();
    if (!sprite->init()) return nullptr;
    sprite->initWithResCspriteLoader(path, animation);
    if (hook) sprite->m_hook = hook;
    return autoreleased(sprite);
}

bool myCCSpriteUI::initWithResCspriteLoader(const std::string& path, const std::string& animation) {
    // Ends the earlier load first, so its frame cannot arrive later and replace the new picture.
    // This happens even when the new path is too short to load: "a" only drops the old load, "ab"
    // starts one.
    m_loader.reset();
    m_resName = path;
    m_imageName = animation;
    if (path.size() > 1) {
        m_loader = std::make_unique<CCResAnimatonCspriteLoader>(
            path, animation, new SpriteUILoadCallback(this, animation), kLoadPriority);
    }
    return true;
}

void myCCSpriteUI::OnTextureFinish(myCCSpriteFrame* frame) {
    // The callbacks may let the sprite go.
    const Ref<myCCSpriteUI> self(this);
    // The frame must be in place before anyone is told. Registered callbacks run once and are
    // dropped, while the hook stays and runs again after each later load.
    initWithSpriteFrame(frame);
    onUISourceLoaded();
    callback();
}

void myCCSpriteUI::callback() {
    if (m_hook) m_hook(this);
}

CCObject* myCCSpriteUI::clone(CCObject* target) {
    auto* copy = target ? dynamic_cast<myCCSpriteUI*>(target) : create();
    if (!copy) return nullptr;
    myCCSprite::clone(copy);
    // The copy gets its own loader, as a loader's callback is tied to one sprite. A sprite without
    // a path passes an empty one, which starts no load.
    copy->initWithResCspriteLoader(getResName(), getImageName());
    return copy;
}

}  // namespace quellix
