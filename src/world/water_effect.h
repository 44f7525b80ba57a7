#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/object/object.h"
#include "foundation/object/ref.h"

namespace quellix {

template <class T>
class SharedInstance;

class CCGameScene;
class myCCResSpriteAnimate;
class myCCSprite;
class myCCSpritesBlender;

/// Texture coordinates of a rectangle: left, top, right, bottom.
struct RealRect {
    float left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const RealRect&, const RealRect&) = default;
};

struct MapCoord {
    int column = 0;
    int row = 0;
    friend auto operator<=>(const MapCoord&, const MapCoord&) = default;
};

/// One water cell and its four quadrants: 0 top left, 1 top right, 2 bottom right, 3 bottom left.
struct UnitElement {
    // Bits of `flags`, set for each side that has no water (rows count downwards).
    static constexpr uint32_t kLeft = 1, kUp = 2, kUpLeft = 4, kUpRight = 8, kDownLeft = 16, kDownRight = 32,
                              kDown = 64, kRight = 128;
    int column = 0;
    int row = 0;
    uint32_t flags = 0;
    /// The mask table key each quadrant shows: 8 top left, 4 top right, 2 bottom left, 1 bottom right of its block.
    int maskKeys[4] = {0, 0, 0, 0};
    /// Held here as well, so that an animation that has ended (its resource failed) is never used after its end.
    Ref<myCCResSpriteAnimate> animations[4];
    Ref<myCCSprite> waters[4];
    Ref<myCCSprite> masks[4];
    /// In the scene's render group 32 until the element goes.
    Ref<myCCSpritesBlender> quadrants[4];

    UnitElement() = default;
    UnitElement(const UnitElement&) = delete;
    UnitElement& operator=(const UnitElement&) = delete;
    /// Takes the quadrants out of the scene, with their sprites' animations.
    ~UnitElement();
};

/// One named water area of a scene: its cells, drawn while their tiles are in view.
class myCCWaterEffect {
public:
    static constexpr int kMinQuadrant = 32;
    /// The render group of the quadrant nodes.
    static constexpr int kWaterGroup = 32;

    myCCWaterEffect(CCGameScene* scene, int quadrantWidth, int quadrantHeight, float alpha, std::string resource);

    void SetWaterSpeedRadio(float ratio);
    float GetWaterSpeedRatio() const { return m_speedRatio; }
    void ResetAlpha(float alpha);
    float GetAlpha() const { return m_alpha; }
    /// False when the cell exists.
    bool AddElement(int column, int row);
    /// False when the cell does not exist.
    bool DelElement(int column, int row);
    bool IsExistElement(int column, int row) const { return m_elements.contains({column, row}); }
    const UnitElement* GetElement(int column, int row) const;
    int GetQuadrantWidth() const { return m_quadrantWidth; }
    int GetQuadrantHeight() const { return m_quadrantHeight; }
    const std::string& GetResource() const { return m_resource; }

private:
    std::unique_ptr<UnitElement> CreateElement(int column, int row);
    void DelElement(UnitElement* element);
    void UpdateElement(UnitElement& element);

    int m_quadrantWidth;
    int m_quadrantHeight;
    std::string m_resource;
    float m_alpha;
    float m_speedRatio = 1;
    int m_id;
    CCGameScene* m_scene;
    std::map<MapCoord, std::unique_ptr<UnitElement>> m_elements;
};

/// Keeps the water areas of each game scene, the paths of the water and mask csprites and the shore mask table.
/// A scene's areas go when the scene is destroyed (the scene tells the manager); no map deletes them, since another
/// map may be using the scene. GL thread only.
class myCCWaterEffectManager : public CCObject {
public:
    static constexpr int kDefaultMaskSize = 256;

    static myCCWaterEffectManager* SharedWaterEffectMgr();
    static void PurgeWaterEffectMgr();
    myCCWaterEffectManager();
    ~myCCWaterEffectManager() override;

    void InitWaterPath(const std::string& waterPath, const std::string& maskRes, int maskWidth, int maskHeight);
    const std::string& GetWaterPath() const { return m_waterPath; }
    const std::string& GetMaskRes() const { return m_maskRes; }
    void UpdateSenceInfo(int width, int height);
    int GetSceneHeight() const { return m_sceneHeight; }

    bool CreateWaterEffect(CCGameScene* scene, const std::string& name, float alpha);
    myCCWaterEffect* GetWaterEffect(CCGameScene* scene, const std::string& name);
    bool IsExistWaterEffect(CCGameScene* scene, const std::string& name) { return GetWaterEffect(scene, name); }
    bool SetWaterSpeedRadio(CCGameScene* scene, const std::string& name, float ratio);
    float GetWaterSpeedRatio(CCGameScene* scene, const std::string& name);
    bool ResetWaterAlpha(CCGameScene* scene, const std::string& name, float alpha);
    bool AddWaterElement(CCGameScene* scene, const std::string& name, int column, int row);
    bool DelWaterElement(CCGameScene* scene, const std::string& name, int column, int row);
    bool IsExistWaterElement(CCGameScene* scene, const std::string& name, int column, int row);
    bool DelWaterEffect(CCGameScene* scene, const std::string& name);
    void DelSceneWaterEffect(CCGameScene* scene);
    void Clear();
    /// Whether the manager keeps water for the scene.
    bool HoldsScene(const CCGameScene* scene) const { return m_effects.contains(scene); }

    void AddMaskTex(int tl, int tr, int bl, int br, const RealRect& rect);
    void InitWaterMaskData();
    RealRect GetMaskUV(int tl, int tr, int bl, int br) const;
    int NextEffectId() { return ++m_effectCount; }

private:
    using SceneWater = std::map<std::string, std::unique_ptr<myCCWaterEffect>>;
    /// The scene's destruction: its water goes while its render groups still hold the quadrants.
    static SharedInstance<myCCWaterEffectManager>& shared();
    static void onSceneDestroyed(CCGameScene* scene);

    std::map<const CCGameScene*, SceneWater> m_effects;
    std::map<int, RealRect> m_maskTable;
    std::string m_maskRes;
    std::string m_waterPath;
    int m_maskWidth = kDefaultMaskSize;
    int m_maskHeight = kDefaultMaskSize;
    int m_sceneWidth = 0;
    int m_sceneHeight = 0;
    int m_effectCount = 0;
};

}  // namespace quellix
