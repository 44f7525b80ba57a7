// What the world and the game protocol cost, with no floor yet: a long path search, the longest frame while a map
// loads and the messages the scripts can take in.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine.h"
#include "quellix/scene/game_scene.h"
#include "resources/service/res_service.h"
#include "shell/composition.h"
#include "shell/lua/lua_engine.h"
#include "shell/network/protocal_analyzer.h"
#include "support/sample_writer.h"
#include "support/temp_directory.h"
#include "world/a_star_find_path.h"
#include "world/map_instance.h"

namespace quellix {
namespace {

/// A path from one corner of a 512 x 512 grid to the other, through a tenth of its cells blocked at random and a
/// wall across the middle with a gap at its far end.
void PathAcrossTheGrid(benchmark::State& state) {
    constexpr int kSize = 512;
    std::vector<uint8_t> zones(kSize * kSize, 0);
    std::mt19937 random(11);
    for (uint8_t& zone : zones) zone = random() % 10 == 0 ? kZoneBlocked : 0;
    for (int x = 0; x < kSize - 8; ++x) zones[static_cast<size_t>(x * kSize + kSize / 2)] = kZoneBlocked;
    zones.front() = zones.back() = 0;
    myAStarFindPath grid;
    grid.Init(zones.data(), kSize, kSize);
    std::vector<AStar::Point> points;
    for (auto _ : state) {
        grid.Reset();
        points.clear();
        if (!grid.FindWay({0, 0}, {kSize - 1, kSize - 1}, false)) {
            state.SkipWithError("no path");
            return;
        }
        grid.GenerateInflexPoint(&points, 0);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["way_points"] = static_cast<double>(points.size());
}
BENCHMARK(PathAcrossTheGrid)->Unit(benchmark::kMillisecond);

/// Notes that the map has loaded.
class MapLoaded final : public ITerrianLoadCallBack {
public:
    void LoadTerrianFinish() override { finished = true; }
    void LoadTerrianProgress(unsigned, unsigned, double) override {}
    void Free() override {}

    bool finished = false;
};

/// The longest frame of the director while the sample's field map loads into a game scene: its file is read and
/// parsed on the loading threads, then its tiles, effects and terrain chunks come in over the following frames.
/// Each iteration loads the map into a new scene, with the caches emptied, and reports its longest frame, up to 60
/// frames past the load.
void LongestFrameWhileAMapLoads(benchmark::State& state) {
    Engine& engine = Engine::shared();
    // Written once: the service keeps the pack, with the folder it was made on, for the whole program.
    static const TempDirectory directory;
    static const bool written = runSamplePython({QUELLIX_SAMPLE_MAPS "/field.py", directory.path()}) && [] {
        myResService* service = myResService::sharedResService();
        service->SetGameRootPath(directory.path() + "/");
        service->AddDevelopFilePack("/", "bench_field");
        return true;
    }();
    if (!written) {
        state.SkipWithError("the sample's map maker failed");
        return;
    }
    using Clock = std::chrono::steady_clock;
    int frames = 0;
    size_t tiles = 0;
    for (auto _ : state) {
        const Ref<CCGameScene> game = CCGameScene::create();
        engine.director->replaceScene(game);
        engine.frame();
        const Ref<myCCMapInstance> map = myCCMapInstance::create(game, engine.director->getScheduler());
        MapLoaded loaded;
        map->AsyncLoadTerrianFile("/map/field.map", &loaded);
        double longest = 0;
        int after = 0;
        frames = 0;
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
        while (after < 60 && Clock::now() < deadline) {
            const Clock::time_point start = Clock::now();
            engine.frame();
            longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
            ++frames;
            if (loaded.finished) ++after;
        }
        tiles = map->GetTileCount();
        if (!loaded.finished || tiles == 0) {
            state.SkipWithError("the map did not load");
            break;
        }
        state.SetIterationTime(longest);
        map->CancelAsyncLoad();
        // The next load finds no texture or frame of this one in the caches.
        engine.director->replaceScene(engine.scene);
        engine.frame();
        engine.director->purgeCachedData();
    }
    state.counters["frames"] = frames;
    state.counters["tiles"] = static_cast<double>(tiles);
    engine.director->replaceScene(engine.scene);
    engine.frame();
}
BENCHMARK(LongestFrameWhileAMapLoads)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

/// Game messages of 24 bytes handed from the connection's frames to the scripts' `OnNetRecv`, which reads every
/// field of each.
void MessagesIntoScripts(benchmark::State& state) {
    composeSubsystems();
    myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
    engine->executeString(R"(
        received = 0
        function OnNetRecv(type, id)
            local a, b, c = Protocal.ReadInt(), Protocal.ReadShort(), Protocal.ReadFloat()
            local name = Protocal.ReadString(10)
            received = received + 1
        end)");
    myProtocalAnalyzer analyzer;
    analyzer.Init(engine, nullptr);
    // A plain message: its type word, an int, a short, a float and a string of ten bytes.
    std::string body(4 + 4 + 2 + 4 + 10, '\0');
    body[0] = 7;
    body[14] = 'x';
    for (auto _ : state) analyzer.OnRecv(1, body.data(), static_cast<int>(body.size()));
    state.SetItemsProcessed(state.iterations());
    engine->executeString("OnNetRecv = nil; received = nil");
}
BENCHMARK(MessagesIntoScripts);

}  // namespace
}  // namespace quellix
