#include "shell/composition.h"

#include "foundation/log/log.h"
#include "quellix/platform/android/java_call.h"
#include "quellix/platform/application.h"
#include "quellix/scene/node.h"
#include "shell/app_delegate.h"
#include "shell/lua/call_format.h"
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
extern int tolua_scene_engine_open(lua_State* L);
extern int tolua_tCookie_open(lua_State* L);

namespace quellix {
namespace {

/// The bindings that the Lua engine opens, in this order. The scene graph's classes open ahead of the math
/// package, and the shell's own packages after it.
constexpr LuaModuleOpener kLuaModules[] = {
    tolua_object_open, tolua_geometry_open,    tolua_clock_open,        tolua_digests_open,
    tolua_text_open,   tolua_performance_open, tolua_user_default_open, tolua_scene_engine_open,
    tolua_math_open,   tolua_tCookie_open,     luaopen_net_manager,
};

/// A node reaches the scripts as the script class that its type name gives.
ScriptObject describeNode(myCCNode* node) { return {node->getTypeName(), node}; }

}  // namespace

void composeSubsystems() {
    myCCLuaEngine::setModuleOpeners(kLuaModules);
    setNodeDescriber(describeNode);
    setMessageBoxHook(showDialogJNI);
    CCApplication::setFactory([] { return new myAppDelegate; });
}

}  // namespace quellix
