// Entering and leaving the sample's field again and again, as a player walks in and out of it: the map with its
// terrain, river, rocks and camp fire, a window from a layout file and a particle effect, all made by a script.
// Whatever one round makes, the next finds gone: objects, GL textures, script references, threads, descriptors,
// and (outside the sanitizers, whose allocators keep freed memory) the allocator's bytes in use.
//
// CI runs a few rounds; QUELLIX_MAP_ROUNDS=200 runs more and prints the figures of every twentieth round.

#include <GLES2/gl2.h>
#include <gmock/gmock.h>
#include <malloc.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "effects/particles/particle_data_manager.h"
#include "foundation/io/whole_file.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/scene/game_scene.h"
#include "quellix/sprites/csprite/decoder_media.h"
#include "quellix/sprites/csprite/res_csprite_manager.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/sprite_frame_cache.h"
#include "quellix/sprites/texture_cache.h"
#include "quellix/sprites/texture_decoder.h"
#include "resources/service/engine_clock.h"
#include "resources/service/res_service.h"
#include "support/draw_fixture.h"
#include "support/frames_until.h"
#include "support/lua_fixture.h"
#include "support/sample_writer.h"
#include "support/temp_directory.h"
#include "world/water_effect.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPlainAllocator = false;
#else
constexpr bool kPlainAllocator = true;
#endif

namespace quellix {
namespace {

/// A window of a few controls, as the game's dialogs are made.
constexpr const char* kWindow = R"(<?xml version="1.0" encoding="UTF-8"?>
<Layout>
  <Window Type="CCControl" Name="root">
    <Property Name="ContentSize" Value="{200, 120}"/>
    <Window Type="CCScale9Sprite" Name="frame"><Property Name="PreferredSize" Value="{200, 120}"/></Window>
    <Window Type="CCControl" Name="body"><Property Name="ContentSize" Value="{180, 100}"/></Window>
  </Window>
</Layout>)";

/// What is left of the rounds: every figure must come back, and the allocator's bytes stay flat.
struct Figures {
    uint32_t objects = 0;
    int glTextures = 0;
    unsigned cachedTextures = 0;
    int luaReferences = 0;
    int threads = 0;
    int descriptors = 0;
    size_t heapBytes = 0;
    long residentKiB = 0;

    bool sameCountsAs(const Figures& other) const {
        return objects == other.objects && glTextures == other.glTextures && cachedTextures == other.cachedTextures &&
               luaReferences == other.luaReferences && threads == other.threads && descriptors == other.descriptors;
    }
};

int entriesIn(const char* directory) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) ++count;
    return count;
}

long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::string describe(const Figures& f) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "objects %u, GL textures %d, cached textures %u, Lua references %d, threads %d, descriptors %d, "
                  "heap %zu B, resident %ld KiB",
                  f.objects, f.glTextures, f.cachedTextures, f.luaReferences, f.threads, f.descriptors, f.heapBytes,
                  f.residentKiB);
    return text;
}

/// The engine as the game runs it, minus the Java side: the resource service on its thread, csprites decoded on the
/// texture decoder's workers, particles, the director's scheduler and a window drawn off-screen every frame.
class MapRoundTrips : public LuaTest {
protected:
    MapRoundTrips() {
        setResourceEngineClock([] { return s_engineTime.load(); });
        service = makeRef<myResService>(1);
        service->SetGameRootPath(gameRoot + "/");
        service->SetGameTempRootPath(directory / "tmp");
        service->Start();
        service->AddDevelopFilePack("/", "field");
        setCspriteMedia(&media);
        sprites = myCCResCspriteManager::mysharedCCResCspriteManger();
        myCCSprite::setFileLoader(sprites);
        decoder = myTexDecoder::sharedTexDecoder();
        decoder->Start();
        particles = myCCParticleDataManager::SharedParticleDataMgr();
        particles->SetScriptRootPath("/res/effect");
        particles->SetTextureRootPath("/res/effect");
        myCCWaterEffectManager::SharedWaterEffectMgr()->InitWaterPath("/map/water", "/map/water/mask.csprite", 256,
                                                                      256);
        engine->pushCCObject(director()->getScheduler(), "CCScheduler");
        lua_setglobal(L, "scheduler");
        run(R"(
            counts = {loaded = 0, ensured = 0, windows = 0, entered = 0, left = 0}
            local function count(name) return function() counts[name] = counts[name] + 1 end end
            local function load() map:AsyncLoadTerrianFile('/map/field.map', count('loaded'), count('spare'),
                                                           count('ensured'), function() end) end
            function enter()
                map = CCMapInstance:create(scene, scheduler)
                load()
                map:SetObjectAOICallback(count('entered'), count('left'), function() end, function() end)
                hero = map:CreateObjectInfo(1, 2, ccp(2560, 600), ccp(16, 16))
                window = CCControlLayoutAuxiliary:LoadControlLayoutforfile('/ui/window.layout', count('windows'))
                scene:addToRenderGroup(window, 100, 0, 0)
                fire = CCMyParticleSystem:Create('campfire', scene)
                fire:setPosition(2560, 500, 0)
                fire:SetRenderGroupID(40)
                -- Over the river, where it bends.
                local camera = scene:getCamera()
                camera:setEyeXYZ(2560, 512, CCDirector:sharedDirector():getZEye())
                camera:setCenterXYZ(2560, 512, 0)
            end
            -- Odd rounds clear the map; even ones start loading it again and leave while it loads.
            function leave(round)
                if round % 2 == 1 then map:ClearAllTile() else load() end
                map:DelObjectInfo(hero)
                window:removeFromParentAndCleanup(true)
                fire:removeFromParentAndCleanup(true)
                map:unscheduleAllSelectors()
                map, window, fire, hero = nil, nil, nil, nil
                collectgarbage()
            end
        )");
    }
    ~MapRoundTrips() override {
        run("collectgarbage()");
        CCPoolManager::sharedPoolManager()->pop();
        myCCWaterEffectManager::PurgeWaterEffectMgr();
        myCCParticleDataManager::PurgeParticleDataMgr();
        myCCSprite::setFileLoader(nullptr);
        myCCResCspriteManager::purgeSharedManager();
        myTexDecoder::purgeSharedTexDecoder();
        setCspriteMedia(nullptr);
        myCCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCTextureCache::purgeSharedTextureCache();
        CCShaderCache::purgeSharedShaderCache();
        service->Stop();
        service = nullptr;
        setResourceEngineClock(nullptr);
    }

