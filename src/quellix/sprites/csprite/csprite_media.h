#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/io/bytes.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/sprites/animation.h"
#include "quellix/sprites/csprite/csprite_format.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {

/// One image to decode: a colour JPEG (or, for a plain image resource, the whole file) and an optional alpha JPEG.
/// The bytes belong to the resource; the decoder copies them before `Decode` returns.
struct CspriteDecodeItem {
    std::string name;
    uint32_t imageIndex = 0;
    ByteView colour;
    ByteView alpha;
};

/// What became of one item, in the items' order. The image lives until the listener returns.
struct CspriteDecoded {
    uint32_t imageIndex = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool ok = false;
    Ref<CCImage> image;
};

/// Told on the GL thread; `Free` comes exactly once, after the answer or instead of it when the batch was aborted.
class CspriteDecodeListner {
public:
    virtual void OnDecodeCompleted(const std::vector<CspriteDecoded>& results, bool allOk) = 0;
    virtual void Free() = 0;

protected:
    ~CspriteDecodeListner() = default;
};

/// One sprite frame to build.
struct CspriteFramePlan {
    Ref<CCTexture2D> texture;
    CspriteFrameGeometry geometry;
    double scale = 1.0;
    /// Sprites showing the frame flip horizontally.
    bool mirrored = false;
};

/// One frame animation to build: every frame lasts one delay unit.
struct CspriteAnimationPlan {
    static constexpr uint32_t kLoops = 2;
    std::vector<CspriteFramePlan> frames;
    uint8_t loopType = CspriteFile::kLoop;
    float delayPerUnit = 0;  // seconds
    bool restoreOriginalFrame = false;
};

/// The csprite resource's way to the texture decoder, to textures, and to sprite frames and animations: every
/// call the resource makes to them goes through here. GL thread only.
class CspriteMedia {
public:
    virtual ~CspriteMedia() = default;

    /// The batch's request id; the listener is never called during this call.
    virtual uint32_t Decode(const std::vector<CspriteDecodeItem>& items, CspriteDecodeListner* listener,
                            uint8_t priority) = 0;
    /// The batch's listener is freed untold.
    virtual void AbortDecode(uint32_t id) = 0;
    /// A texture of that name from a decoded image; null when the texture refuses the image.
    virtual Ref<CCTexture2D> MakeTexture(const std::string& name, const CspriteDecoded& decoded) = 0;
    virtual Ref<myCCAnimation> MakeAnimation(const CspriteAnimationPlan& plan) = 0;
    /// Gives the one frame of an animation the group's flag, value and rectangles.
    virtual void ApplyRectGroup(myCCAnimation* animation, const CspriteFile::FileEmbedRectGroup& group) = 0;
};

/// Set by the application's composition; without it every decode fails.
void setCspriteMedia(CspriteMedia* media);
CspriteMedia* cspriteMedia();

}  // namespace quellix
