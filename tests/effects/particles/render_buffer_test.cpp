#include "effects/particles/render_buffer.h"

#include <gmock/gmock.h>

#include <memory>

#include "foundation/object/autorelease_pool.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/csprite/res_csprite_manager.h"
#include "quellix/sprites/texture_2d.h"
#include "support/csprite_media.h"
#include "support/gl_context.h"
#include "support/sample_writer.h"
#include "support/service_fixture.h"

namespace quellix {
namespace {

/// Builds real, if empty, textures named after their images.
class TextureMedia : public TestMedia {
public:
    Ref<CCTexture2D> MakeTexture(const std::string& name, const CspriteDecoded&) override {
        auto texture = makeRef<CCTexture2D>();
        texture->SetTextureName(name);
        return texture;
    }
};

/// Render buffers whose textures come from csprite files in the game root, through the resource service.
class RenderBufferTextures : public ServiceTest {
protected:
    RenderBufferTextures() : gl(16, 16) {
        service->AddDevelopFilePack("/fx", "develop");
        CCPoolManager::sharedPoolManager()->push();
        setCspriteMedia(&media);
        manager = myCCResCspriteManager::mysharedCCResCspriteManger();
        for (const char* name : {"a", "b"}) {
            runSampleWriter("csprite", gameRoot + "/fx/" + name + ".csprite",
                            R"({"images": [{"width": 8, "height": 8}], "animations": [{"name": "glow",
                                "frames": [{"image": 0}]}]})");
        }
    }
    ~RenderBufferTextures() override {
        myCCResCspriteManager::purgeSharedManager();
        setCspriteMedia(nullptr);
        CCPoolManager::sharedPoolManager()->pop();
        CCShaderCache::purgeSharedShaderCache();
    }
    bool framesUntil(const std::function<bool()>& done) {
        return deliverUntil([&] {
            media.deliver();
            manager->update(0);
            return done();
        });
    }
    static std::string nameOf(const myCCParticleRenderBuffer& buffer) {
        return buffer.getTexture() ? buffer.getTexture()->GetTextureName() : "";
    }

    GlContext gl;
    TextureMedia media;
    myCCResCspriteManager* manager = nullptr;
};

TEST_F(RenderBufferTextures, TheNewestRequestSetsTheTextureAndADeadBufferIsLeftAlone) {
    myCCParticleRenderBuffer buffer;
    buffer.SetFrame(CCRect(1, 2, 3, 4), true, true);
    buffer.SetTexturePath("/fx/a.csprite");
    buffer.SetTexturePath("/fx/b.csprite");  // supersedes the first
    auto dead = std::make_unique<myCCParticleRenderBuffer>();
    dead->SetTexturePath("/fx/a.csprite");
    dead.reset();  // destroyed while its texture loads
    ASSERT_TRUE(framesUntil([&] { return buffer.getTexture() != nullptr && !buffer.GetTextureListener(); }));
    EXPECT_THAT(nameOf(buffer), testing::HasSubstr("b.csprite"));
    // The whole texture: the frame of before no longer applies.
    EXPECT_EQ(buffer.getRect().size.width, 0);
    EXPECT_FALSE(buffer.IsFrameRotated() || buffer.IsFrameFlippedX());
    // Load a again: the buffer that asked for it first is gone, and nobody else's texture changed.
    myCCParticleRenderBuffer other;
    other.SetTexturePath("/fx/a.csprite#missing");  // an animation the file lacks sets no texture
    ASSERT_TRUE(framesUntil([&] { return !other.GetTextureListener(); }));
    EXPECT_EQ(other.getTexture(), nullptr);
    EXPECT_THAT(nameOf(buffer), testing::HasSubstr("b.csprite"));
}

TEST_F(RenderBufferTextures, VertexMemoryOfAnImpossibleSizeIsNone) {
    myCCParticleRenderBuffer buffer;
    buffer.NotitySizeChange(200, 300);
    EXPECT_EQ(buffer.GetVertexCapacity(), 200u);
    EXPECT_NE(buffer.GetVertices(), nullptr);
    if (sizeof(size_t) == 4) {
        buffer.NotitySizeChange(0xFFFFFFFF, 6);  // more bytes than a 32-bit size holds
        EXPECT_EQ(buffer.GetVertexCapacity(), 0u);
        EXPECT_EQ(buffer.GetIndexCapacity(), 0u);
    }
    buffer.NotitySizeChange(0, 0);
    EXPECT_EQ(buffer.GetVertices(), nullptr);
}

}  // namespace
}  // namespace quellix
