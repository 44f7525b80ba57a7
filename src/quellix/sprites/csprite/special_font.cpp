/*
 * Collects image names, loads one csprite file and turns the names into a row of sprites under a
 * parent node. `RegisterTo` starts the load, `OnLoadComplete` computes the positions and creates
 * the sprites, and `OnRequestEnded` drops what was held for the load, whether or not it succeeded.
 * Names, spacing and alignment count only if they are set before the load completes, because the
 * row is laid out at that point.
 */
#include "quellix/sprites/csprite/special_font.h"

#include "foundation/math/saturate.h"
#include "quellix/actions/action.h"
#include "quellix/sprites/animation.h"
#include "quellix/sprites/csprite/res_csprite.h"
#include "quellix/sprites/csprite/res_csprite_manager.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {
namespace {

/// The font's file request: told once it has loaded, and freed once the request has ended in any way.
class SpriteFrameLoadCallback final : public myResObj::Listner {
public:
    explicit SpriteFrameLoadCallback(myCCSpriteSpecialFont* font) : m_font(font) {}

    void OnPreparedCompleted(myResObj* object) override {
        auto* resource = dynamic_cast<myCCResCsprite*>(object);
        // A failed load is not reported to the font here; it only sees the request end through
        // `Free`.
        if (resource && m_font && resource->IsOk()) m_font->OnLoadComplete(resource);
    }
    void Free() override {
        // This may destroy the font, so `m_font` must not be used afterwards.
        m_font->OnRequestEnded();
        delete this;
    }

private:
    // Not a counted reference: the font retains itself in `RegisterTo` before this listener is
    // made, and gives that up only when `Free` calls it back.
    myCCSpriteSpecialFont* m_font;
};

}  // namespace

myCCSpriteSpecialFont* myCCSpriteSpecialFont::create() {
    Ref<myCCSpriteSpecialFont> font = makeRef<myCCSpriteSpecialFont>();
    return font->init() ? autoreleased(font) : nullptr;
}

myCCSpriteSpecialFont::myCCSpriteSpecialFont() { m_pTypeName = "CCSpriteSpecialFont"; }

myCCSpriteSpecialFont::~myCCSpriteSpecialFont() = default;

void myCCSpriteSpecialFont::AddContent(const char* name) {
    if (name) m_names.emplace_back(name);
}

void myCCSpriteSpecialFont::AddContent(const char* characters, const char* prefix) {
    // The prefix is kept even if the next check refuses the characters. With "12" and "num_" the
    // names added are "num_1" and "num_2".
    if (prefix) m_prefix = prefix;
    if (m_frozen || !characters || !prefix || m_prefix.size() >= kPrefixLimit) return;
    for (const char* c = characters; *c; ++c) m_names.push_back(m_prefix + *c);
}

void myCCSpriteSpecialFont::SetVerticalAlign(int alignment) {
    if (alignment >= kSpecialAlignTop && alignment <= kSpecialAlignBottom) m_align = alignment;
}

void myCCSpriteSpecialFont::RegisterTo(myCCNode* parent, const char* path, const CCPoint& position,
                                       myCCAction* action) {
    if (m_registered) return;
    m_registered = true;
    m_parent = parent;
    m_path = path ? path : "";
    m_position = position;
    m_action = action;
    // Held until the request ends; given back in `OnRequestEnded`.
    retain();
    // Must be set before the call below, since a refused request runs `OnRequestEnded` inside it
    // and clears the flag; storing the resource after that would hold it with no request end to
    // let it go.
    m_requestOpen = true;
    myResObj* resource = nullptr;
    m_requestId = static_cast<int32_t>(myCCResCspriteManager::mysharedCCResCspriteManger()->myAsyncLoad(
        m_path, new SpriteFrameLoadCallback(this), &resource, kLoadPriority, -1, false));
    // An answer cannot come during the request, but a refused one has ended already.
    if (m_requestOpen) m_resource = resource;
}

