/*
 * Draws areas of animated water on a cell grid, with shores that follow which neighbouring cells
 * hold water. The manager keeps the effects by scene and name, and each effect keeps its cells by
 * column and row. A cell is four blended quadrants, each an animated water sprite under a mask
 * sprite. Adding or deleting a cell changes shore flags in it and its eight neighbours, and each
 * changed cell then looks up new mask rectangles in the manager's table. Paths, mask size and
 * scene height must be set before effects and cells are created, since they are read at that
 * moment.
 */
#include "world/water_effect.h"

#include <algorithm>
#include <cmath>

#include "foundation/math/saturate.h"
#include "foundation/object/shared_instance.h"
#include "quellix/base/director.h"
#include "quellix/scene/game_scene.h"
#include "quellix/scene/render_group.h"
#include "quellix/sprites/actions/res_sprite_animate.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/sprites_blender.h"

namespace quellix {
namespace {

// `bit` is the flag a cell carries when the neighbour at this offset is missing; `opposite` is the
// flag that neighbour carries for this cell.
struct Neighbour {
    int dx, dy;
    uint32_t bit;
    uint32_t opposite;
};
constexpr Neighbour kNeighbours[] = {
    {-1, 0, UnitElement::kLeft, UnitElement::kRight},
    {0, -1, UnitElement::kUp, UnitElement::kDown},
    {-1, -1, UnitElement::kUpLeft, UnitElement::kDownRight},
    {1, -1, UnitElement::kUpRight, UnitElement::kDownLeft},
    {-1, 1, UnitElement::kDownLeft, UnitElement::kUpRight},
    {1, 1, UnitElement::kDownRight, UnitElement::kUpLeft},
    {0, 1, UnitElement::kDown, UnitElement::kUp},
    {1, 0, UnitElement::kRight, UnitElement::kLeft},
};
/// Quadrants in order, with their sub-cell offsets: top left, top right, bottom right, bottom left.
constexpr int kQuadrantOffsets[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
/// What a missing key shows.
constexpr RealRect kNoMask{0.75f, 0.75f, 1, 1};

// Values outside 0 to 1 are held at the ends: 2 gives 255 and -1 gives 0. Without the clamp the
// narrowing to 8 bits would wrap.
uint8_t opacityOf(float alpha) { return static_cast<uint8_t>(std::clamp(saturate<int>(alpha * 255), 0, 255)); }

}  // namespace

UnitElement::~UnitElement() {
    // The blender's clean-up stops its sprites' animations too.
    for (const Ref<myCCSpritesBlender>& quadrant : quadrants) {
        // Slots are empty when a quadrant was never made or `DelElement` has already taken it.
        if (quadrant) quadrant->removeFromParentAndCleanup(true);
    }
}

// One water area.

myCCWaterEffect::myCCWaterEffect(CCGameScene* scene, int quadrantWidth, int quadrantHeight, float alpha,
                                 std::string resource)
    : m_quadrantWidth(std::max(quadrantWidth, kMinQuadrant)),
      m_quadrantHeight(std::max(quadrantHeight, kMinQuadrant)),
      m_resource(std::move(resource)),
      m_alpha(alpha),
      m_id(myCCWaterEffectManager::SharedWaterEffectMgr()->NextEffectId()),
      m_scene(scene) {}

// A negative ratio becomes 0. The value is also kept for cells added later, which read it in
// `CreateElement`. Only the water animations follow it; the masks keep their own speed.
void myCCWaterEffect::SetWaterSpeedRadio(float ratio) {
    m_speedRatio = std::max(ratio, 0.0f);
    for (auto& [coord, element] : m_elements) {
        for (const Ref<myCCResSpriteAnimate>& animation : element->animations) {
            if (animation) animation->setSpeedUpRatio(m_speedRatio);
        }
    }
}

void myCCWaterEffect::ResetAlpha(float alpha) {
    // A change too small to matter skips the walk over all cells.
    if (std::fabs(alpha - m_alpha) < 0.000001f) return;
    m_alpha = alpha;
    for (auto& [coord, element] : m_elements) {
        for (const Ref<myCCSprite>& water : element->waters) {
            if (water) water->setOpacity(opacityOf(m_alpha));
        }
    }
}

// The effect still owns the cell, so the pointer ends with the cell's deletion.
const UnitElement* myCCWaterEffect::GetElement(int column, int row) const {
    const auto found = m_elements.find({column, row});
    return found == m_elements.end() ? nullptr : found->second.get();
}

// Builds the cell's nodes but not its shores: the flags and the final mask rectangles come from
// `AddElement`, once the neighbours are known.
std::unique_ptr<UnitElement> myCCWaterEffect::CreateElement(int column, int row) {
    auto element = std::make_unique<UnitElement>();
    element->column = column;
    element->row = row;
    myCCWaterEffectManager* manager = myCCWaterEffectManager::SharedWaterEffectMgr();
    myCCRenderGroup* group = m_scene ? m_scene->ensureRenderGroup(kWaterGroup) : nullptr;
    // Without a scene or group the cell has no nodes, yet it is still recorded, so that its
    // neighbours' shores and `IsExistElement` treat it as water.
    if (!group) return element;
    const int w = m_quadrantWidth, h = m_quadrantHeight;
    // Read once for each cell, so a later `UpdateSenceInfo` doesn't move cells that already exist.
    const int64_t sceneHeight = manager->GetSceneHeight();
    for (int q = 0; q < 4; ++q) {
        myCCSprite* water = myCCSprite::create();
        myCCResSpriteAnimate* waterAnimation = myCCResSpriteAnimate::create(m_resource.c_str(), "*", false);
        waterAnimation->setSpeedUpRatio(m_speedRatio);
        // The animation's first step starts it from 0 again: each cell starts when it comes into view.
        waterAnimation->setElapsed(static_cast<float>(myCCDirector::sharedDirector()->getEngTime()));
        water->setOpacity(opacityOf(m_alpha));
        water->setTextureRect(CCRect(0, 0, static_cast<float>(w), static_cast<float>(h)));
        water->runAction(waterAnimation);

        myCCSprite* mask = myCCSprite::create();
        myCCResSpriteAnimate* maskAnimation = myCCResSpriteAnimate::create(manager->GetMaskRes().c_str(), "*", false);
        mask->runAction(maskAnimation);
        // The mask's own coordinates: its animation's frames leave them alone.
        mask->setMaskTextureUV(kNoMask.left, kNoMask.top, kNoMask.right, kNoMask.bottom);

        myCCSpritesBlender* quadrant = myCCSpritesBlender::create(water, mask);
        // All four slots of this quadrant then stay empty, which is why every loop over them tests
        // for null.
        if (!quadrant) continue;
        // The quadrant's centre, with y turned over because rows count downwards. For 32 x 32
        // quadrants and a scene 600 high, the top right quadrant of column 2, row 1 lies at x = 32
        // * 5 + 16 = 176 and y = 600 - (32 * 2 + 16) = 520. The 64-bit products keep large cell
        // numbers from overflowing.
        quadrant->setPosition(
            static_cast<float>(int64_t{w} * (2 * int64_t{column} + kQuadrantOffsets[q][0]) + w / 2),
            static_cast<float>(sceneHeight - (int64_t{h} * (2 * int64_t{row} + kQuadrantOffsets[q][1]) + h / 2)));
        group->addChild(quadrant, 0);
        // The four arrays share the quadrant's index, so one number finds its animation, water,
        // mask and node.
        element->animations[q] = waterAnimation;
        element->waters[q] = water;
        element->masks[q] = mask;
        element->quadrants[q] = quadrant;
    }
    return element;
}

// Keeps the rule that a cell carries a side's flag exactly when no cell lies on that side. An
// existing cell is left alone and gives false.
bool myCCWaterEffect::AddElement(int column, int row) {
    if (IsExistElement(column, row)) return false;
    // Map entries stay in place when others are added or removed, so the reference holds
    // throughout the loop.
    UnitElement& added = *m_elements.emplace(MapCoord{column, row}, CreateElement(column, row)).first->second;
    for (const Neighbour& side : kNeighbours) {
        const auto neighbour = m_elements.find({column + side.dx, row + side.dy});
        if (neighbour != m_elements.end()) {
            // The neighbour has carried this flag since the cell was empty, so the toggle clears
            // it. If (3, 5) stands alone and (4, 5) is added, (3, 5) loses its right flag. The
            // toggle would set the flag if the rule had been broken before.
            neighbour->second->flags ^= side.opposite;
            UpdateElement(*neighbour->second);
        } else {
            added.flags |= side.bit;
        }
    }
    // Comes after the loop, because the masks depend on all eight sides.
    UpdateElement(added);
    return true;
}

bool myCCWaterEffect::DelElement(int column, int row) {
    const auto found = m_elements.find({column, row});
    if (found == m_elements.end()) return false;
    // The cell leaves the map before its nodes are removed, so code that runs during the removal
    // no longer finds it. This pointer keeps it alive until the function returns.
    const std::unique_ptr<UnitElement> element = std::move(found->second);
    m_elements.erase(found);
    DelElement(element.get());
    for (const Neighbour& side : kNeighbours) {
        const auto neighbour = m_elements.find({column + side.dx, row + side.dy});
        if (neighbour == m_elements.end()) continue;
        // The place is empty again, so each neighbour regains its shore on this side, the reverse
        // of the toggle in `AddElement`.
        neighbour->second->flags |= side.opposite;
        UpdateElement(*neighbour->second);
    }
    return true;
}

void myCCWaterEffect::DelElement(UnitElement* element) {
    for (Ref<myCCSpritesBlender>& quadrant : element->quadrants) {
        // Each node is moved into a local reference, which keeps it alive during its removal and
        // leaves the slot empty, so the destructor doesn't remove it again.
        if (const Ref<myCCSpritesBlender> node = std::move(quadrant)) node->removeFromParentAndCleanup(true);
    }
}

// Each quadrant looks at the 2 x 2 window of this grid that lies around its own corner of the
// cell. The centre is never cleared, so no quadrant gets key 0.
void myCCWaterEffect::UpdateElement(UnitElement& element) {
    // Which of the 3 x 3 cells around the cell hold water, as far as its shores go; row 0 is the top.
    int water[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    const uint32_t flags = element.flags;
    // A missing side clears its whole row or column, corners included, so water that lies only
    // diagonally beyond a dry side doesn't count.
    for (int i = 0; i < 3; ++i) {
        if (flags & UnitElement::kLeft) water[i][0] = 0;
        if (flags & UnitElement::kRight) water[i][2] = 0;
        if (flags & UnitElement::kUp) water[0][i] = 0;
        if (flags & UnitElement::kDown) water[2][i] = 0;
    }
    // A missing corner matters by itself only where both sides next to it hold water. With just
    // the upper left one missing, the first quadrant gets key 7 and the others 15.
    if (flags & UnitElement::kUpLeft) water[0][0] = 0;
    if (flags & UnitElement::kUpRight) water[0][2] = 0;
    if (flags & UnitElement::kDownLeft) water[2][0] = 0;
    if (flags & UnitElement::kDownRight) water[2][2] = 0;
    myCCWaterEffectManager* manager = myCCWaterEffectManager::SharedWaterEffectMgr();
    for (int q = 0; q < 4; ++q) {
        const int x = kQuadrantOffsets[q][0], y = kQuadrantOffsets[q][1];
        const int tl = water[y][x], tr = water[y][x + 1], bl = water[y + 1][x], br = water[y + 1][x + 1];
        // With only the left side missing, the two left quadrants get 4 + 1 = 5 and the two right
        // ones 15. The weights must match those in `AddMaskTex` and `GetMaskUV`, or the wrong
        // shore is shown.
        element.maskKeys[q] = 8 * tl + 4 * tr + 2 * bl + br;
        if (const Ref<myCCSprite>& mask = element.masks[q]) {
            const RealRect uv = manager->GetMaskUV(tl, tr, bl, br);
            mask->setMaskTextureUV(uv.left, uv.top, uv.right, uv.bottom);
        }
    }
}

// The manager.

SharedInstance<myCCWaterEffectManager>& myCCWaterEffectManager::shared() {
    // The callback ties the manager to the scenes: when a scene is destroyed, `onSceneDestroyed`
    // drops its water, so no effect is left under a dead scene's pointer.
    static SharedInstance<myCCWaterEffectManager> manager(
        [](myCCWaterEffectManager&) { CCGameScene::setDestroyObserver(&onSceneDestroyed); });
    return manager;
}

myCCWaterEffectManager* myCCWaterEffectManager::SharedWaterEffectMgr() { return shared().get(); }

void myCCWaterEffectManager::onSceneDestroyed(CCGameScene* scene) {
    // Asks for an existing manager only, so that a scene destroyed after the purge doesn't bring a
    // new one to life.
    if (myCCWaterEffectManager* manager = shared().existing()) manager->DelSceneWaterEffect(scene);
}

void myCCWaterEffectManager::PurgeWaterEffectMgr() { shared().purge(); }

myCCWaterEffectManager::myCCWaterEffectManager() { InitWaterMaskData(); }

myCCWaterEffectManager::~myCCWaterEffectManager() {
    // The manager withdraws first, so the test below sees only another instance, whose observer
    // must stay registered. The effects go last.
    shared().forget(this);
    if (!shared().existing()) CCGameScene::setDestroyObserver(nullptr);
    Clear();
}

void myCCWaterEffectManager::InitWaterPath(const std::string& waterPath, const std::string& maskRes, int maskWidth,
                                           int maskHeight) {
    m_waterPath = waterPath;
    // File names are appended directly, so a separator is added when missing: "water" becomes
    // "water/", and the effect "lake" then loads "water/lake.csprite". An empty path stays empty.
    if (!m_waterPath.empty() && m_waterPath.back() != '/' && m_waterPath.back() != '\\') m_waterPath += '/';
    m_maskRes = maskRes;
    m_maskWidth = maskWidth;
    m_maskHeight = maskHeight;
}

void myCCWaterEffectManager::UpdateSenceInfo(int width, int height) {
    m_sceneWidth = width;
    m_sceneHeight = height;
}

bool myCCWaterEffectManager::CreateWaterEffect(CCGameScene* scene, const std::string& name, float alpha) {
    if (!scene) return false;
    SceneWater& water = m_effects[scene];
    // A name already in use keeps its effect, and the new alpha is ignored.
    if (water.contains(name)) return false;
    // A mask image covers one quadrant with half its size each way: a 128 x 128 mask gives 64 x 64
    // quadrants. The constructor raises sizes that are too small, such as those from a mask size
    // never set.
    water[name] = std::make_unique<myCCWaterEffect>(scene, m_maskWidth / 2, m_maskHeight / 2, alpha,
                                                    m_waterPath + name + ".csprite");
    return true;
}

// Null for an unknown scene as well as an unknown name. The lookup adds no entry, so asking about
// a scene leaves the table as it was.
myCCWaterEffect* myCCWaterEffectManager::GetWaterEffect(CCGameScene* scene, const std::string& name) {
    const auto found = m_effects.find(scene);
    if (found == m_effects.end()) return nullptr;
    const auto effect = found->second.find(name);
    return effect == found->second.end() ? nullptr : effect->second.get();
}

bool myCCWaterEffectManager::SetWaterSpeedRadio(CCGameScene* scene, const std::string& name, float ratio) {
    myCCWaterEffect* effect = GetWaterEffect(scene, name);
    if (effect) effect->SetWaterSpeedRadio(ratio);
    // True means that the effect was found, not that its speed changed.
    return effect;
}

float myCCWaterEffectManager::GetWaterSpeedRatio(CCGameScene* scene, const std::string& name) {
    myCCWaterEffect* effect = GetWaterEffect(scene, name);
    // An unknown effect reports normal speed, so a caller can't tell it from one that runs at 1.
    return effect ? effect->GetWaterSpeedRatio() : 1.0f;
}

bool myCCWaterEffectManager::ResetWaterAlpha(CCGameScene* scene, const std::string& name, float alpha) {
    myCCWaterEffect* effect = GetWaterEffect(scene, name);
    if (effect) effect->ResetAlpha(alpha);
    return effect;
}

bool myCCWaterEffectManager::AddWaterElement(CCGameScene* scene, const std::string& name, int column, int row) {
    myCCWaterEffect* effect = GetWaterEffect(scene, name);
    // False covers both an unknown effect and a cell that is already there.
    return effect && effect->AddElement(column, row);
}

bool myCCWaterEffectManager::DelWaterElement(CCGameScene* scene, const std::string& name, int column, int row) {
    myCCWaterEffect* effect = GetWaterEffect(scene, name);
    return effect && effect->DelElement(column, row);
}

bool myCCWaterEffectManager::IsExistWaterElement(CCGameScene* scene, const std::string& name, int column, int row) {
    myCCWaterEffect* effect = GetWaterEffect(scene, name);
    return effect && effect->IsExistElement(column, row);
}

bool myCCWaterEffectManager::DelWaterEffect(CCGameScene* scene, const std::string& name) {
    const auto found = m_effects.find(scene);
    if (found == m_effects.end()) return false;
    const auto effect = found->second.find(name);
    if (effect == found->second.end()) return false;
    // Taken out first: freeing the cells removes nodes, whose handlers may come back to the manager.
    const std::unique_ptr<myCCWaterEffect> deleted = std::move(effect->second);
    // Only the emptied entry goes here; the effect itself is freed on return, when the table is
    // consistent again. The scene's own entry stays, even with no effects left.
    found->second.erase(effect);
    return true;
}

void myCCWaterEffectManager::DelSceneWaterEffect(CCGameScene* scene) {
    const auto found = m_effects.find(scene);
    if (found == m_effects.end()) return;
    // The same order as for a single effect: the table forgets the scene first, and its effects
    // are freed on return.
    const SceneWater deleted = std::move(found->second);
    m_effects.erase(found);
}

void myCCWaterEffectManager::Clear() {
    const std::map<const CCGameScene*, SceneWater> deleted = std::move(m_effects);
    // A map that has been moved from is valid but has no promised content, so it is emptied
    // explicitly before the old effects are freed.
    m_effects.clear();
}

void myCCWaterEffectManager::AddMaskTex(int tl, int tr, int bl, int br, const RealRect& rect) {
    m_maskTable[8 * tl + 4 * tr + 2 * bl + br] = rect;
}

void myCCWaterEffectManager::InitWaterMaskData() {
    for (int key = 0; key < 16; ++key) {
        // The mask image is a grid of 4 x 4 cells, laid out by key row by row. Key 6, with water
        // at the top right and bottom left, is column 2, row 1 and gives (0.505, 0.255, 0.745,
        // 0.495). The inset of 0.005 on each edge keeps filtering from picking up the neighbouring
        // cell.
        const float column = static_cast<float>(key % 4), row = static_cast<float>(key / 4);
        AddMaskTex(key >> 3 & 1, key >> 2 & 1, key >> 1 & 1, key & 1,
                   {0.005f + 0.25f * column, 0.005f + 0.25f * row, 0.245f + 0.25f * column, 0.245f + 0.25f * row});
    }
}

RealRect myCCWaterEffectManager::GetMaskUV(int tl, int tr, int bl, int br) const {
    // The constructor fills all 16 keys, so corners of 0 or 1 are found; other values may miss and
    // then get the fallback, the last cell of the grid without its inset.
    const auto found = m_maskTable.find(8 * tl + 4 * tr + 2 * bl + br);
    return found == m_maskTable.end() ? kNoMask : found->second;
}

}  // namespace quellix
