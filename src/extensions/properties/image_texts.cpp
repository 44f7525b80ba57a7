/*
 * Translates between the text of an image property, "resource:image", and its two names, and makes
 * or reloads nine-slice sprites from such names.
 */
#include "extensions/controls/scale9_sprite.h"
#include "extensions/controls/scale9_sprite_ui.h"
#include "extensions/properties/nine_slice_images.h"
#include "extensions/properties/property_kinds.h"
#include "foundation/text/strings.h"
#include "quellix/sprites/csprite/ui_res_user.h"

namespace quellix {

std::optional<std::pair<std::string, std::string>> parseImageText(std::string_view text) {
    std::vector<std::string> pieces;
    // Empty pieces are dropped before counting, so "ui::ok" and ":ui:ok" both yield "ui" and "ok".
    for (std::string& piece : myStrUtil::split(text, ":")) {
        if (!piece.empty()) pieces.push_back(std::move(piece));
    }
    // Exactly two names must remain: "ui:" leaves one and "a:b:c" three, and both give nullopt.
    if (pieces.size() != 2) return std::nullopt;
    return std::pair{std::move(pieces[0]), std::move(pieces[1])};
}

std::string imageTextOf(myCCNode* node) {
    // A plain sprite, such as a new control's own background, has no names to give.
    auto* user = dynamic_cast<CCUIResUser*>(node);
    // The cast also yields null for a null node, so that case returns empty text too.
    return user ? user->getResName() + ":" + user->getImageName() : std::string();
}

CCScale9Sprite* createNineSliceImage(const std::string& resource, const std::string& image) {
    return CCScale9SpriteUI::createWithResCSpriteLoader(resource.c_str(), image.c_str());
}

bool loadNineSliceImage(CCScale9Sprite* sprite, const std::string& resource, const std::string& image) {
    // A null sprite or one of another class makes the cast null, and the && then returns false
    // before anything is loaded.
    auto* loading = dynamic_cast<CCScale9SpriteUI*>(sprite);
    return loading && loading->initWithResCspriteLoader(resource.c_str(), image.c_str());
}

}  // namespace quellix
