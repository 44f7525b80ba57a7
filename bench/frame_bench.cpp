// The cost of whole frames against the floor: a bare loop that moves, transforms and uploads as many quads.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "effects/particles/billboard_renderer.h"
#include "effects/particles/particle_data_manager.h"
#include "effects/particles/particle_system.h"
#include "effects/particles/particle_technique.h"
#include "engine.h"
#include "foundation/geometry/vertex.h"
#include "foundation/math/matrix.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/gl/gl_program.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/gl/shader_sources.h"
#include "quellix/scene/game_scene.h"
#include "quellix/scene/scene.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_2d.h"
#include "shell/lua/lua_engine.h"
#include "support/allocation_counter.h"
#include "tolua++.h"

namespace quellix {
namespace {

/// Runs `frames` with the draw calls and allocations of the last one reported.
template <class Frame>
void measureFrames(benchmark::State& state, Frame frame) {
    frame(0);  // sorting, batching and buffers settle in the first frames
    frame(1);
    int number = 2;
    long allocations = 0;
    uint32_t draws = 0;
    for (auto _ : state) {
        GLStateCache::resetDraws();
        const long before = allocationCount();
        frame(number++);
        allocations = allocationCount() - before;
        draws = GLStateCache::draws();
    }
    state.counters["draws"] = draws;
    state.counters["allocations"] = static_cast<double>(allocations);
}

/// The floor: 10,000 quads moved, transformed by a matrix each and drawn in one call from client memory, as the
/// renderer draws its batches, with the sprites' program and texture.
void Floor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<ccV3F_C4B_T2F_Quad> quads(static_cast<size_t>(count));
    std::vector<ccV3F_C4B_T2F_Quad> transformed(quads.size());
    std::vector<kmMat4> matrices(quads.size());
    Engine& engine = Engine::shared();
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
    std::vector<uint16_t> indices;
    for (int q = 0; q < count; ++q) {
        const auto v = static_cast<uint16_t>(4 * q);
        indices.insert(indices.end(),
                       {v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 3), uint16_t(v + 2), uint16_t(v + 1)});
    }
    GLuint indexBuffer = 0;
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof indices[0]), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const kmMat4 identity;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < count; ++i) {
            const CCPoint at = place(i, frame);
            matrices[static_cast<size_t>(i)] = kmMat4Translation({at.x, at.y, 0});
            const kmMat4& matrix = matrices[static_cast<size_t>(i)];
            const ccV3F_C4B_T2F_Quad& quad = quads[static_cast<size_t>(i)];
            ccV3F_C4B_T2F_Quad& out = transformed[static_cast<size_t>(i)];
            for (auto [from, to] : {std::pair{&quad.tl, &out.tl}, std::pair{&quad.bl, &out.bl},
                                    std::pair{&quad.tr, &out.tr}, std::pair{&quad.br, &out.br}}) {
                to->vertices = kmVec3Transform(from->vertices, matrix);
            }
        }
        program->use();
        program->setUniformsForBuiltins(identity);
        GLStateCache::bindTexture2D(engine.texture->getName());
        GLStateCache::enableVertexAttribs(GLStateCache::kAttribMaskPosColorTex);
        const auto* base = reinterpret_cast<const uint8_t*>(transformed.data());
        constexpr GLsizei stride = sizeof(ccV3F_C4B_T2F);
        glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, base);
        glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 12);
        glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride, base + 16);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        benchmark::DoNotOptimize(transformed.data());
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &indexBuffer);
}
BENCHMARK(Floor)->Arg(10'000)->Unit(benchmark::kMillisecond);

/// Every sprite of one texture moved natively, then the whole frame.
void SpritesMovedNatively(benchmark::State& state) {
    Engine& engine = Engine::shared();
    engine.addSprites(static_cast<int>(state.range(0)));
    measureFrames(state, [&](int frame) {
        for (size_t i = 0; i < engine.sprites.size(); ++i) {
            engine.sprites[i]->setPosition(place(static_cast<int>(i), frame));
        }
        engine.frame();
    });
    engine.clear();
}
BENCHMARK(SpritesMovedNatively)->Arg(10'000)->Unit(benchmark::kMillisecond);

/// The same sprites moved by a script, one `setPosition(x, y)` call each through the checked bindings.
void SpritesMovedFromLua(benchmark::State& state) {
    Engine& engine = Engine::shared();
    engine.addSprites(static_cast<int>(state.range(0)));
    lua_State* L = myCCLuaEngine::defaultEngine()->getLuaState();
    lua_newtable(L);
    for (size_t i = 0; i < engine.sprites.size(); ++i) {
        tolua_pushusertype(L, engine.sprites[i], "CCSprite");
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_setglobal(L, "sprites");
    luaL_dostring(L, R"(
        function move(frame)
            for i = 1, #sprites do
                local n = i - 1
                sprites[i]:setPosition(n % 97 * 10 - 480 + frame % 7, math.floor(n / 97) % 64 * 10 - 320 + frame % 5)
            end
        end)");
    measureFrames(state, [&](int frame) {
        lua_getglobal(L, "move");
        lua_pushinteger(L, frame);
        lua_call(L, 1, 0);
        engine.frame();
    });
    luaL_dostring(L, "sprites = nil; move = nil");
    engine.clear();
}
BENCHMARK(SpritesMovedFromLua)->Arg(10'000)->Unit(benchmark::kMillisecond);

/// One method call from a compiled script loop, `sprite:setPosition(x, y)` on one sprite; the time is per call.
void ScriptMethodCall(benchmark::State& state) {
    Engine& engine = Engine::shared();
    engine.addSprites(1);
    lua_State* L = myCCLuaEngine::defaultEngine()->getLuaState();
    tolua_pushusertype(L, engine.sprites[0], "CCSprite");
    lua_setglobal(L, "sprite");
    luaL_dostring(L, R"(
        function calls(count)
            local sprite = sprite
            for i = 1, count do sprite:setPosition(i % 97, i % 89) end
        end)");
    constexpr int kCalls = 100'000;
    for (auto _ : state) {
        lua_getglobal(L, "calls");
        lua_pushinteger(L, kCalls);
        lua_call(L, 1, 0);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
    luaL_dostring(L, "sprite = nil; calls = nil");
    engine.clear();
}
BENCHMARK(ScriptMethodCall)->Unit(benchmark::kMillisecond);

/// In a game scene, whose index culls what its camera does not see: 500 sprites in view and `range` still ones far
/// outside it.
void SpritesOffScreen(benchmark::State& state) {
    Engine& engine = Engine::shared();
    const Ref<CCGameScene> game = CCGameScene::create();
    engine.director->replaceScene(game);
    constexpr int kWorldGroup = 11;  // the indexed group of the world, sorted by position
    for (int i = 0; i < 500; ++i) {
        myCCSprite* sprite = myCCSprite::createWithTexture(engine.texture);
        sprite->setPosition(place(i, 0));
        game->addToRenderGroup(sprite, kWorldGroup, 0, 0);
    }
    for (int i = 0; i < state.range(0); ++i) {
        myCCSprite* sprite = myCCSprite::createWithTexture(engine.texture);
        sprite->setPosition(CCPoint(5000 + static_cast<float>(i % 100) * 20, 5000 + static_cast<float>(i / 100) * 20));
        game->addToRenderGroup(sprite, kWorldGroup, 0, 0);
    }
    measureFrames(state, [&](int) { engine.frame(); });
    engine.director->replaceScene(engine.scene);
    engine.frame();
}
BENCHMARK(SpritesOffScreen)->Arg(0)->Arg(50'000)->Unit(benchmark::kMillisecond);

/// Sprites drawn, per sprite, across scene sizes.
void SpritesBySize(benchmark::State& state) {
    Engine& engine = Engine::shared();
    engine.addSprites(static_cast<int>(state.range(0)));
    measureFrames(state, [&](int) { engine.frame(); });
    state.counters["per_sprite"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    engine.clear();
}
BENCHMARK(SpritesBySize)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

/// Adding that many sprites to a scene and removing them again, per sprite.
void SpritesAddedAndRemoved(benchmark::State& state) {
    Engine& engine = Engine::shared();
    const int count = static_cast<int>(state.range(0));
    std::vector<Ref<myCCSprite>> sprites;
    for (int i = 0; i < count; ++i) sprites.push_back(myCCSprite::createWithTexture(engine.texture));
    CCPoolManager::sharedPoolManager()->pop();
    for (auto _ : state) {
        for (const Ref<myCCSprite>& sprite : sprites) engine.scene->addChild(sprite);
        for (const Ref<myCCSprite>& sprite : sprites) engine.scene->removeChild(sprite, true);
    }
    state.counters["per_sprite"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    engine.clear();
}
BENCHMARK(SpritesAddedAndRemoved)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

/// Ten thousand billboards alive at any time: five thousand born a second, each living two seconds, pulled by a
/// force, tinted over their life and shrinking.
constexpr std::string_view kParticleEffect = R"(<ParticleSystem is_cycle="true">
    <bound>-480 -320 480 320</bound>
    <Technique>
        <particle_quota>10000</particle_quota>
        <render type="Billboard"><mat_type>1</mat_type><billboard_origin>center</billboard_origin></render>
        <Emitter type="Circle">
            <direction>0 1 0</direction>
            <emission_rate>5000</emission_rate>
            <circle_x_radius>200</circle_x_radius>
            <circle_z_radius>20</circle_z_radius>
            <dyn type="live_time" dyn_type="fixed"><value>2</value></dyn>
            <dyn type="angle" dyn_type="fixed"><value>30</value></dyn>
            <dyn type="velocity" dyn_type="random"><min>40</min><max>120</max></dyn>
            <dyn type="width" dyn_type="fixed"><value>12</value></dyn>
            <dyn type="height" dyn_type="fixed"><value>12</value></dyn>
        </Emitter>
        <Affector type="LinearForce">
            <force_vector>0 -1 0</force_vector>
            <dyn type="dyn_force" dyn_type="fixed"><value>60</value></dyn>
        </Affector>
        <Affector type="Colour">
            <time_colour>0 1 0.9 0.4 1</time_colour>
            <time_colour>0.6 1 0.45 0.1 0.9</time_colour>
            <time_colour>1 0.6 0.1 0.05 0</time_colour>
        </Affector>
        <Affector type="Scale">
            <dyn type="scale_xyz" dyn_type="fixed"><value>-4</value></dyn>
        </Affector>
    </Technique>
</ParticleSystem>)";

/// A whole frame of that effect in the scene, updated by the scheduler and drawn by its system.
void BillboardParticles(benchmark::State& state) {
    Engine& engine = Engine::shared();
    myCCParticleDataManager* manager = myCCParticleDataManager::SharedParticleDataMgr();
    myCCMyParticleSystem* source =
        manager->ParseScriptWithData(kParticleEffect.data(), kParticleEffect.size(), "bench_particles");
    if (!source) {
        state.SkipWithError("the effect did not parse");
        return;
    }
    source->GetTechnique(0)->GetRender()->SetMaterialTexture("");
    const Ref<myCCMyParticleSystem> system = myCCMyParticleSystem::CopyData(source, nullptr);
    system->SetForceDrawFromPs(true);
    static_cast<myCCBillboardParticleRenderer*>(system->GetTechnique(0)->GetRender())
        ->GetRenderBuffer()
        ->setTexture(engine.texture);
    engine.scene->addChild(system);
    for (int i = 0; i < 180; ++i) engine.frame();  // past the first deaths: births and deaths balance, pools in use
    measureFrames(state, [&](int) { engine.frame(); });
    state.counters["particles"] = system->GetTotalActiveNum();
    engine.clear();
    myCCParticleDataManager::PurgeParticleDataMgr();
}
BENCHMARK(BillboardParticles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quellix
