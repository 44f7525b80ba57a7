#include "shell/composition.h"

#include "extensions/network/http_client.h"
#include "extensions/network/http_manager.h"
#include "foundation/log/log.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/platform/android/java_call.h"
#include "quellix/platform/application.h"
#include "quellix/sprites/animation_cache.h"
#include "quellix/sprites/sprite_frame_cache.h"
#include "quellix/sprites/texture_cache.h"
#include "quellix/sprites/texture_decoder.h"
#include "resources/service/res_service.h"
#include "shell/app_delegate.h"
#include "shell/http/script_http.h"
#include "shell/lua/error_report.h"
#include "shell/lua/lua_engine.h"
#include "shell/network/net_manager.h"

// Each level's script bindings, generated from the .pkg files beside its classes.
extern int tolua_object_open(lua_State* L);
extern int tolua_geometry_open(lua_State* L);
extern int tolua_clock_open(lua_State* L);
extern int tolua_digests_open(lua_State* L);
extern int tolua_text_open(lua_State* L);
extern int tolua_math_open(lua_State* L);
extern int tolua_performance_open(lua_State* L);
extern int tolua_scene_open(lua_State* L);
extern int tolua_nodes_open(lua_State* L);
extern int tolua_user_default_open(lua_State* L);
extern int tolua_images_open(lua_State* L);
extern int tolua_sprites_open(lua_State* L);
extern int tolua_tCookie_open(lua_State* L);
extern int tolua_state_open(lua_State* L);
extern int tolua_timer_open(lua_State* L);
extern int tolua_UtilExtension_open(lua_State* L);
extern int tolua_HttpExtension_open(lua_State* L);

namespace quellix {
namespace {

/// The bindings that the Lua engine opens, in this order. The scene graph's classes open ahead of the math
/// package, and the shell's own packages after it.
constexpr LuaModuleOpener kLuaModules[] = {
    tolua_object_open,        tolua_geometry_open,      tolua_clock_open,    tolua_digests_open,      tolua_text_open,
    tolua_performance_open,   tolua_scene_open,         tolua_nodes_open,    tolua_user_default_open, tolua_images_open,
    tolua_sprites_open,       tolua_math_open,          tolua_tCookie_open,  tolua_state_open,        tolua_timer_open,
    tolua_UtilExtension_open, tolua_HttpExtension_open, luaopen_net_manager,
};

HttpErrorLogUploader g_errorLogUploader;

/// The long-lived services that the director starts in its `init` and schedules before every game target, in this
/// order, and releases at its destruction.
DirectorServices directorServices() {
    static Ref<myResService> resources;
    DirectorServices services;
    services.start = [](myCCDirector& director) {
        // One made before the director (by a caller that needed it early) is the one the director runs.
        resources = Ref<myResService>::adopt(myResService::sharedResService());
        resources->Start();
        director.getScheduler()->scheduleUpdateForTarget(resources, myCCScheduler::kPrioritySystem, false);
        startTextureDecoder(*director.getScheduler());
    };
    services.stop = [] {
        stopTextureDecoder();
        if (!resources) return;
        resources->Stop();
        resources = nullptr;
    };
    services.purgeCaches = [] {
        myCCAnimationCache::purgeSharedAnimationCache();
        myCCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCTextureCache::purgeSharedTextureCache();
        CCShaderCache::purgeSharedShaderCache();
    };
    return services;
}

}  // namespace

void composeSubsystems() {
    myCCLuaEngine::setModuleOpeners(kLuaModules);
    myCCLuaEngine::setResourceRootSource([] {
        const CCApplication* application = CCApplication::sharedApplication();
        return application ? application->getResourceRootPath() : std::string();
    });
    myCCDirector::setServices(directorServices());
    setMessageBoxHook(showDialogJNI);
    CCApplication::setFactory([] { return new myAppDelegate; });
    setErrorLogUploader(&g_errorLogUploader);
    myHttpManager::setSdkVersionSource(androidSdkVersion);
    myCCHttpClient::setDownloadDirectoryResolver(
        [](const std::string& directory) { return myResService::sharedResService()->GetAbsolutePath(directory); });
}

}  // namespace quellix
