/*
 * Loads maps, moves the view and the main role, and checks what a map instance tells its
 * callbacks, mostly from Lua chunks and partly through the C++ class. The fixture writes two
 * sample maps to a temporary directory, starts a resource service on them and hands a scene and a
 * scheduler to the scripts. Loads report over several frames, so a test starts one, runs frames
 * and then reads the script tables that the callbacks filled. Reference counts and the number of
 * held script functions show who keeps the map, its scene and its callbacks alive. Further tests
 * use the same fixture for the tile map, water and parallax bindings.
 */
#include "world/map_instance.h"

#include <tolua++.h>

#include <functional>

#include "effects/particles/particle_system.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/base/scheduler.h"
#include "quellix/scene/game_scene.h"
#include "resources/service/res_service.h"
#include "support/frames_until.h"
#include "support/lua_fixture.h"
#include "support/sample_formats.h"
#include "support/sample_writer.h"
#include "support/service_fixture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

// 128 x 64 world units in terrain cells of 64 and zone cells of 32: 4 x 2 zone cells, column by column, of which
// (1, 0) and (1, 1) are blocked, so that the only way from (0, 0) to (3, 0) is none at all, and (2, 1) is safe.
constexpr const char* kField = R"({"tile_size": 64, "terrain": "field", "width": 128, "height": 64,
    "mini_map": {"height": 16, "width": 32, "resource": "mini.jpg"},
    "grids": [{"column": 1, "row": 1, "flags": 4}, {"column": 2, "row": 1}],
    "sprites": [{"kind": 3, "resource": "house.csprite", "left": 10, "top": 20, "right": 30, "bottom": 41},
                {"kind": 1, "resource": "tree.csprite", "left": 40, "top": 10, "right": 50, "bottom": 30}],
    "particles": [{"kind": 5, "resource": "smoke", "centre_x": 4, "centre_y": 6}],
    "waters": [{"name": "lake", "alpha": 0.5, "cells": "0,0;1,0"}],
    "zones": [0, 0, 1, 1, 0, 4, 0, 0]})";
// 64 x 64: 2 x 2 open zone cells.
constexpr const char* kSmall = R"({"tile_size": 32, "width": 64, "height": 64, "zones": [0, 0, 0, 0]})";

/// A map driven from the scripts, on a scheduler and a resource service of the test's own, with the scene given
/// to the scripts as `scene` and the scheduler as `scheduler`.
class MapScripts : public LuaTest {
protected:
    MapScripts() {
        // The clock reads a global that outlives the test, so it starts from zero here and the
        // destructor takes the clock out again.
        g_testEngineTime = 0;
        setResourceEngineClock([] { return g_testEngineTime.load(); });
        service = makeRef<myResService>(1);
        service->SetGameRootPath(gameRoot + "/");
        service->SetGameTempRootPath(directory / "tmp");
        service->Start();
        service->AddDevelopFilePack("/map", "develop");
        runSampleWriter("map", gameRoot + "/map/field.map", kField);
        runSampleWriter("map", gameRoot + "/map/small.map", kSmall);
        scene = CCGameScene::create();
        engine->pushCCObject(scene.get(), "CCGameScene");
        lua_setglobal(L, "scene");
        engine->pushCCObject(scheduler.get(), "CCScheduler");
        lua_setglobal(L, "scheduler");
        // `count(name)` makes a callback that adds one to `calls[name]` and replaces `last` with
        // its arguments. `last` is shared by all names, so it holds the arguments of whichever
        // counted callback ran latest.
        run(R"(
            calls = {}
            function count(name) return function(...) calls[name] = (calls[name] or 0) + 1; last = {...} end end
        )");
    }
    ~MapScripts() override {
        // As the director does at the end: a map's update entry holds the map, which holds the scheduler.
        scheduler->unscheduleAll();
        // The script's handle goes before the pool is popped, and both before the service stops,
        // so that whatever is destroyed here goes while the service still runs.
        run("map = nil collectgarbage()");
        CCPoolManager::sharedPoolManager()->pop();
        service->Stop();
        service = nullptr;
        setResourceEngineClock(nullptr);
    }

