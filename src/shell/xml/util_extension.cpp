// The XmlNode methods that answer with a table, which the generated bindings cannot express.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "shell/lua/binding.h"
#include "shell/xml/xml_root.h"

int tolua_xml_open(lua_State* L);

namespace quellix {
namespace {

/// The handle at index 1; a Lua error for anything else, for nil or for a dead one.
XmlNode* selfNode(lua_State* L, const char* method) {
    tolua_Error error;
    if (!isBoundUserType(L, 1, "XmlNode", 0, &error)) {
        char message[64];
        snprintf(message, sizeof message, "#ferror in function '%s'.", method);
        tolua_error(L, message, &error);
    }
    auto* node = static_cast<XmlNode*>(boundObjectAt(L, 1, "XmlNode"));
    if (!node) luaL_error(L, "invalid 'self' in function '%s'", method);
    return node;
}

int getAllAttribute(lua_State* L) {
    XmlNode* node = selfNode(L, "GetAllAttribute");
    std::map<std::string, std::string> attributes;
    node->GetAllAttribute(attributes);
    lua_createtable(L, 0, static_cast<int>(attributes.size()));
    for (const auto& [name, value] : attributes) {
        lua_pushlstring(L, value.data(), value.size());
        lua_setfield(L, -2, name.c_str());
    }
    return 1;
}

int getChildTagList(lua_State* L) {
    XmlNode* node = selfNode(L, "GetChildTagList");
    std::vector<std::string> tags;
    node->GetChildTagList(tags);
    lua_createtable(L, static_cast<int>(tags.size()), 0);
    for (size_t i = 0; i < tags.size(); ++i) {
        lua_pushlstring(L, tags[i].data(), tags[i].size());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

int getNodes(lua_State* L) {
    XmlNode* node = selfNode(L, "GetNodes");
    tolua_Error error;
    if (!tolua_isstring(L, 2, 0, &error)) {
        tolua_error(L, "#ferror in function 'GetNodes'.", &error);
    }
    std::vector<XmlNode*> nodes;
    node->GetNodes(lua_tostring(L, 2), nodes);
    lua_createtable(L, static_cast<int>(nodes.size()), 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
        pushBoundObject(L, nodes[i], "XmlNode");
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

}  // namespace
}  // namespace quellix

/// Registers XmlRoot, XmlNode and BaseSysUtil; the performance module's class has a package of its own.
int tolua_UtilExtension_open(lua_State* L) {
    tolua_xml_open(L);
    luaL_getmetatable(L, "XmlNode");
    const luaL_Reg methods[] = {
        {"GetAllAttribute", quellix::getAllAttribute},
        {"GetChildTagList", quellix::getChildTagList},
        {"GetNodes", quellix::getNodes},
    };
    for (const luaL_Reg& method : methods) {
        // The class table answers assignments itself; a raw set adds the method.
        lua_pushstring(L, method.name);
        lua_pushcfunction(L, method.func);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    // A root that a script makes with `new` belongs to Lua's collector, as one made by calling the class does.
    luaL_getmetatable(L, "XmlRoot");
    lua_pushstring(L, "new");
    lua_pushstring(L, "new_local");
    lua_rawget(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return 1;
}