    static myCCDirector* director() { return myCCDirector::sharedDirector(); }

    void writeFiles() {
        ASSERT_TRUE(runSamplePython({QUELLIX_SAMPLE_MAPS "/field.py", gameRoot}));
        std::filesystem::create_directories(gameRoot + "/ui");
        Bytes packed(compressBound(std::strlen(kWindow)));
        uLongf size = packed.size();
        compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(kWindow),
                 std::strlen(kWindow));
        packed.resize(size);
        ASSERT_TRUE(replaceFile(gameRoot + "/ui/window.layout", packed));
    }

    /// One frame of the game: file answers, decoded images, the resources' and particles' ticks, the scheduler (the
    /// map, actions, blenders), then the scene drawn and the autorelease pool drained.
    void frame(float seconds = 0.016f) {
        s_engineTime += static_cast<uint32_t>(seconds * 1000);
        service->update(0);
        decoder->update(0);
        sprites->update(0);
        particles->update(seconds);
        director()->getScheduler()->update(0.016f);
        draw.clear();
        GLStateCache::invalidate();
        if (scene) scene->visit();
        draw.endFrame();
        // As the frame's swap does: the driver would otherwise keep queueing the terrain's direct draws.
        glFinish();
    }
    bool framesUntil(const std::function<bool()>& done) {
        return runFramesUntil([this] { frame(); }, done);
    }
    /// Frames until the requests and decodes that a round left running have answered: the objects they hold stay
    /// the same over many frames.
    void settle() {
        uint32_t seen = CCObject::liveObjectCount();
        int steady = 0;
        framesUntil([&] {
            const uint32_t now = CCObject::liveObjectCount();
            steady = now == seen ? steady + 1 : 0;
            seen = now;
            return steady >= 50;
        });
    }
    int count(const char* name) {
        lua_getglobal(L, "counts");
        lua_getfield(L, -1, name);
        const int value = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 2);
        return value;
    }
    int luaReferences() {
        int total = 0;
        for (const char* table : {"toluafix_refid_function_mapping", "toluafix_refid_table_mapping"}) {
            lua_getfield(L, LUA_REGISTRYINDEX, table);
            if (lua_istable(L, -1)) {
                for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1)) ++total;
            }
            lua_pop(L, 1);
        }
        return total;
    }
    static int glTextures() {
        int live = 0;
        for (GLuint name = 1; name < 4096; ++name) live += glIsTexture(name) ? 1 : 0;
        return live;
    }
    Figures figures() {
        run("collectgarbage()");
        Figures f;
        f.glTextures = glTextures();
        f.cachedTextures = CCTextureCache::sharedTextureCache()->count();
        // After the texture cache, which the first look creates.
        f.objects = CCObject::liveObjectCount();
        f.luaReferences = luaReferences();
        f.threads = entriesIn("/proc/self/task");
        f.descriptors = entriesIn("/proc/self/fd");
        f.heapBytes = mallinfo2().uordblks;
        f.residentKiB = residentKiB();
        return f;
    }

    /// The last frame as sample_field_water.png in QUELLIX_SCREENSHOTS, when that names a directory.
    void saveScreenshot() {
        const char* shots = std::getenv("QUELLIX_SCREENSHOTS");
        if (!shots) return;
        const int width = 512, height = 256;
        const std::vector<uint8_t> pixels = draw.gl.readPixels();
        // Rows from the top for the image file.
        std::vector<uint8_t> flipped(pixels.size());
        const size_t row = width * 4;
        for (int y = 0; y < height; ++y) std::copy_n(&pixels[(height - 1 - y) * row], row, &flipped[y * row]);
        auto shot = makeRef<CCImage>();
        ASSERT_TRUE(shot->myinitWithImageData(flipped.data(), static_cast<int>(flipped.size()), kImageFormatRawData,
                                              width, height));
        EXPECT_TRUE(shot->saveToFile((std::string(shots) + "/sample_field_water.png").c_str()));
    }

    /// Enters the field, waits until everything is in and on screen, and leaves it.
    void round(int index) {
        scene = CCGameScene::create();
        scene->onEnter();
        engine->pushCCObject(scene.get(), "CCGameScene");
        lua_setglobal(L, "scene");
        run("enter()");
        myCCWaterEffectManager* water = myCCWaterEffectManager::SharedWaterEffectMgr();
        ASSERT_TRUE(framesUntil([&] {
            return count("ensured") == index && count("windows") == index &&
                   water->IsExistWaterElement(scene, "river", 9, 1);
        })) << "round "
            << index << ": ensured " << count("ensured") << ", windows " << count("windows") << "\n"
            << log.take();
        for (int i = 0; i < 5; ++i) frame();
        if (index == 1) saveScreenshot();
        run("leave(" + std::to_string(index) + ")");
        run("scene = nil");
        scene->onExit();
        const CCGameScene* ended = scene.get();
        scene = nullptr;
        // Away long enough for the resources' delayed releases and the particle templates' lifetime.
        for (int i = 0; i < 5; ++i) frame(60);
        settle();
        log.take();
        EXPECT_FALSE(water->HoldsScene(ended)) << "the scene's river went with it";
    }

    static inline std::atomic<uint32_t> s_engineTime = 0;
    TempDirectory directory;
    const std::string gameRoot = directory / "game";
    DrawFixture draw{512, 256};
    Ref<myResService> service;
    DecoderCspriteMedia media;
    myCCResCspriteManager* sprites = nullptr;
    myTexDecoder* decoder = nullptr;
    myCCParticleDataManager* particles = nullptr;
    Ref<CCGameScene> scene;
};

