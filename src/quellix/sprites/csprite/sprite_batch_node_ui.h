#pragma once

#include <memory>
#include <string>

#include "foundation/memory/pooled.h"
#include "quellix/sprites/csprite/res_csprite_loader.h"
#include "quellix/sprites/csprite/ui_res_user.h"
#include "quellix/sprites/sprite_batch_node.h"

namespace quellix {

/// A UI batch node whose texture is the first texture of a csprite file, once it has loaded. GL thread only.
class myCCSpriteBatchNodeUI : public myCCSpriteBatchNode, public CCUIResUser {
    QX_POOLED_AS(myCCSpriteBatchNodeUI, CCSpriteBatchNodeUI)
public:
    static constexpr uint16_t kLoadPriority = 65505;

    static myCCSpriteBatchNodeUI* create();
    /// Null for a null path.
    static myCCSpriteBatchNodeUI* createWithResCSpriteLoader(const char* path, uint32_t capacity);

    myCCSpriteBatchNodeUI();
    ~myCCSpriteBatchNodeUI() override;

    /// False for a null path. Gives up any earlier load; a path of at most one character loads nothing.
    bool initWithResCspriteLoader(const char* path, uint32_t capacity);
    /// The texture has arrived.
    void OnTextureFinish(CCTexture2D* texture);

    /// Copies the node and loads the same texture again for the copy; a new copy also gets copies of the sprites.
    CCObject* clone(CCObject* target) override;

private:
    uint32_t m_capacity = 0;
    std::unique_ptr<CCResAnimatonCspriteLoader> m_loader;
};

}  // namespace quellix
