#include "shell/composition.h"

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
extern int tolua_images_open(lua_State* L);
extern int tolua_tCookie_open(lua_State* L);

namespace quellix {
namespace {

/// The bindings that the Lua engine opens, in this order. The scene graph's classes open ahead of the math
/// package, and the shell's own packages after it.
constexpr LuaModuleOpener kLuaModules[] = {
    tolua_object_open,      tolua_geometry_open,     tolua_clock_open,  tolua_digests_open, tolua_text_open,
    tolua_performance_open, tolua_user_default_open, tolua_images_open, tolua_math_open,    tolua_tCookie_open,
};

}  // namespace

void composeSubsystems() { myCCLuaEngine::setModuleOpeners(kLuaModules); }

}  // namespace quellix
