#include "shell/composition.h"

#include "extensions/network/http_manager.h"
#include "shell/http/script_http.h"
#include "shell/lua/error_report.h"
#include "shell/lua/lua_engine.h"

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
extern int tolua_state_open(lua_State* L);
extern int tolua_timer_open(lua_State* L);
extern int tolua_UtilExtension_open(lua_State* L);
extern int tolua_HttpExtension_open(lua_State* L);

namespace quellix {
namespace {

/// The bindings that the Lua engine opens, in this order. The scene graph's classes open ahead of the math
/// package, and the shell's own packages after it.
constexpr LuaModuleOpener kLuaModules[] = {
    tolua_object_open,      tolua_geometry_open,      tolua_clock_open,         tolua_digests_open, tolua_text_open,
    tolua_performance_open, tolua_user_default_open,  tolua_math_open,          tolua_tCookie_open, tolua_state_open,
    tolua_timer_open,       tolua_UtilExtension_open, tolua_HttpExtension_open,
};

HttpErrorLogUploader g_errorLogUploader;

}  // namespace

void composeSubsystems() {
    myCCLuaEngine::setModuleOpeners(kLuaModules);
    setErrorLogUploader(&g_errorLogUploader);
    myHttpManager::setSdkVersionSource(androidSdkVersion);
}

}  // namespace quellix
