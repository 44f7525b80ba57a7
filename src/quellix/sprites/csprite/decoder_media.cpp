/*
 * Turns csprite requests into calls on the shared texture decoder, and builds textures, sprite
 * frames and animations from what comes back. A batch goes out with a relay that translates the
 * decoder's results for the csprite listener; textures made from those results return inside a
 * plan to become an animation, which a rectangle group may then amend. The class keeps no state: a
 * batch is known only by the id the decoder gave it.
 */
#include "quellix/sprites/csprite/decoder_media.h"

#include "foundation/memory/freeing_ptr.h"
#include "foundation/object/containers.h"
#include "quellix/sprites/animation.h"
#include "quellix/sprites/sprite_frame.h"
#include "quellix/sprites/texture_2d.h"
#include "quellix/sprites/texture_decoder.h"

namespace quellix {
namespace {

/// Carries a decoder batch's answer to the csprite listener, and frees both together.
class DecodeRelay final : public myTexDecoder::Listner {
public:
    explicit DecodeRelay(CspriteDecodeListner* listener) : m_listener(listener) {}

    void OnDecodeCompleted(const std::vector<myTexDecoder::TextureDecoderResult>& results, bool allOk) override {
        std::vector<CspriteDecoded> decoded;
        decoded.reserve(results.size());
        for (const myTexDecoder::TextureDecoderResult& result : results) {
            decoded.push_back({result.imageIndex, result.width, result.height, result.ok, result.image});
        }
        m_listener->OnDecodeCompleted(decoded, allOk);
    }
    // The relay lives on the heap and ends itself here; its `m_listener` member frees the csprite
    // listener along with it.
    void Free() override { delete this; }

private:
    FreeingPtr<CspriteDecodeListner> m_listener;
};

}  // namespace

uint32_t DecoderCspriteMedia::Decode(const std::vector<CspriteDecodeItem>& items, CspriteDecodeListner* listener,
                                     uint8_t priority) {
    myTexDecoder* decoder = myTexDecoder::sharedTexDecoder();
    decoder->BeginMultiDecode();
    for (const CspriteDecodeItem& item : items) {
        // An opaque image has an empty alpha view, so its alpha length goes out as 0.
        decoder->AppendMultiDecode(item.name.c_str(), item.imageIndex, item.colour.data(),
                                   static_cast<uint32_t>(item.colour.size()), item.alpha.data(),
                                   static_cast<uint32_t>(item.alpha.size()));
    }
    return decoder->EndMultiDecode(new DecodeRelay(listener), priority);
}

void DecoderCspriteMedia::AbortDecode(uint32_t id) { myTexDecoder::sharedTexDecoder()->AbortDecode(id); }

Ref<CCTexture2D> DecoderCspriteMedia::MakeTexture(const std::string& name, const CspriteDecoded& decoded) {
    if (!decoded.image) return nullptr;
    auto texture = makeRef<CCTexture2D>();
    texture->SetTextureName(name);
    if (!texture->initWithImage(decoded.image)) return nullptr;
    return texture;
}

Ref<myCCAnimation> DecoderCspriteMedia::MakeAnimation(const CspriteAnimationPlan& plan) {
    Ref<CCArray> frames = makeRef<CCArray>();
    for (const CspriteFramePlan& frame : plan.frames) {
        const CspriteFrameGeometry& g = frame.geometry;
        // The geometry goes in undivided; the file's scale follows separately through
        // `setResScale`.
        myCCSpriteFrame* spriteFrame = myCCSpriteFrame::createWithTexture(
            frame.texture, CCRect(g.x, g.y, g.width, g.height), false, CCPoint(g.offsetX, g.offsetY),
            CCSize(g.originalWidth, g.originalHeight));
        spriteFrame->setMirror(frame.mirrored);
        spriteFrame->setResScale(frame.scale);
        frames->addObject(spriteFrame);
    }
    Ref<myCCAnimation> animation = myCCAnimation::createWithSpriteFrames(frames, plan.delayPerUnit);
    animation->setLoops(CspriteAnimationPlan::kLoops);
    animation->setLoopType(static_cast<FrameLoopType>(plan.loopType));
    animation->setRestoreOriginalFrame(plan.restoreOriginalFrame);
    return animation;
}

void DecoderCspriteMedia::ApplyRectGroup(myCCAnimation* animation, const CspriteFile::FileEmbedRectGroup& group) {
    // Touches frame 0 alone, since callers apply a group only to single-frame animations. An
    // animation without a frame stays as it is.
    myCCAnimationFrame* first = animation->getAnimFrameByIndex(0);
    myCCSpriteFrame* frame = first ? first->getSpriteFrame() : nullptr;
    if (!frame) return;
    frame->setRectGroupFlag(group.flag ? 1 : 0);
    frame->setRectGroupValue(group.value);
    for (const CspriteFile::Rect& rect : group.rects) {
        // Rectangles are appended while flag and value are overwritten: groups of 2 and 3
        // rectangles applied to one animation leave 5, with the second group's flag and value.
        frame->getRectGroup().emplace_back(static_cast<float>(rect.x), static_cast<float>(rect.y),
                                           static_cast<float>(rect.width), static_cast<float>(rect.height));
    }
}

}  // namespace quellix
