#include "world/water_effect.h"

#include <algorithm>
#include <cmath>

#include "foundation/math/saturate.h"
#include "quellix/base/director.h"
#include "quellix/scene/game_scene.h"

namespace quellix {
namespace {

WaterQuadrantFactory g_quadrants = nullptr;
myCCWaterEffectManager* g_manager = nullptr;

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

uint8_t opacityOf(float alpha) { return static_cast<uint8_t>(std::clamp(saturate<int>(alpha * 255), 0, 255)); }

}  // namespace

void setWaterQuadrantFactory(WaterQuadrantFactory factory) { g_quadrants = factory; }

// One water area.

myCCWaterEffect::myCCWaterEffect(CCGameScene* scene, int quadrantWidth, int quadrantHeight, float alpha,
                                 std::string resource)
    : m_quadrantWidth(std::max(quadrantWidth, kMinQuadrant)),
      m_quadrantHeight(std::max(quadrantHeight, kMinQuadrant)),
      m_resource(std::move(resource)),
      m_alpha(alpha),
      m_id(myCCWaterEffectManager::SharedWaterEffectMgr()->NextEffectId()),
      m_scene(scene) {}

void myCCWaterEffect::SetWaterSpeedRadio(float ratio) {
    m_speedRatio = std::max(ratio, 0.0f);
    for (auto& [coord, element] : m_elements) {
        for (auto& quadrant : element->quadrants) {
            if (quadrant) quadrant->setSpeedUpRatio(m_speedRatio);
        }
    }
}

void myCCWaterEffect::ResetAlpha(float alpha) {
    if (std::fabs(alpha - m_alpha) < 0.000001f) return;
    m_alpha = alpha;
    for (auto& [coord, element] : m_elements) {
        for (auto& quadrant : element->quadrants) {
            if (quadrant) quadrant->setOpacity(opacityOf(m_alpha));
        }
    }
}

const UnitElement* myCCWaterEffect::GetElement(int column, int row) const {
    const auto found = m_elements.find({column, row});
    return found == m_elements.end() ? nullptr : found->second.get();
}

std::unique_ptr<UnitElement> myCCWaterEffect::CreateElement(int column, int row) {
    auto element = std::make_unique<UnitElement>();
    element->column = column;
    element->row = row;
    myCCWaterEffectManager* manager = myCCWaterEffectManager::SharedWaterEffectMgr();
    if (!g_quadrants) return element;
    const int w = m_quadrantWidth, h = m_quadrantHeight, sceneHeight = manager->GetSceneHeight();
    for (int q = 0; q < 4; ++q) {
        WaterQuadrantSpec spec;
        spec.waterResource = m_resource;
        spec.maskResource = manager->GetMaskRes();
        spec.width = w;
        spec.height = h;
        spec.x = static_cast<float>(int64_t{w} * (2 * int64_t{column} + kQuadrantOffsets[q][0]) + w / 2);
        spec.y = static_cast<float>(sceneHeight - (int64_t{h} * (2 * int64_t{row} + kQuadrantOffsets[q][1]) + h / 2));
        spec.opacity = opacityOf(m_alpha);
        spec.speedRatio = m_speedRatio;
        spec.elapsed = static_cast<float>(myCCDirector::sharedDirector()->getEngTime());
        element->quadrants[q] = g_quadrants(m_scene, spec);
    }
    return element;
}

bool myCCWaterEffect::AddElement(int column, int row) {
    if (IsExistElement(column, row)) return false;
    UnitElement& added = *m_elements.emplace(MapCoord{column, row}, CreateElement(column, row)).first->second;
    for (const Neighbour& side : kNeighbours) {
        const auto neighbour = m_elements.find({column + side.dx, row + side.dy});
        if (neighbour != m_elements.end()) {
            neighbour->second->flags ^= side.opposite;
            UpdateElement(*neighbour->second);
        } else {
            added.flags |= side.bit;
        }
    }
    UpdateElement(added);
    return true;
}

bool myCCWaterEffect::DelElement(int column, int row) {
    const auto found = m_elements.find({column, row});
    if (found == m_elements.end()) return false;
    // The quadrants leave their group with the element.
    m_elements.erase(found);
    for (const Neighbour& side : kNeighbours) {
        const auto neighbour = m_elements.find({column + side.dx, row + side.dy});
        if (neighbour == m_elements.end()) continue;
        neighbour->second->flags |= side.opposite;
        UpdateElement(*neighbour->second);
    }
    return true;
}

void myCCWaterEffect::UpdateElement(UnitElement& element) {
    // Which of the 3 x 3 cells around the cell hold water, as far as its shores go; row 0 is the top.
    int water[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    const uint32_t flags = element.flags;
    for (int i = 0; i < 3; ++i) {
        if (flags & UnitElement::kLeft) water[i][0] = 0;
        if (flags & UnitElement::kRight) water[i][2] = 0;
        if (flags & UnitElement::kUp) water[0][i] = 0;
        if (flags & UnitElement::kDown) water[2][i] = 0;
    }
    if (flags & UnitElement::kUpLeft) water[0][0] = 0;
    if (flags & UnitElement::kUpRight) water[0][2] = 0;
    if (flags & UnitElement::kDownLeft) water[2][0] = 0;
    if (flags & UnitElement::kDownRight) water[2][2] = 0;
    myCCWaterEffectManager* manager = myCCWaterEffectManager::SharedWaterEffectMgr();
    for (int q = 0; q < 4; ++q) {
        const int x = kQuadrantOffsets[q][0], y = kQuadrantOffsets[q][1];
        const int tl = water[y][x], tr = water[y][x + 1], bl = water[y + 1][x], br = water[y + 1][x + 1];
        element.maskKeys[q] = 8 * tl + 4 * tr + 2 * bl + br;
        if (element.quadrants[q]) element.quadrants[q]->setMaskRect(manager->GetMaskUV(tl, tr, bl, br));
    }
}

// The manager.

myCCWaterEffectManager* myCCWaterEffectManager::SharedWaterEffectMgr() {
    if (!g_manager) g_manager = new myCCWaterEffectManager;
    return g_manager;
}

void myCCWaterEffectManager::PurgeWaterEffectMgr() {
    if (myCCWaterEffectManager* manager = std::exchange(g_manager, nullptr)) manager->release();
}

myCCWaterEffectManager::myCCWaterEffectManager() { InitWaterMaskData(); }

myCCWaterEffectManager::~myCCWaterEffectManager() {
    if (g_manager == this) g_manager = nullptr;
}

void myCCWaterEffectManager::InitWaterPath(const std::string& waterPath, const std::string& maskRes, int maskWidth,
                                           int maskHeight) {
    m_waterPath = waterPath;
    if (!m_waterPath.empty() && m_waterPath.back() != '/' && m_waterPath.back() != '\\') m_waterPath += '/';
    m_maskRes = maskRes;
    m_maskWidth = maskWidth;
    m_maskHeight = maskHeight;
}

void myCCWaterEffectManager::UpdateSenceInfo(int width, int height) {
    m_sceneWidth = width;
    m_sceneHeight = height;
}

void myCCWaterEffectManager::dropEndedScenes() {
    std::erase_if(m_effects, [](const auto& item) { return item.second.scene->isSingleReference(); });
}

bool myCCWaterEffectManager::HoldsScene(const CCGameScene* scene) const { return m_effects.contains(scene); }

bool myCCWaterEffectManager::CreateWaterEffect(CCGameScene* scene, const std::string& name, float alpha) {
    dropEndedScenes();
    if (!scene) return false;
    SceneWater& water = m_effects[scene];
    if (!water.scene) water.scene = scene;
    if (water.effects.contains(name)) return false;
    water.effects[name] = std::make_unique<myCCWaterEffect>(scene, m_maskWidth / 2, m_maskHeight / 2, alpha,
                                                            m_waterPath + name + ".csprite");
    return true;
}

myCCWaterEffect* myCCWaterEffectManager::GetWaterEffect(CCGameScene* scene, const std::string& name) {
    dropEndedScenes();
    const auto found = m_effects.find(scene);
    if (found == m_effects.end()) return nullptr;
    const auto effect = found->second.effects.find(name);
    return effect == found->second.effects.end() ? nullptr : effect->second.get();
}

bool myCCWaterEffectManager::SetWaterSpeedRadio(CCGameScene* scene, const std::string& name, float ratio) {
    myCCWaterEffect* effect = GetWaterEffect(scene, name);
    if (effect) effect->SetWaterSpeedRadio(ratio);
    return effect;
}

float myCCWaterEffectManager::GetWaterSpeedRatio(CCGameScene* scene, const std::string& name) {
    myCCWaterEffect* effect = GetWaterEffect(scene, name);
    return effect ? effect->GetWaterSpeedRatio() : 1.0f;
}

bool myCCWaterEffectManager::ResetWaterAlpha(CCGameScene* scene, const std::string& name, float alpha) {
    myCCWaterEffect* effect = GetWaterEffect(scene, name);
    if (effect) effect->ResetAlpha(alpha);
    return effect;
}

bool myCCWaterEffectManager::AddWaterElement(CCGameScene* scene, const std::string& name, int column, int row) {
    myCCWaterEffect* effect = GetWaterEffect(scene, name);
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
    dropEndedScenes();
    const auto found = m_effects.find(scene);
    return found != m_effects.end() && found->second.effects.erase(name) > 0;
}

void myCCWaterEffectManager::DelSceneWaterEffect(CCGameScene* scene) { m_effects.erase(scene); }

void myCCWaterEffectManager::Clear() { m_effects.clear(); }

void myCCWaterEffectManager::AddMaskTex(int tl, int tr, int bl, int br, const RealRect& rect) {
    m_maskTable[8 * tl + 4 * tr + 2 * bl + br] = rect;
}

void myCCWaterEffectManager::InitWaterMaskData() {
    for (int key = 0; key < 16; ++key) {
        const float column = static_cast<float>(key % 4), row = static_cast<float>(key / 4);
        AddMaskTex(key >> 3 & 1, key >> 2 & 1, key >> 1 & 1, key & 1,
                   {0.005f + 0.25f * column, 0.005f + 0.25f * row, 0.245f + 0.25f * column, 0.245f + 0.25f * row});
    }
}

RealRect myCCWaterEffectManager::GetMaskUV(int tl, int tr, int bl, int br) const {
    const auto found = m_maskTable.find(8 * tl + 4 * tr + 2 * bl + br);
    return found == m_maskTable.end() ? kNoMask : found->second;
}

}  // namespace quellix