void myCCSpriteSpecialFont::OnRequestEnded() {
    m_requestOpen = false;
    m_resource = nullptr;
    m_action = nullptr;
    m_parent = nullptr;
    // Balances the `retain` in `RegisterTo` and comes last, because the font may be destroyed by
    // it.
    release();
}

void myCCSpriteSpecialFont::removeFromParent() {
    // The load is not cancelled; the flag keeps a font removed early from placing itself into the
    // parent when the file arrives.
    OnTimeOut();
    myCCNode::removeFromParentAndCleanup(true);
}

bool myCCSpriteSpecialFont::GetImageRect(myCCResCsprite* resource, const char* name, CCRect& rect) {
    if (!resource || !name) return false;
    auto* animation = resource->GetAnimationByName(name);
    myCCAnimationFrame* first = animation ? animation->getAnimFrameByIndex(0) : nullptr;
    myCCSpriteFrame* frame = first ? first->getSpriteFrame() : nullptr;
    if (!frame) return false;
    rect = frame->getRect();
    return true;
}

void myCCSpriteSpecialFont::layOut(myCCResCsprite* resource) {
    // Each image is added at the right while the earlier ones move left by half of the added
    // width. Two images of 20 by 30 with spacing 10: the first lands at x -5, then moves to -20 as
    // the second lands at 25.
    for (const std::string& name : m_names) {
        CCRect rect;
        // The first name without an image ends the row; the names after it are not tried.
        if (!GetImageRect(resource, name.c_str(), rect)) break;
        const float w = rect.size.width;
        const float h = rect.size.height;
        const auto s = static_cast<float>(m_spacing);
        const auto width = static_cast<float>(m_contentWidth);
        const auto height = static_cast<float>(m_contentHeight);
        const float newHeight = h > height ? h : height;
        const float rise = (newHeight - height) / 2;
        const float newWidth = width + w + s;
        for (_FontPosition& position : m_positions) {
            // Keeps the edges level when a taller image joins: after one 30 high, one 50 high
            // gives a rise of 10, so with top alignment the earlier centre moves to 10 and both
            // tops are at 25.
            if (m_align == kSpecialAlignTop) position.y += rise;
            if (m_align == kSpecialAlignBottom) position.y -= rise;
            position.x -= (newWidth - width) / 2;
        }
        _FontPosition placed;
        // Half the height, not the width: stored layouts place the row by it.
        placed.x = width + w / 2 - newHeight / 2;
        placed.y = m_align == kSpecialAlignTop      ? (newHeight - h) / 2
                   : m_align == kSpecialAlignBottom ? (h - newHeight) / 2
                                                    : 0;
        placed.rect = rect;
        m_positions.push_back(placed);
        // The width includes the spacing after the last image, so the two images above give 60.
        m_contentWidth = saturate<int32_t>(newWidth);
        m_contentHeight = saturate<int32_t>(newHeight);
    }
}

void myCCSpriteSpecialFont::OnLoadComplete(myCCResCsprite* resource) {
    // Keeps the font alive to the end of this method, whatever references the calls below drop.
    const Ref<myCCSpriteSpecialFont> self(this);
    if (m_timedOut) {
        myCCNode::removeFromParentAndCleanup(true);
        m_ready = false;
        return;
    }
    m_ready = true;
    layOut(resource);
    // A batch node draws its children from one texture, so the images in the row have to lie on
    // the resource's first one.
    initWithTexture(resource->GetFirstTexture2D(), static_cast<uint32_t>(m_positions.size()));
    setPosition(m_position);
    if (m_parent) m_parent->addChild(this);
    if (m_parent && m_ready) {
        for (const _FontPosition& position : m_positions) {
            myCCSprite* sprite = myCCSprite::createWithTexture(getTexture(), position.rect);
            // A sprite that cannot be made leaves a gap; the others keep their computed places.
            if (!sprite) continue;
            sprite->setPosition(CCPoint(position.x, position.y));
            addChild(sprite);
        }
    }
    if (m_action) runAction(m_action);
}

}  // namespace quellix
