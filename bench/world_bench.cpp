// What the world and the game protocol cost, with no floor yet: a long path search and the messages the scripts
// can take in.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "shell/composition.h"
#include "shell/lua/lua_engine.h"
#include "shell/network/protocal_analyzer.h"
#include "world/a_star_find_path.h"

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
