#pragma once

#include <memory>
#include <string>

#include "extensions/controls/scale9_sprite.h"
#include "quellix/sprites/csprite/res_csprite_loader.h"
#include "quellix/sprites/csprite/ui_res_user.h"

namespace quellix {

/// The nine-slice sprite that layouts make: its image is the first frame of a named animation of a csprite file,
/// which arrives later, and its cap insets come from that frame's rectangle group. GL thread only.
class CCScale9SpriteUI : public CCScale9Sprite, public CCUIResUser {
    QX_POOLED(CCScale9SpriteUI)
public:
    /// The priority of its loads.
    static constexpr uint16_t kLoadPriority = 65505;

    static CCScale9SpriteUI* create() { return createObject<CCScale9SpriteUI>(); }
    static CCScale9SpriteUI* createWithSpriteFrame(myCCSpriteFrame* frame);
    /// Null for a null name.
    static CCScale9SpriteUI* createWithResCSpriteLoader(const char* resName, const char* imageName);

    CCScale9SpriteUI();
    ~CCScale9SpriteUI() override;

    /// Gives up any earlier load; a resource name of at most one character loads nothing. False for a null name.
    bool initWithResCspriteLoader(const char* resName, const char* imageName);
    /// The image has arrived: cuts it and lets the registered callbacks run.
    void OnTextureFinish(myCCSpriteFrame* frame);

    /// Copies the sprite and its other children, and loads the same image again for the copy.
    CCObject* clone(CCObject* target) override;

private:
    std::unique_ptr<CCResAnimatonCspriteLoader> m_loader;
};

}  // namespace quellix
