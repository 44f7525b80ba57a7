#include "shell/composition.h"

#include "foundation/log/log.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/platform/android/java_call.h"
#include "quellix/platform/android/services/device.h"
#include "quellix/platform/application.h"
#include "resources/service/res_service.h"
#include "shell/app_delegate.h"
#include "shell/config/device_config.h"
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
extern int tolua_user_default_open(lua_State* L);
extern int tolua_tCookie_open(lua_State* L);
extern int tolua_device_services_open(lua_State* L);
extern int tolua_platform_adapter_open(lua_State* L);

namespace quellix {
namespace {

/// The bindings that the Lua engine opens, in this order. The scene graph's classes open ahead of the math
/// package, and the shell's own packages after it.
constexpr LuaModuleOpener kLuaModules[] = {
    tolua_object_open, tolua_geometry_open,    tolua_clock_open,        tolua_digests_open,
    tolua_text_open,   tolua_performance_open, tolua_user_default_open, tolua_device_services_open,
    tolua_math_open,   tolua_tCookie_open,     luaopen_net_manager,     tolua_platform_adapter_open,
};

/// The long-lived services that the director starts in its `init` and schedules before every game target, in this
/// order, and releases at its destruction.
DirectorServices directorServices() {
    static Ref<myResService> resources;
    DirectorServices services;
    services.start = [](myCCDirector& director) {
        resources = Ref<myResService>::adopt(new myResService(1));
        resources->Start();
        director.getScheduler()->scheduleUpdateForTarget(resources, myCCScheduler::kPrioritySystem, false);
    };
    services.stop = [] {
        if (!resources) return;
        resources->Stop();
        resources = nullptr;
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
    CCDeviceConfig::setSystemInfoSource([] { return std::string(CCDevice::getDeviceSystemInfo()); });
    CCApplication::setFactory([] { return new myAppDelegate; });
}

}  // namespace quellix
