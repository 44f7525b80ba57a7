#pragma once

#include <memory>
#include <string>

#include "extensions/controls/scale9_sprite.h"
#include "quellix/sprites/csprite/res_csprite_loader.h"
#include "quellix/sprites/csprite/ui_res_user.h"

namespace quellix {

/// A nine-slice sprite whose image comes later, from the first frame of a named animation of a csprite
/// resource; it stays empty until then. GL thread only.
class CCScale9SpriteUI : public CCScale9Sprite, public CCUIResUser {
    QX_POOLED(CCScale9SpriteUI)
public:
    /// The priority of its loads.
    static constexpr uint16_t kLoadPriority = 65505;

    static CCScale9SpriteUI* create() { return createObject<CCScale9SpriteUI>(); }
    /// Null for a null name.
    static CCScale9SpriteUI* createWithResCSpriteLoader(const char* resource, const char* image);

    CCScale9SpriteUI();
    ~CCScale9SpriteUI() override;

    /// Gives up any earlier load; a resource name of at most one character loads nothing.
    bool initWithResCspriteLoader(const std::string& resource, const std::string& image);
    /// The image has arrived: cut it with the insets its frame carries, then run the waiting callbacks.
    void OnTextureFinish(myCCSpriteFrame* frame);

private:
    std::unique_ptr<CCResAnimatonCspriteLoader> m_loader;
};

}  // namespace quellix
