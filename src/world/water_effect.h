#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/object/object.h"
#include "foundation/object/ref.h"

namespace quellix {

class CCGameScene;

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

/// What draws one quadrant of a water cell: the animated water texture cut by the animated shore mask. The
/// application gives the way to make it (the sprite animation and the sprites blender live with the sprites).
class IWaterQuadrant {
public:
    virtual ~IWaterQuadrant() = default;
    virtual void setMaskRect(const RealRect& rect) = 0;
    virtual void setOpacity(uint8_t opacity) = 0;
    virtual void setSpeedUpRatio(float ratio) = 0;
};
struct WaterQuadrantSpec {
    std::string waterResource;
    std::string maskResource;
    int width = 0;
    int height = 0;
    float x = 0;  ///< the quadrant's centre in the world
    float y = 0;
    uint8_t opacity = 255;
    float speedRatio = 1;
    /// The engine time the water animation starts from.
    float elapsed = 0;
};
/// Adds the quadrant's node to the scene's render group 32; the node leaves it when the quadrant is destroyed.
using WaterQuadrantFactory = std::unique_ptr<IWaterQuadrant> (*)(CCGameScene* scene, const WaterQuadrantSpec& spec);
void setWaterQuadrantFactory(WaterQuadrantFactory factory);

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
    std::unique_ptr<IWaterQuadrant> quadrants[4];
};

/// One named water area of a scene: its cells, drawn while their tiles are in view.
class myCCWaterEffect {
public:
    static constexpr int kMinQuadrant = 32;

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
/// A scene's areas go when the scene ends: the manager holds each scene only to notice that. GL thread only.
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
    /// Whether the manager holds the scene for its water.
    bool HoldsScene(const CCGameScene* scene) const;

    void AddMaskTex(int tl, int tr, int bl, int br, const RealRect& rect);
    void InitWaterMaskData();
    RealRect GetMaskUV(int tl, int tr, int bl, int br) const;
    int NextEffectId() { return ++m_effectCount; }

private:
    struct SceneWater {
        Ref<CCGameScene> scene;
        std::map<std::string, std::unique_ptr<myCCWaterEffect>> effects;
    };
    /// Forgets the water of scenes that nobody but the manager holds any more.
    void dropEndedScenes();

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
