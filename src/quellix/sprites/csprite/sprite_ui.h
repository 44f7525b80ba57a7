#pragma once

#include <memory>
#include <string>

#include "quellix/sprites/csprite/res_csprite_loader.h"
#include "quellix/sprites/csprite/ui_res_user.h"
#include "quellix/sprites/sprite.h"

namespace quellix {

/// A UI sprite showing the first frame of a named animation of a csprite file, once it has loaded. GL thread only.
class myCCSpriteUI : public myCCSprite, public CCUIResUser {
public:
    /// Called when the image has arrived and the registered callbacks have run.
    using LoadedHook = void (*)(myCCSpriteUI* sprite);
    /// The priority of its loads.
    static constexpr uint16_t kLoadPriority = 65505;

    static myCCSpriteUI* create();
    static myCCSpriteUI* createWithSpriteFrame(myCCSpriteFrame* frame);
    /// Null for a null path or name.
    static myCCSpriteUI* createWithResCSpriteLoader(const char* path, const char* animation, LoadedHook hook = nullptr);

    myCCSpriteUI();
    ~myCCSpriteUI() override;

    /// Gives up any earlier load; a path of at most one character loads nothing. Always true.
    bool initWithResCspriteLoader(const std::string& path, const std::string& animation);
    /// The image has arrived.
    void OnTextureFinish(myCCSpriteFrame* frame);
    void callback();

    /// Copies the sprite and loads the same image again for the copy.
    CCObject* clone(CCObject* target) override;

private:
    std::unique_ptr<CCResAnimatonCspriteLoader> m_loader;
    LoadedHook m_hook = nullptr;
};

}  // namespace quellix