    /// Frames until `done` holds; false after 20 s.
    bool framesUntil(const std::function<bool()>& done) {
        return runFramesUntil([this] { frame(); }, done);
    }
    // The service goes first, so that what its update delivers is there for the map's scheduled
    // update in the same frame.
    void frame() {
        service->update(0);
        scheduler->update(0.016f);
    }
    // A name that was never counted is nil in the table, which `lua_tointeger` turns into 0. Both
    // the table and the value are popped, so polling this every frame does not grow the Lua stack.
    int calls(const char* name) {
        lua_getglobal(L, "calls");
        lua_getfield(L, -1, name);
        const int count = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 2);
        return count;
    }

    // `gameRoot` is initialised from the directory, so the two must stay in this order. As the
    // first member, the directory is also destroyed after the others.
    TempDirectory directory;
    const std::string gameRoot = directory / "game";
    Ref<myResService> service;
    Ref<myCCScheduler> scheduler = makeRef<myCCScheduler>();
    Ref<CCGameScene> scene;
};

TEST_F(MapScripts, LoadsAMapWithItsSizesTilesAndZonesAndCallsEachCallbackOnce) {
    run(R"(
        map = CCMapInstance:create(scene, scheduler)
        map:AsyncLoadTerrianFile('/map/field.map', count('loaded'), count('spare'), count('info'), count('progress'))
    )");
    EXPECT_TRUE(framesUntil([&] { return calls("loaded") > 0; }));
    // The info callback comes after the loaded one, so once it has run, `last` holds its arguments
    // and not those of the loaded callback.
    ASSERT_TRUE(framesUntil([&] { return calls("info") > 0; }));
    // A few more frames give a repeated callback the time to show itself; without them a count of
    // 1 would mean "at least once".
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(calls("loaded"), 1);
    EXPECT_EQ(calls("info"), 1);
    EXPECT_EQ(calls("spare"), 0);
    EXPECT_EQ(calls("progress"), 0) << "nothing is stale without a difference list";
    // Cell (column, row) is entry column * 2 + row of the zones: (2, 1) is entry 5, value 4, and
    // (1, 1) is entry 3, value 1. Fractions fall into their cell, as (1.9, 1.5) into (1, 1), and
    // column 4, outside the grid, reads as 1. FindWay returns a flat list of x and y, both ends
    // included, and an empty one when there is no way or start and end share a cell. Without zone
    // info, cell (1, 0) reads as 2, neither blocked nor a safe area.
    run(R"(
        assert(last[1] == true)
        assert(map:GetSceneWidth() == 128 and map:GetSceneHeight() == 64 and map:GetTileSize() == 64)
        assert(map:GetMiniMapWidth() == 32 and map:GetMiniMapHeight() == 16 and map:GetMiniMapRes() == 'mini.jpg')
        assert(map:GetMiniMapBaseRes() == '')
        assert(not map:IsBlock(ccp(0, 0)) and map:IsBlock(ccp(1, 0)) and map:IsBlock(ccp(1.9, 1.5)))
        assert(map:IsSafeArea(ccp(2, 1)) and map:GetZoneInfo(ccp(2, 1)) == 4 and map:GetZoneInfo(ccp(4, 0)) == 1)
        assert(#map:FindWay(ccp(0, 0), ccp(3, 0), 0, false) == 0, 'walled off')
        map:ResetZone(ccp(1, 1), 0)
        assert(map:IsBlock(ccp(1, 1)), 'ResetZone changes the path grid only')
        local way = map:FindWay(ccp(0, 0), ccp(3, 0), 0, false)
        assert(#way >= 4 and way[1] == 0 and way[2] == 0 and way[#way - 1] == 3 and way[#way] == 0)
        assert(#map:FindWay(ccp(2, 1), ccp(2.5, 1.5), 0, false) == 0, 'the same cell')
        map:SetUseZoneInfo(0)
        assert(map:GetZoneInfo(ccp(1, 0)) == 2 and not map:IsBlock(ccp(1, 0)) and not map:IsSafeArea(ccp(1, 0)))
    )");
    auto* map = static_cast<myCCMapInstance*>(nullptr);
    lua_getglobal(L, "map");
    // A borrowed pointer: the map lives on through its entry in the scheduler, not through the
    // script's handle, so this stays valid as long as nothing unschedules the map.
    map = static_cast<myCCMapInstance*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(map, nullptr);
    // The two entries under `grids` in the file add nothing to this count.
    EXPECT_EQ(map->GetTileCount(), 5u) << "two sprites, a particle and two water cells";
    // The name gives the water's number, counted from 1, then column and row. Column 1 starts at 1
    // * 64 = 64, and row 0 is the top one, so its upper edge is the world height, 64.
    const TerrianSegInfo* water = map->GetTile("ter_water_1_1_0");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->box.min.x, 64);
    EXPECT_EQ(water->box.max.y, 64);
    EXPECT_TRUE(water->rendered) << "the view before the first visit covers the world";
    ASSERT_NE(map->GetTile("ter_sprite_1"), nullptr);
    // x is (10 + 30) / 2 = 20. The file measures y from the top, so the middle, (20 + 41) / 2 = 30
    // in whole numbers, becomes 64 - 30 = 34.
    EXPECT_EQ(map->GetTile("ter_sprite_1")->position, (kmVec2{20, 34}));
    const TerrianSegInfo* tree = map->GetTile("ter_sprite_2");
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->node);
    EXPECT_EQ(tree->node->numberOfRunningActions(), 1u) << "an animated sprite plays its csprite";
    const TerrianSegInfo* smoke = map->GetTile("ter_partical_1");
    ASSERT_NE(smoke, nullptr);
    const auto* effect = dynamic_cast<const myCCMyParticleSystem*>(smoke->node.get());
    ASSERT_NE(effect, nullptr) << "an effect in view is playing";
    EXPECT_EQ(effect->GetTemplateName(), "smoke");
    EXPECT_TRUE(effect->IsCycle());
    map->SetCameraBox({{5000, 5000, 0}, {5100, 5100, 0}});
    // The new view is applied at once, without a frame. The record of the effect stays in the map
    // and just gives up its node, which is why `smoke` can still be read.
    map->UpdateTerrianNode();
    EXPECT_EQ(smoke->node, nullptr) << "and leaves with the view";
}

TEST_F(MapScripts, LoadsASecondMapIntoTheSameInstanceAlsoFromInsideTheCallback) {
    // The second load starts while the first one is still inside its loaded callback. The map must
    // take over the new set of functions there and not go on to the old info function when the
    // callback returns.
    run(R"(
        map = CCMapInstance:create(scene, scheduler)
        map:AsyncLoadTerrianFile('/map/field.map', function()
            count('first')()
            map:AsyncLoadTerrianFile('/map/small.map', count('second'), count('spare'), count('info2'), count('p2'))
        end, count('spare'), count('info1'), count('p1'))
    )");
    ASSERT_TRUE(framesUntil([&] { return calls("info2") > 0; }));
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(calls("first"), 1);
    EXPECT_EQ(calls("second"), 1);
    EXPECT_EQ(calls("info1"), 0) << "a load replaced from its own callback starts no ensuring";
    EXPECT_EQ(calls("info2"), 1);
    // Cell (1, 0) is open in the small map and blocked in the field, so it tells whether the zones
    // were replaced along with the sizes, here and after the third load.
    run(R"(
        assert(map:GetSceneWidth() == 64 and map:GetTileSize() == 32 and not map:IsBlock(ccp(1, 0)))
        map:AsyncLoadTerrianFile('/map/field.map', count('third'), count('spare'), count('info3'), count('p3'))
    )");
    ASSERT_TRUE(framesUntil([&] { return calls("info3") > 0; }));
    EXPECT_EQ(calls("third"), 1);
    run("assert(map:GetSceneWidth() == 128 and map:IsBlock(ccp(1, 0)))");
}

// A failure takes the same path as a success: the loaded callback still runs, and the info
// callback carries the result as its first argument. With no zones loaded, even cell (0, 0) counts
// as blocked.
TEST_F(MapScripts, ReportsAMissingMapFileAsFailedOnce) {
    run(R"(
        map = CCMapInstance:create(scene, scheduler)
        map:AsyncLoadTerrianFile('/map/none.map', count('loaded'), count('spare'), count('info'), count('progress'))
    )");
    ASSERT_TRUE(framesUntil([&] { return calls("info") > 0; }));
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(calls("loaded"), 1);
    EXPECT_EQ(calls("info"), 1);
    run("assert(last[1] == false and map:GetSceneWidth() == 0 and map:IsBlock(ccp(0, 0)))");
}

TEST_F(MapScripts, ReportsObjectsAndZonesEnteringAndLeavingOnceEachAlsoWhenACallbackDeletesThem) {
    // The second registration adds to the first instead of replacing it, so both are told of
    // object 1. Its enter callback then deletes object 2 in the middle of the reporting. `victim`
    // is already assigned by then, because creating objects reports nothing until the next frame.
    run(R"(
        map = CCMapInstance:create(scene, scheduler)
        events = {}
        local function note(kind) return function(a, b) events[#events + 1] = kind .. a .. ',' .. b end end
        map:SetObjectAOICallback(note('in'), note('out'), note('zin'), note('zout'))
        map:SetObjectAOICallback(function(a, b)
            events[#events + 1] = 'second' .. a
            if a == 1 then map:DelObjectInfo(victim) end
        end, count('x'), count('x'), count('x'))
        seen = map:CreateObjectInfo(1, 10, ccp(0, 0), ccp(5, 5))
        victim = map:CreateObjectInfo(2, 20, ccp(5, 0), ccp(5, 5))
        zone = map:CreateZoneInfo(3, 30, ccp(100, 100), ccp(10, 10))
        assert(#events == 0, 'reported at the next commit only')
        map:SetMainRolePos(100, 100)
    )");
    frame();
    // Object 2 may be deleted before its enter was told, giving 0 and 0, or after, giving 1 and 1;
    // both pass, while an enter without a leave fails. Deleting object 1 later tells its leave at
    // once, without a frame, and a second deletion returns false.
    run(R"(
        local text = table.concat(events, ' ')
        assert(map:IsObjectActive(seen) and not map:IsObjectActive(victim) and map:IsObjectActive(zone), text)
        local counts = {}
        for _, e in ipairs(events) do counts[e] = (counts[e] or 0) + 1 end
        assert(counts['in1,10'] == 1 and counts['zin3,30'] == 1 and counts['second1'] == 1, text)
        assert((counts['in2,20'] or 0) == (counts['out2,20'] or 0), 'every enter of the deleted one has its leave: ' .. text)
        events = {}
        assert(map:DelObjectInfo(seen) and not map:DelObjectInfo(seen))
        assert(events[1] == 'out1,10' and #events == 1, table.concat(events, ' '))
        map:SetMainRolePos(500, 500)
    )");
    // The zone spans 90 to 110 on both axes, so a main role at (500, 500) has left it; the leave
    // is told in this frame.
    frame();
    // Unlike DelObjectInfo for an object already gone, DelTile returns true for a name the map
    // does not know. The two enters in a row are both told: these direct calls do not check
    // whether the state changes.
    run(R"(
        assert(events[2] == 'zout3,30', table.concat(events, ' '))
        assert(map:DelTile('unknown'))
        -- A script's own calls mark the record and are told to every callback, in whatever state it is.
        events = {}
        map:SceneObjectLeaveAOI(zone)
        map:SceneObjectEnterAOI(zone)
        map:SceneObjectEnterAOI(zone)
        assert(map:IsObjectActive(zone))
        map:SceneObjectLeaveAOI(zone)
        assert(not map:IsObjectActive(zone))
        assert(table.concat(events, ' ') == 'zout3,30 zin3,30 zin3,30 zout3,30', table.concat(events, ' '))
    )");
}

TEST_F(MapScripts, FetchesStaleFilesFromTheServerWithProgress) {
    FileServer server;
    std::string stale;
    for (int i = 0; i < 60; ++i)
        stale += (i ? "," : "") + std::string(R"({"path": "/ui/f)") + std::to_string(i) + R"(.txt", "version": 3})";
    writeVersionList(gameRoot + "/version/remote/main.wvf", R"({"entries": [)" + stale + "]}");
    service->SetRemoteUrlPath(server.url("/cdn/"));
    service->SetRemoteUrlPath2(server.url("/cdn/"));
    service->AddRawFilePack("/ui", "main");
    for (int i = 0; i < 60; ++i) {
        const std::string path = "/ui/f" + std::to_string(i) + ".txt";
        // File 59 is listed as stale but never put on the server, so its request has to fail. Its
        // size of 0 keeps it out of the total checked below.
        const std::string body = i == 59 ? "" : "content " + std::to_string(i);
        if (i != 59) server.put("/cdn" + path, body);
        service->AddDiffSouceInfo({0, static_cast<uint32_t>(body.size()), path, ""});
    }
    service->StartHttpThread(4);
    // The names lack the leading slash that the difference list has; the map must still match
    // them, or neither the entry count nor the total size would come out right.
    run(R"(
        map = CCMapInstance:create(scene, scheduler)
        for i = 0, 59 do map:AddSceneResInfo('ui/f' .. i .. '.txt') end
        progress = {}
        map:AsyncLoadTerrianFile('/map/small.map', count('loaded'), count('spare'), count('info'), function(...)
            progress[#progress + 1] = {...}
        end)
    )");
    auto* map = static_cast<myCCMapInstance*>(nullptr);
    lua_getglobal(L, "map");
    map = static_cast<myCCMapInstance*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    unsigned mostInFlight = 0;
    // The condition doubles as a probe: whenever it is evaluated, it notes the highest number of
    // requests in flight, which must stay within the map's limit.
    ASSERT_TRUE(framesUntil([&] {
        mostInFlight = std::max(mostInFlight, map->GetRequestsInFlight());
        return calls("info") > 0;
    }));
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(map->GetEnsureEntryCount(), 60u);
    EXPECT_LE(mostInFlight, myCCMapInstance::kMaxEnsureRequests);
    EXPECT_EQ(calls("info"), 1);
    // The progress function does not go through `count`, so `last` still holds the info callback's
    // arguments. Argument 5 of a progress call is the number of entries; argument 4 moves towards
    // it and ends below it because of file 59. Argument 2 is the total: files 0 to 9 have 9 bytes
    // and files 10 to 58 have 10, so 90 + 490 = 580 bytes, divided by 1048576.
    run(R"(
        assert(last[1] == false, 'one file is missing on the server')
        assert(#progress > 0)
        local first, final = progress[1], progress[#progress]
        assert(first[5] == 60 and final[5] == 60 and final[4] < 60 and first[4] <= final[4])
        assert(math.abs(first[2] - (10 * 9 + 49 * 10) / 1048576) < 1e-9, 'the total of the entries, in MiB')
    )");
}

}  // namespace
}  // namespace quellix

namespace quellix {
namespace {

/// The script functions the engine still holds for native code.
int heldFunctions(lua_State* L) {
    // The registry table has one entry for each function held; without the table the count is 0.
    // `lua_next` needs the previous key on the stack, so the loop pops just the value, and the
    // last pop removes whatever the field lookup pushed.
    lua_getfield(L, LUA_REGISTRYINDEX, "toluafix_refid_function_mapping");
    int count = 0;
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            ++count;
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return count;
}

TEST_F(MapScripts, GivesBackEveryScriptFunctionOnceItCanNoLongerBeCalled) {
    // Counts are compared with this starting value, so functions held before the test do not
    // matter.
    const int before = heldFunctions(L);
    run(R"(
        map = CCMapInstance:create(scene, scheduler)
        map:AsyncLoadTerrianFile('/map/small.map', count('loaded'), count('spare'), count('info'), count('progress'))
    )");
    EXPECT_EQ(heldFunctions(L), before + 3) << "the spare function goes at once";
    ASSERT_TRUE(framesUntil([&] { return calls("info") > 0; }));
    EXPECT_EQ(heldFunctions(L), before + 2) << "the loaded function goes once called";
    // The info and progress functions of the finished load are still held, and these four come on
    // top: 2 + 4 = 6.
    run("map:SetObjectAOICallback(count('a'), count('b'), count('c'), count('d'))");
    EXPECT_EQ(heldFunctions(L), before + 6);
    run("map:ClearAllTile()");
    EXPECT_EQ(heldFunctions(L), before + 2) << "clearing drops the area-of-interest callbacks";
    // The last two functions go with the map itself, so everything that could keep it has to let
    // go: the scheduler's entry, the script's handle and the autorelease pool.
    run("map:unscheduleAllSelectors() map = nil collectgarbage() collectgarbage()");
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(heldFunctions(L), before);
}

TEST_F(MapScripts, StopsUsingASceneThatHasEnded) {
    const uint32_t held = scene->retainCount();
    Ref<myCCMapInstance> map = myCCMapInstance::create(scene, scheduler);
    EXPECT_EQ(scene->retainCount(), held) << "the map does not retain its scene";
    kmVec2 centre{0, 0}, half{5, 5};
    const unsigned object = map->CreateObjectInfo(1, 2, centre, half);
    frame();
    EXPECT_TRUE(map->IsObjectActive(object));
    const kmAABB before = map->GetCameraBox();
    // The fixture's reference goes first, then popping the pool drops what was still held there.
    // As the map does not retain the scene, this ends it, and the map has to notice by itself.
    scene = nullptr;
    CCPoolManager::sharedPoolManager()->pop();
    frame();
    EXPECT_EQ(map->GetScene(), nullptr);
    // Without a scene there is nothing to pick through, and 0 stands for no object.
    EXPECT_EQ(map->GetPickObject(0, 0, 0), 0u);
    // While the scene lives, the map's update sets the view. Now the box given here must survive
    // the frame, merely widened by the load extent, so its left edge is 1000 less that extent.
    map->SetCameraBox({{1000, 1000, 0}, {1001, 1001, 0}});
    frame();
    EXPECT_EQ(map->GetCameraBox().min.x, 1000 - myCCMapInstance::kDefaultLoadExtent)
        << "update no longer moves the view: " << before.min.x;
}

TEST_F(MapScripts, TheSchedulersEntryKeepsTheMapUntilTheScriptsUnscheduleIt) {
    // The map retains its scheduler and the scheduler's entry retains the map. This count, taken
    // before the map exists, shows when that cycle is closed and when it is broken.
    const uint32_t held = scheduler->retainCount();
    run("map = CCMapInstance:create(scene, scheduler)");
    CCPoolManager::sharedPoolManager()->pop();
    frame();
    // The scripts' handle does not hold the map: the entry does, also after the map's scene has ended.
    scene = nullptr;
    CCPoolManager::sharedPoolManager()->pop();
    frame();
    // Setting a value and reading it back through the handle shows that the map is still alive,
    // although neither the pool nor a scene is left to keep it.
    run("map:SetTileLogicWidth(16) assert(map:GetLogicTileWidth() == 16)");
    EXPECT_EQ(scheduler->retainCount(), held + 1);
    // Removing the map during play: it goes at once, from inside its own call, and lets go of the scheduler.
    run("map:unscheduleAllSelectors() assert(not pcall(map.GetLogicTileWidth, map)) map = nil");
    // The failing `pcall` above shows that the handle is dead as soon as the map is unscheduled.
    // With the entry gone the map is destroyed, and its reference to the scheduler goes too.
    EXPECT_EQ(scheduler->updateTargets().size(), 0u);
    EXPECT_EQ(scheduler->retainCount(), held);
}

}  // namespace
}  // namespace quellix

namespace quellix {
namespace {

TEST_F(MapScripts, ScriptsReachTheWaterManagerTileMapsAndParallaxNodes) {
    // The path comes back with a closing slash. The second tile has GID 2 but no node, since no
    // tileset can draw it. The parallax node stands at 0, so the child's position is 0 * 0.5 plus
    // its offset, (1, 2).
    run(R"(
        local water, mask = CCWaterEffectManager:SharedWaterEffectMgr():InitWaterPath('water', 'water/mask.csprite', 256, 256)
        assert(water == 'water/' and mask == 'water/mask.csprite', tostring(water))
        -- A layer without a tileset keeps its tiles but draws none.
        local map = CCTMXTiledMap:createWithXML([[<map orientation="orthogonal" width="2" height="1" tilewidth="4"
            tileheight="4"><properties><property name="music" value="calm"/></properties>
            <layer name="ground" width="2" height="1"><data encoding="base64">AQAAAAIAAAA=</data></layer></map>]], '')
        assert(map and map:propertyNamed('music') == 'calm')
        local layer = map:layerNamed('ground')
        assert(layer:tileGIDAt(ccp(1, 0)) == 2 and layer:tileAt(ccp(1, 0)) == nil and layer:getLayerName() == 'ground')
        assert(CCTileMapAtlas:create('tiles.png', 'missing.tga', 4, 4) == nil)
        local parallax = CCParallaxNode:create()
        local child = CCNode:create()
        parallax:addChild(child, 0, ccp(0.5, 0.5), ccp(1, 2))
        assert(child:getPositionX() == 1 and child:getPositionY() == 2)
    )");
}

TEST_F(MapScripts, ScriptsReadTheTMXRecords) {
    // Tile id 1 of the tileset starting at 1 has GID 2, hence the index 2 in the tile properties.
    // GID 5 is index 4, column 1 and row 1, so x = 2 + 9 = 11 and y = 2 + 5 = 7. Opacity 0.5 gives
    // 127, rounded down, and 300 is capped at 255. A layer's offset stays in tiles, while a
    // group's is scaled: 1 * 8 = 8. The gate's x is 3 + 8 = 11, and its y is flipped: 4 - 1 - 1 =
    // 2.
    run(R"(
        -- Two tilesets, a hidden layer, an object group whose shapes' points are passed over.
        local xml = [[<map version="1.0" orientation="isometric" width="2" height="1" tilewidth="8" tileheight="4">
            <properties><property name="music" value="calm"/></properties>
            <tileset firstgid="1" name="ground" tilewidth="8" tileheight="4" spacing="1" margin="2">
                <image source="ground.png" width="30" height="20"/>
                <tile id="1"><properties><property name="kind" value="grass"/></properties></tile>
            </tileset>
            <tileset firstgid="9" name="walls" tilewidth="8" tileheight="8"><image source="walls.png" width="16" height="16"/></tileset>
            <layer name="hidden" width="2" height="1" visible="0" opacity="0.5" x="1" y="2">
                <properties><property name="depth" value="3"/></properties>
                <data encoding="base64">AQAAAAoAAAA=</data></layer>
            <objectgroup name="spawns" x="1" y="0"><properties><property name="team" value="red"/></properties>
                <object name="gate" type="door" x="3" y="1" width="2" height="1">
                    <polygon points="0,0 4,0 4,4"/>
                    <properties><property name="locked" value="yes"/></properties></object>
                <object name="path" x="0" y="0"><polyline points="0,0 8,2"/></object>
            </objectgroup></map>]]
        local info = CCTMXMapInfo:formatWithXML(xml, 'maps')
        assert(info and CCTMXMapInfo:formatWithXML('<map', '') == nil)
        assert(info:getOrientation() == 2 and info:getMapSize().width == 2 and info:getTileSize().height == 4)
        assert(info:propertyNamed('music') == 'calm' and info:getProperties().music == 'calm')
        assert(info:getTileProperties()[2].kind == 'grass' and info:getResources() == 'maps')

        local tilesets = info:getTilesets()
        assert(#tilesets == 2 and tilesets[1]:getName() == 'ground' and tilesets[2]:getFirstGid() == 9)
        local ground = tilesets[1]
        assert(ground:getSpacing() == 1 and ground:getMargin() == 2 and ground:getSourceImage() == 'maps/ground.png')
        -- Three columns fit (30 - 4 + 1) / 9: GID 5 is the second of the second row.
        local rect = ground:rectForGID(5)
        assert(rect.origin.x == 11 and rect.origin.y == 7 and rect.size.width == 8, rect.origin.x .. ' ' .. rect.origin.y)
        ground:setMargin(0)
        assert(ground:getMargin() == 0)

        local layers = info:getLayers()
        local hidden = layers[1]
        assert(#layers == 1 and hidden:getName() == 'hidden' and not hidden:getVisible())
        assert(hidden:getOpacity() == 127 and hidden:getOffset().x == 1 and hidden:getOffset().y == 2)
        assert(hidden:getLayerSize().width == 2 and hidden:getOwnTiles() and hidden:propertyNamed('depth') == '3')
        local tiles = hidden:getTiles()
        assert(#tiles == 2 and tiles[1] == 1 and tiles[2] == 10)
        hidden:setOpacity(300)
        assert(hidden:getOpacity() == 255)

        local groups = info:getObjectGroups()
        local spawns = groups[1]
        assert(#groups == 1 and spawns:getGroupName() == 'spawns' and spawns:getPositionOffset().x == 8)
        assert(spawns:propertyNamed('team') == 'red' and spawns:getProperties().team == 'red')
        local objects = spawns:getObjects()
        assert(#objects == 2 and objects[2].name == 'path')
        local gate = spawns:objectNamed('gate')
        assert(gate.type == 'door' and gate.x == '11' and gate.y == '2' and gate.locked == 'yes', gate.y)
        assert(gate.points == nil and spawns:objectNamed('none') == nil)

        -- The tiled map hands out the same records.
        local map = CCTMXTiledMap:createWithXML(xml, 'maps')
        assert(map and map:objectGroupNamed('spawns'):getGroupName() == 'spawns' and map:objectGroupNamed('x') == nil)
        assert(map:getMapOrientation() == 2 and map:getMapSize().width == 2 and map:propertiesForGID(2).kind == 'grass')
        assert(map:propertiesForGID(7) == nil and map:getProperties().music == 'calm')
        assert(#map:getObjectGroups() == 1 and map:getMapInfo():getTilesets()[2]:getName() == 'walls')
        assert(map:layerNamed('hidden') == nil, 'a hidden layer has no node')
        local made = CCTMXTilesetInfo:create()
        made:setTileSize(CCSize(4, 4))
        made:setImageSize(CCSize(8, 8))
        made:setFirstGid(1)
        assert(made:rectForGID(4).origin.x == 4 and made:rectForGID(4).origin.y == 4)
    )");
}

}  // namespace
}  // namespace quellix

namespace quellix {
namespace {

/// Counts what one registration is told.
class CountingCallback final : public ITerrianObjectAOICallBack {
public:
    // Keeps a reference to the counts, not a copy, so the test can read them after the callback
    // has deleted itself.
    explicit CountingCallback(std::map<std::string, int>& counts) : m_counts(counts) {}
    void ObjectEnterAOI(int first, int) override { ++m_counts["in" + std::to_string(first)]; }
    void ObjectLeaveAOI(int first, int) override { ++m_counts["out" + std::to_string(first)]; }
    void MainRoleEnterZone(int, int) override { ++m_counts["zin"]; }
    void MainRoleLeaveZone(int, int) override { ++m_counts["zout"]; }
    // The map ends a registration through this call, so the object must come from `new` and nobody
    // else may delete it. Counting comes first, because the member is gone after the delete.
    void Free() override {
        ++m_counts["freed"];
        delete this;
    }

private:
    std::map<std::string, int>& m_counts;
};

TEST_F(MapScripts, PanningAwayAndBackPairsEveryEnterWithALeave) {
    // Declared before the map and so destroyed after it: a callback freed as late as the map's
    // destruction would still find the counts.
    std::map<std::string, int> counts;
    // Without a scheduler no frame updates this map; `look` applies each view itself.
    Ref<myCCMapInstance> map = myCCMapInstance::create(scene, nullptr);
    map->SetObjectAOICallback(new CountingCallback(counts));
    for (int i = 0; i < 3; ++i) {
        kmVec2 centre{float(i * 1000), 0}, half{10, 10};
        map->CreateObjectInfo(i, 0, centre, half);
    }
    // The camera box is widened by 128 on each side.
    auto look = [&](float x) {
        map->SetCameraBox({{x - 100, -100, 0}, {x + 100, 100, 0}});
        map->UpdateTerrianNode();
    };
    // The view from -100 to 100 becomes -228 to 228 once widened. That takes in object 0, from -10
    // to 10, but not object 1, which starts at 990.
    look(0);
    EXPECT_EQ(counts, (std::map<std::string, int>{{"in0", 1}}));
    look(5000);
    EXPECT_EQ(counts, (std::map<std::string, int>{{"in0", 1}, {"out0", 1}}));
    look(1000);
    look(2000);
    look(0);
    // Object 0 is in view again, so it has one enter more than leaves; objects 1 and 2 were passed
    // once and are balanced.
    EXPECT_EQ(counts,
              (std::map<std::string, int>{{"in0", 2}, {"out0", 1}, {"in1", 1}, {"out1", 1}, {"in2", 1}, {"out2", 1}}));
    // The leave must be told before the callback is freed, since freeing deletes it.
    map->ClearAllTile();
    EXPECT_EQ(counts["out0"], 2) << "clearing tells the leave of what was in view";
    EXPECT_EQ(counts["freed"], 1);
}

}  // namespace
}  // namespace quellix
