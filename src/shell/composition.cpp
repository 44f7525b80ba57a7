#include "shell/composition.h"

#include "effects/model3d/mesh.h"
#include "effects/model3d/skeleton.h"
#include "effects/particles/particle_data_manager.h"
#include "extensions/controls/control.h"
#include "extensions/network/http_manager.h"
#include "foundation/log/log.h"
#include "quellix/base/director.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/label/label_bmfont.h"
#include "quellix/label/label_ttf.h"
#include "quellix/platform/android/java_call.h"
#include "quellix/platform/android/services/device.h"
#include "quellix/platform/application.h"
#include "quellix/scene/node.h"
#include "quellix/sprites/animation_cache.h"
#include "quellix/sprites/csprite/decoder_media.h"
#include "quellix/sprites/csprite/res_csprite_loader.h"
#include "quellix/sprites/csprite/res_csprite_manager.h"
#include "quellix/sprites/keyframe/anim_core_agent.h"
#include "quellix/sprites/sprite_frame_cache.h"
#include "quellix/sprites/texture_cache.h"
#include "quellix/sprites/texture_decoder.h"
#include "resources/service/res_obj_manager.h"
#include "resources/service/res_service.h"
#include "resources/update/loading_manager.h"
#include "resources/update/screens/film_layer.h"
#include "resources/update/screens/loading_layer.h"
#include "shell/app_delegate.h"
#include "shell/config/device_config.h"
#include "shell/http/script_http.h"
#include "shell/login/login_module.h"
#include "shell/lua/error_report.h"
#include "shell/lua/lua_engine.h"
#include "shell/lua/toluafix.h"
#include "shell/network/net_manager.h"
#include "shell/platform/platform_adapter.h"
#include "world/water_effect.h"

// Each level's script bindings, generated from the .pkg files beside its classes.
extern int tolua_object_open(lua_State* L);
extern int tolua_geometry_open(lua_State* L);
extern int tolua_clock_open(lua_State* L);
extern int tolua_digests_open(lua_State* L);
extern int tolua_text_open(lua_State* L);
extern int tolua_math_open(lua_State* L);
extern int tolua_performance_open(lua_State* L);
extern int tolua_csprite_open(lua_State* L);
extern int tolua_nodes_open(lua_State* L);
extern int tolua_user_default_open(lua_State* L);
extern int tolua_images_open(lua_State* L);
extern int tolua_scene_engine_open(lua_State* L);
extern int tolua_sprites_open(lua_State* L);
extern int tolua_labels_open(lua_State* L);
extern int tolua_sprite_nodes_open(lua_State* L);
extern int tolua_tCookie_open(lua_State* L);
extern int tolua_HttpExtension_open(lua_State* L);
extern int tolua_UtilExtension_open(lua_State* L);
extern int tolua_device_services_open(lua_State* L);
extern int tolua_platform_adapter_open(lua_State* L);
extern int tolua_state_open(lua_State* L);
extern int tolua_timer_open(lua_State* L);
extern int tolua_particles_open(lua_State* L);
extern int tolua_language_open(lua_State* L);
extern int tolua_world_open(lua_State* L);
extern int tolua_controls_open(lua_State* L);
extern int tolua_layout_open(lua_State* L);
extern int tolua_game_actions_open(lua_State* L);
extern int tolua_sprite_effects_open(lua_State* L);
extern int tolua_animation_open(lua_State* L);

