#include "extensions/controls/scale9_sprite_ui.h"

#include "foundation/log/log.h"
#include "quellix/sprites/animation.h"
#include "quellix/sprites/csprite/res_csprite.h"

namespace quellix {
namespace {

/// Hands the first frame of the animation to the sprite; the sprite's loader gives it back before the sprite goes.
class ResScale9SpriteUILoadCallback final : public myResObj::Listner {
public:
    ResScale9SpriteUILoadCallback(CCScale9SpriteUI* sprite, std::string image)
        : m_sprite(sprite), m_image(std::move(image)) {}

    void OnPreparedCompleted(myResObj* object) override {
        auto* resource = dynamic_cast<myCCResCsprite*>(object);
        if (!resource || !m_sprite || !resource->IsOk()) return;
        myCCAnimation* animation = resource->GetAnimationByName(m_image);
        myCCAnimationFrame* first = animation ? animation->getAnimFrameByIndex(0) : nullptr;
        if (!first || !first->getSpriteFrame()) {
            CCLog(kLogError, "!! no Animation found with name: %s", m_image.c_str());
            return;
        }
        m_sprite->OnTextureFinish(first->getSpriteFrame());
    }
    void Free() override { delete this; }

private:
    CCScale9SpriteUI* m_sprite;  // owns the loader that owns this
    std::string m_image;
};

}  // namespace

CCScale9SpriteUI::CCScale9SpriteUI() { m_pTypeName = "CCScale9SpriteUI"; }

CCScale9SpriteUI::~CCScale9SpriteUI() = default;

CCScale9SpriteUI* CCScale9SpriteUI::createWithResCSpriteLoader(const char* resource, const char* image) {
    if (!resource || !image) return nullptr;
    Ref<CCScale9SpriteUI> sprite = makeRef<CCScale9SpriteUI>();
    if (!sprite->init() || !sprite->initWithResCspriteLoader(resource, image)) return nullptr;
    return autoreleased(sprite);
}

bool CCScale9SpriteUI::initWithResCspriteLoader(const std::string& resource, const std::string& image) {
    m_loader.reset();
    m_resName = resource;
    m_imageName = image;
    if (resource.size() > 1) {
        m_loader = std::make_unique<CCResAnimatonCspriteLoader>(
            resource, image, new ResScale9SpriteUILoadCallback(this, image), kLoadPriority);
    }
    return true;
}

void CCScale9SpriteUI::OnTextureFinish(myCCSpriteFrame* frame) {
    // The callbacks may let the sprite go.
    const Ref<CCScale9SpriteUI> self(this);
    const CCSize preferred = m_preferredSize;
    initWithSpriteFrame(frame, capInsetsOfFrame(frame));
    if (preferred.width > 0 || preferred.height > 0) setPreferredSize(preferred);
    m_positionsAreDirty = true;
    onUISourceLoaded();
}

}  // namespace quellix
