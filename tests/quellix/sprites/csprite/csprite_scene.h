#pragma once

#include <gmock/gmock.h>

#include <functional>

#include "foundation/object/autorelease_pool.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/animation.h"
#include "quellix/sprites/csprite/decoder_media.h"
#include "quellix/sprites/csprite/res_csprite.h"
#include "quellix/sprites/csprite/res_csprite_loader.h"
#include "quellix/sprites/csprite/res_csprite_manager.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/sprite_frame_cache.h"
#include "quellix/sprites/texture_decoder.h"
#include "support/draw_fixture.h"
#include "support/sample_writer.h"
#include "support/service_fixture.h"

namespace quellix {

/// A blue image at half alpha and an opaque green one. "run" is offset to the right and has a mirrored twin "back"
/// and an alias "walk"; "stand" carries a rectangle group. "_hd" keeps the textures at 32 bits a pixel.
constexpr const char* kSprites = R"({
    "images": [{"width": 16, "height": 16, "colour": [0, 0, 255], "alpha": 128},
               {"width": 8, "height": 8, "colour": [0, 255, 0]}],
    "animations": [
        {"name": "run", "twin": "back", "frames": [{"offset": [4, 0], "size": [8, 8], "image": 0}]},
        {"name": "stand", "frames": [{"size": [8, 8], "image": 1}]}],
    "aliases": [{"name": "walk", "target": "run"}],
    "groups": [{"animation": "stand", "value": 7, "flag": 1, "rects": [[1, 2, 3, 4]]}]})";

constexpr uint32_t kBlack = 0x000000FFu;

inline uint32_t channel(uint32_t pixel, int shift) { return pixel >> shift & 0xFF; }

/// Counts the answers, and keeps nothing of the resource.
class Counter final : public myResObj::Listner {
public:
    explicit Counter(int& answered) : m_answered(answered) {}
    void OnPreparedCompleted(myResObj*) override { ++m_answered; }
    void Free() override { delete this; }

private:
    int& m_answered;
};

/// The engine's csprite resources for real: files from a develop pack, images decoded on the texture decoder's
/// workers, textures and frames on an off-screen GL context.
class CspriteScene : public ServiceTest {
protected:
    /// A square window of `size` pixels.
    explicit CspriteScene(int size = 16) : draw(size, size) {
        service->AddDevelopFilePack("/res", "develop");
        CCPoolManager::sharedPoolManager()->push();
        setCspriteMedia(&media);
        manager = myCCResCspriteManager::mysharedCCResCspriteManger();
        myCCSprite::setFileLoader(manager);
        decoder = myTexDecoder::sharedTexDecoder();
    }
    ~CspriteScene() override {
        myCCSprite::setFileLoader(nullptr);
        myCCResCspriteManager::purgeSharedManager();
        myTexDecoder::purgeSharedTexDecoder();
        setCspriteMedia(nullptr);
        myCCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCShaderCache::purgeSharedShaderCache();
        CCPoolManager::sharedPoolManager()->pop();
    }

    void write(const std::string& name, const char* description = kSprites) {
        runSampleWriter("csprite", gameRoot + "/res/" + name, description);
    }
    /// One frame of the engine: file answers, decoded batches, the manager's tick, then the autorelease pool.
    void frame() {
        service->update(0);
        decoder->update(0);
        manager->update(0);
        CCPoolManager::sharedPoolManager()->pop();
    }
    bool framesUntil(const std::function<bool()>& done) {
        return deliverUntil([&] {
            frame();
            return done();
        });
    }
    /// The pixels of a row through the middle, the sprite drawn alone on black at the origin.
    std::vector<uint32_t> row(myCCNode* node) {
        draw.clear();
        GLStateCache::invalidate();
        node->visit();
        draw.endFrame();
        std::vector<uint32_t> pixels;
        for (int x = -7; x <= 7; x += 2) pixels.push_back(draw.pixelAt(static_cast<float>(x), 1));
        return pixels;
    }
    static myCCSpriteFrame* firstFrame(myCCResCsprite* resource, const std::string& name) {
        auto* animation = resource->GetAnimationByName(name);
        myCCAnimationFrame* frame = animation ? animation->getAnimFrameByIndex(0) : nullptr;
        return frame ? frame->getSpriteFrame() : nullptr;
    }

    DrawFixture draw{16, 16};
    DecoderCspriteMedia media;
    myCCResCspriteManager* manager = nullptr;
    myTexDecoder* decoder = nullptr;
    int answered = 0;
};

}  // namespace quellix
