#pragma once

#include "quellix/sprites/csprite/csprite_media.h"

namespace quellix {

/// The csprite resource's media for real: images decoded on the texture decoder's threads, GL textures made from
/// them, and sprite frames and frame animations over those textures. GL thread only.
class DecoderCspriteMedia final : public CspriteMedia {
public:
    uint32_t Decode(const std::vector<CspriteDecodeItem>& items, CspriteDecodeListner* listener,
                    uint8_t priority) override;
    void AbortDecode(uint32_t id) override;
    Ref<CCTexture2D> MakeTexture(const std::string& name, const CspriteDecoded& decoded) override;
    Ref<myCCAnimation> MakeAnimation(const CspriteAnimationPlan& plan) override;
    void ApplyRectGroup(myCCAnimation* animation, const CspriteFile::FileEmbedRectGroup& group) override;
};

}  // namespace quellix