TEST_F(MapRoundTrips, LeavingTheFieldGivesBackEverythingEnteringItTook) {
    ASSERT_TRUE(draw.gl);
    writeFiles();
    const char* asked = std::getenv("QUELLIX_MAP_ROUNDS");
    const int rounds = asked ? std::max(std::atoi(asked), 4) : 6;
    // The first rounds fill the caches that stay: shader programs, the script engine's own tables, the first
    // abandoned load's.
    constexpr int kWarmUp = 3;
    for (int i = 1; i <= kWarmUp; ++i) round(i);
    const Figures settled = figures();
    std::printf("after %d rounds: %s\n", kWarmUp, describe(settled).c_str());
    Figures last = settled;
    for (int i = kWarmUp + 1; i <= rounds; ++i) {
        round(i);
        if (HasFatalFailure()) return;
        last = figures();
        // A worker that a loaded machine held back may still hand its last object over: a leak stays, a straggler
        // arrives within a few more settled stretches.
        for (int again = 0; again < 20 && !last.sameCountsAs(settled); ++again) {
            settle();
            last = figures();
        }
        if (i % 20 == 0) std::printf("after %d rounds: %s\n", i, describe(last).c_str());
        ASSERT_TRUE(last.sameCountsAs(settled))
            << "round " << i << ": " << describe(last) << "\nafter warm-up " << describe(settled);
    }
    std::printf("after %d rounds: %s\n", rounds, describe(last).c_str());
    EXPECT_EQ(count("loaded"), rounds) << "the loads that rounds abandoned while loading call nothing";
    EXPECT_EQ(count("entered"), count("left")) << "every object that came into view went out of it";
    if (kPlainAllocator) {
        // Flat: what the map, its textures or a window leak in a round is tens of kilobytes at least. The
        // allowance covers the allocator's own bookkeeping, which drifts by about a kilobyte a round.
        const long grown = static_cast<long>(last.heapBytes) - static_cast<long>(settled.heapBytes);
        EXPECT_LT(grown, 64 * 1024 + 2 * 1024 * (rounds - kWarmUp)) << describe(last);
    }
}

}  // namespace
}  // namespace quellix