namespace quellix {
namespace {

/// Opens each package in turn, as one module.
template <LuaModuleOpener... Packages>
int openPackages(lua_State* L) {
    (Packages(L), ...);
    return 0;
}

/// The engine's classes, one package for each folder that has some, lowest level first.
constexpr LuaModuleOpener tolua_Vandrel_open =
    openPackages<tolua_object_open, tolua_geometry_open, tolua_clock_open, tolua_digests_open, tolua_text_open,
                 tolua_performance_open, tolua_user_default_open, tolua_scene_engine_open, tolua_nodes_open,
                 tolua_images_open, tolua_sprites_open, tolua_sprite_nodes_open, tolua_labels_open, tolua_csprite_open,
                 tolua_game_actions_open, tolua_sprite_effects_open, tolua_particles_open, tolua_world_open,
                 tolua_device_services_open, tolua_platform_adapter_open>;
constexpr LuaModuleOpener tolua_SystemExtension_open = openPackages<tolua_state_open, tolua_timer_open>;
/// The UI controls and what they show.
constexpr LuaModuleOpener tolua_GUIExtention_open =
    openPackages<tolua_controls_open, tolua_language_open, tolua_layout_open>;
constexpr LuaModuleOpener tolua_NetExtention_open = luaopen_net_manager;

/// The modules that the Lua engine opens, in this order.
constexpr LuaModuleOpener kLuaModules[] = {
    tolua_Vandrel_open,       tolua_SystemExtension_open, tolua_GUIExtention_open, tolua_NetExtention_open,
    tolua_HttpExtension_open, tolua_UtilExtension_open,   tolua_animation_open,    tolua_math_open,
    tolua_tCookie_open,
};

/// Whether two ids of the Lua engine name one function: the controls' scripts remove targets by function.
bool sameLuaFunction(int handler, int other) {
    lua_State* L = myCCLuaEngine::defaultEngine()->getLuaState();
    if (!L) return false;
    toluafix_get_function_by_refid(L, handler);
    toluafix_get_function_by_refid(L, other);
    const bool same = lua_isfunction(L, -1) && lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same;
}

/// Calls a script function with a plain bound value, which lives only during the call.
int callWithBoundValue(int handler, const char* label, void* value, const char* typeName) {
    auto* engine = dynamic_cast<myCCLuaEngine*>(scriptEngine());
    lua_State* L = engine ? engine->getLuaState() : nullptr;
    if (!L) return 1;
    engine->SaveStackTop();
    int result = 1;
    if (engine->pushFunction(handler)) {
        tolua_pushusertype(L, value, typeName);
        result = engine->PCallFunction(1, 0) == 0 ? 0 : -1;
        if (result != 0) CCLog(kLogError, "Call Function[Fuction_name:%s] Error info %s", label, "stack top");
    }
    engine->RestoreStackTop();
    return result;
}

HttpErrorLogUploader g_errorLogUploader;
DecoderCspriteMedia g_cspriteMedia;

/// The resource service that the director runs.
Ref<myResService> g_resources;

/// The director's long-lived services, in the order in which its `init` starts them and schedules each at the system
/// priority, which is their order in every frame; its destruction stops them in the reverse order.
const DirectorServiceRow kDirectorServices[] = {
    {"resource service",
     [](myCCDirector&) -> CCObject* {
         // One made before the director (by a caller that needed it early) is the one the director runs.
         g_resources = Ref<myResService>::adopt(myResService::sharedResService());
         g_resources->Start();
         return g_resources;
     },
     [] {
         if (!g_resources) return;
         g_resources->Stop();
         g_resources = nullptr;
     }},
    {"texture decoder", [](myCCDirector&) -> CCObject* { return startTextureDecoder(); }, [] { stopTextureDecoder(); }},
    {"csprite manager",
     [](myCCDirector&) -> CCObject* {
         myCCResCspriteManager* sprites = myCCResCspriteManager::mysharedCCResCspriteManger();
         myCCSprite::setFileLoader(sprites);
         return sprites;
     },
     [] {
         // The sprite resources give their file requests back to the service while it runs.
         myCCSprite::setFileLoader(nullptr);
         myCCResCspriteManager::purgeSharedManager();
     }},
    {"skeleton manager", [](myCCDirector&) -> CCObject* { return CCSkeleton3DManager::sharedCCSkeletonManger(); },
     [] { CCSkeleton3DManager::purgeSharedManager(); }},
    {"mesh manager", [](myCCDirector&) -> CCObject* { return CCMeshManager::sharedCCMeshManger(); },
     [] { CCMeshManager::purgeSharedManager(); }},
    // Purged once the effects of the scenes are gone, below.
    {"particle data manager",
     [](myCCDirector&) -> CCObject* { return myCCParticleDataManager::SharedParticleDataMgr(); }, nullptr},
    // Made by the launch, not here; it ends first, since its screens hold sprites of the resources above.
    {"start-up update", nullptr, [] { myCCLoadingManager::mysharedLoadingManager()->Stop(); }},
};

/// What the director's destruction purges, in this order, once its scenes and scheduler are released.
const DirectorPurgeRow kDirectorPurges[] = {
    {"water effect manager", [] { myCCWaterEffectManager::PurgeWaterEffectMgr(); }},
    {"particle data manager", [] { myCCParticleDataManager::PurgeParticleDataMgr(); }},
};

/// Fills one hook through which a level reaches a subsystem that it cannot include.
struct Hook {
    const char* name;
    void (*fill)();
};

/// The hooks, each filled with what the game gives it. Most reach up a level. The Lua modules are the table above;
/// the resource root, the configuration's system, the sign-in receiver, the loading screen, the film, the error-log
/// uploader and the csprite media sit beside or below their users, and stay hooks because a test puts its own in
/// their place.
constexpr Hook kHooks[] = {
    {"the Lua engine's modules", [] { myCCLuaEngine::setModuleOpeners(kLuaModules); }},
    {"the Lua engine's resource root",
     [] {
         myCCLuaEngine::setResourceRootSource([] {
             const CCApplication* application = CCApplication::sharedApplication();
             return application ? application->getResourceRootPath() : std::string();
         });
     }},
    {"the director's services", [] { myCCDirector::setServices(directorServices()); }},
    {"the log's message box", [] { setMessageBoxHook(showDialogJNI); }},
    {"the controls' comparison of script functions", [] { CCControl::setFunctionComparer(sameLuaFunction); }},
    {"the device configuration's system",
     [] { CCDeviceConfig::setSystemInfoSource([] { return std::string(CCDevice::getDeviceSystemInfo()); }); }},
    {"the resource service's device id",
     [] { myResService::SetDeviceIdSource([] { return std::string(CCDevice::getDeviceId()); }); }},
    {"the resource objects' memory in use",
     [] { myResObjManager::SetMemoryUsageSource([] { return static_cast<uint64_t>(CCDevice::get_memory_usage()); }); }},
    {"the platform's sign-in receiver", [] { myPlatFormAdapter::setLoginReceiver(&myCCLoginMudule::sdkReceiver()); }},
    {"the start-up update's loading screen",
     [] { myCCLoadingManager::setScreenFactory([] { return std::make_unique<LoadingLayerScreen>(); }); }},
    {"the start-up update's film", [] { IntroFilm::setFactory([] { return std::make_unique<FilmLayerFilm>(); }); }},
    {"the application", [] { CCApplication::setFactory([] { return new myAppDelegate; }); }},
    {"the scripts' error-log uploader", [] { setErrorLogUploader(&g_errorLogUploader); }},
    {"the batch loader's csprite requests", [] { setBatchRequestFactory(makeCspriteBatchRequest); }},
    {"the csprite decoder", [] { setCspriteMedia(&g_cspriteMedia); }},
    {"the key-frame animations' script calls", [] { setScriptValueCall(callWithBoundValue); }},
    {"the HTTP manager's SDK version", [] { myHttpManager::setSdkVersionSource(androidSdkVersion); }},
};

}  // namespace

DirectorServices directorServices() {
    DirectorServices services;
    services.rows.assign(std::begin(kDirectorServices), std::end(kDirectorServices));
    services.purges.assign(std::begin(kDirectorPurges), std::end(kDirectorPurges));
    services.purgeCachedData = [](bool hasView) {
        CCLabelBMFont::purgeCachedData();
        if (hasView) CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    };
    services.purgeCaches = [] {
        CCLabelBMFont::purgeCachedData();
        myCCAnimationCache::purgeSharedAnimationCache();
        myCCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCTextureCache::purgeSharedTextureCache();
        CCShaderCache::purgeSharedShaderCache();
    };
    services.isFileExist = [](const std::string& path) { return g_resources && g_resources->IsFileExist(path); };
    services.isFileInDB = [](const std::string& path) { return g_resources && g_resources->IsFileInDB(path); };
    // The statistics labels are system-font labels in "Arial", held by the director.
    services.createLabel = [](const char* text, float fontSize) -> myCCNode* {
        CCLabelTTF* label = CCLabelTTF::create(text, "Arial", fontSize, 0);
        if (label) label->retain();
        return label;
    };
    services.setLabelText = [](myCCNode* label, const char* text) {
        if (auto* ttf = dynamic_cast<CCLabelTTF*>(label)) ttf->setString(text);
    };
    services.memoryUsage = [] { return CCDevice::get_memory_usage(); };
    return services;
}

void composeSubsystems() {
    for (const Hook& hook : kHooks) hook.fill();
}

}  // namespace quellix
