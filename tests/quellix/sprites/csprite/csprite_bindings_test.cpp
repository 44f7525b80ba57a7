/*
 * Runs a csprite resource through the Lua bindings from end to end. A written sample is embedded
 * under a path, a loader requests it, the decode is delivered by hand, and a script then queries
 * the resource through a global. Manager, media and autorelease pool are shared state, so they are
 * torn down in the reverse of their setup.
 */
#include "foundation/io/whole_file.h"
#include "foundation/object/autorelease_pool.h"
#include "quellix/sprites/csprite/res_csprite_loader.h"
#include "quellix/sprites/csprite/res_csprite_manager.h"
#include "support/csprite_media.h"
#include "support/lua_fixture.h"
#include "support/sample_writer.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

TEST_F(LuaTest, ScriptsReadACspriteResourceAndItsHandles) {
    CCPoolManager::sharedPoolManager()->push();
    TestMedia media;
    setCspriteMedia(&media);
    const TempDirectory directory;
    runSampleWriter(
        "csprite", directory / "a.csprite",
        R"({"scale": 200, "images": [{}], "animations": [{"name": "run", "sort": [3, 4], "frames": [{}]}]})");
    const Bytes bytes = readFile(directory / "a.csprite").value();
    myCCResCspriteManager* manager = myCCResCspriteManager::mysharedCCResCspriteManger();
    manager->Create("/res/a.csprite")
        ->SetAsEmbeded(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
    {
        // The loader lives in its own block so that it gives its resource back before the manager
        // is purged.
        CCResAnimatonCspriteLoader loader("/res/a.csprite", "*", nullptr, 65505);
        // No file service is ticked, since the bytes are embedded: this one delivery takes the
        // request to the loaded state asserted by the script.
        media.deliver();
        engine->pushCCObject(loader.GetResource(), "CCResCsprite");
        lua_setglobal(L, "sprites");
        run(R"(
            assert(tolua.type(sprites) == 'CCResCsprite' and sprites:IsOk() and sprites:GetLoadState() == 4)
            assert(sprites:GetName() == '/res/a.csprite' and sprites:GetResourceScale() == 2)
            assert(sprites:IsAnimatinPresented('run') and not sprites:IsAnimatinPresenting('run'))
            assert(sprites:GetAnimationByName('run') and not sprites:GetAnimationByName('walk'))
            assert(sprites:GetFirstAnimation() and sprites:GetFirstTexture2D())
            local sort = sprites:GetSortPoint()
            assert(sort.x == 3 and sort.y == 4)
            sprites = nil
            collectgarbage()
        )");
    }
    myCCResCspriteManager::purgeSharedManager();
    setCspriteMedia(nullptr);
    CCPoolManager::sharedPoolManager()->pop();
}

}  // namespace
}  // namespace quellix
