#include "shell/lua/binding.h"

namespace quellix {

bool hasScriptType(lua_State* L, const char* typeName) {
    luaL_getmetatable(L, typeName);
    const bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    return known;
}

void pushBoundObject(lua_State* L, CCObject* object, const char* typeName) {
    if (!object || !typeName || !hasScriptType(L, typeName)) {
        lua_pushnil(L);
        return;
    }
    toluafix_pushusertype_ccobject(L, static_cast<int>(object->GetId()), &object->m_nScriptId, object, typeName);
}

CCObject* boundObjectAt(lua_State* L, int index, const char*) {
    if (lua_isnoneornil(L, index)) return nullptr;
    void* const* box = static_cast<void* const*>(lua_touserdata(L, index));
    if (!box) luaL_error(L, "argument #%d is no object", index);
    if (!*box) luaL_error(L, "argument #%d is an object that no longer exists", index);
    return static_cast<CCObject*>(*box);
}

}  // namespace quellix
