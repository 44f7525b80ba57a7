#include "shell/lua/bound_calls.h"

#include <cstdint>
#include <string_view>

#include "foundation/log/log.h"
#include "foundation/math/saturate.h"
#include "quellix/scene/node.h"
#include "quellix/sprites/sprite.h"
#include "shell/lua/binding.h"

namespace quellix {
namespace {

thread_local int t_leafCalls = 0;

class LeafCall {
public:
    LeafCall() { ++t_leafCalls; }
    ~LeafCall() { --t_leafCalls; }
    LeafCall(const LeafCall&) = delete;
    LeafCall& operator=(const LeafCall&) = delete;
};

/// A leaf setter as a foreign call, which must neither start a script nor free an object that a script holds, since
/// the state is not to be touched until the call returns: `box` is the payload of the object's userdata, which holds
/// the object as its push stored it, or null once it died. Gives 0 for a dead object, which the generated binding then
/// reports.
template <class T, auto Apply, class... Values>
int leaf(void* box, Values... values) {
    CCObject* object = *static_cast<CCObject* const*>(box);
    if (!object) return 0;
    const LeafCall scope;
    Apply(static_cast<T*>(object), values...);
    return 1;
}

// The conversions are the generated binding's own: a float from the script's number, a byte held to its range.
constexpr auto kSetPosition = [](myCCNode* node, double x, double y) {
    node->setPosition(static_cast<float>(x), static_cast<float>(y));
};
constexpr auto kSetPositionX = [](myCCNode* node, double x) { node->setPositionX(static_cast<float>(x)); };
constexpr auto kSetPositionY = [](myCCNode* node, double y) { node->setPositionY(static_cast<float>(y)); };
constexpr auto kSetScale = [](myCCNode* node, double scale) { node->setScale(static_cast<float>(scale)); };
constexpr auto kSetScaleX = [](myCCNode* node, double scale) { node->setScaleX(static_cast<float>(scale)); };
constexpr auto kSetScaleY = [](myCCNode* node, double scale) { node->setScaleY(static_cast<float>(scale)); };
constexpr auto kSetRotation = [](myCCNode* node, double degrees) { node->setRotation(static_cast<float>(degrees)); };
constexpr auto kSetVisible = [](myCCNode* node, bool visible) { node->setVisible(visible); };
constexpr auto kSetOpacity = [](myCCSprite* sprite, double opacity) {
    sprite->setOpacity(saturate<unsigned char>(opacity));
};

/// A setter that takes the quick way: the class whose table holds it, its script name, the Lua types of its
/// arguments ("number" or "boolean", by a letter each) and the foreign function.
struct Leaf {
    const char* className;
    const char* method;
    const char* arguments;
    void* function;
};

template <class Function>
void* address(Function* function) {
    return reinterpret_cast<void*>(function);
}

const Leaf kLeaves[] = {
    {"CCNode", "setPosition", "nn", address(&leaf<myCCNode, kSetPosition, double, double>)},
    {"CCNode", "setPositionX", "n", address(&leaf<myCCNode, kSetPositionX, double>)},
    {"CCNode", "setPositionY", "n", address(&leaf<myCCNode, kSetPositionY, double>)},
    {"CCNode", "setScale", "n", address(&leaf<myCCNode, kSetScale, double>)},
    {"CCNode", "setScaleX", "n", address(&leaf<myCCNode, kSetScaleX, double>)},
    {"CCNode", "setScaleY", "n", address(&leaf<myCCNode, kSetScaleY, double>)},
    {"CCNode", "setRotation", "n", address(&leaf<myCCNode, kSetRotation, double>)},
    {"CCNode", "setVisible", "b", address(&leaf<myCCNode, kSetVisible, bool>)},
    {"CCSprite", "setOpacity", "n", address(&leaf<myCCSprite, kSetOpacity, double>)},
};

// Run with the bound classes (by type name, their metatables), the leaf setters, the registry and the binding
// library's table. A lookup reads the class tables themselves, so that a method a script adds to a class later is
// found; the chain is the one the binding library walks, each metatable's metatable in turn. Peers live in the
// objects' environments, which Lua cannot read quickly, so the peers that the binding library sets (tolua.setpeer,
// a field stored on an object) are also noted in a table that forgets an object once it is collected.
constexpr std::string_view kInstaller = R"lua(
local classes, leaves, registry, tolua = ...
local getmetatable, load, pairs, rawget, rawset, select, type = getmetatable, load, pairs, rawget, rawset, select, type
local peers = setmetatable({}, { __mode = "kv" })
local getpeer, setpeer = tolua.getpeer, tolua.setpeer
if type(getpeer) ~= "function" or type(setpeer) ~= "function" then return end

tolua.setpeer = function(...)
    setpeer(...)
    local count = select("#", ...)
    local object = count >= 2 and (select(count - 1, ...)) or nil
    if type(object) == "userdata" then peers[object] = getpeer(object) end
end

local function chainOf(class)
    local chain, seen = {}, {}
    local table = class
    while type(table) == "table" and not seen[table] and #chain < 64 do
        chain[#chain + 1], seen[table] = table, true
        table = getmetatable(table)
    end
    return chain
end

-- A class table that lacks a key gives only what its own variables give, as with the binding library: a
-- variable's getter is called without arguments. Its bases' methods are reached through the class's own lookup.
local function classVariable(class, key)
    local variables = rawget(class, ".get")
    if type(variables) ~= "table" then return nil end
    local variable = rawget(variables, key)
    if type(variable) == "table" then return variable end
    if type(variable) == "function" and debug.getinfo(variable, "S").what == "C" then return (variable()) end
    return nil
end

local function lookupFor(chain, fallback)
    local names = { "peers", "fallback", "classVariable", "rawget", "type" }
    local values = { peers, fallback, classVariable, rawget, type }
    local body = {}
    for i, class in ipairs(chain) do
        names[#names + 1], values[#values + 1] = "t" .. i, class
        body[#body + 1] = "value = rawget(t" .. i .. ", key) if value ~= nil then return value end"
        local variables = rawget(class, ".get")
        if type(variables) == "table" and next(variables) ~= nil then
            names[#names + 1], values[#values + 1] = "g" .. i, variables
            body[#body + 1] = "if rawget(g" .. i .. ", key) ~= nil then return fallback(self, key) end"
        end
    end
    local source = "local " .. table.concat(names, ", ") .. " = ...\n" .. [[
return function(self, key)
    if type(self) == "table" then return classVariable(self, key) end
    if type(self) ~= "userdata" then return fallback(self, key) end
    local peer = peers[self]
    if peer ~= nil then
        local value = peer[key]
        if value ~= nil then return value end
    end
    if type(key) ~= "string" then return fallback(self, key) end
    local value
    ]] .. table.concat(body, "\n    ") .. "\n    return fallback(self, key)\nend"
    return assert(load(source, "=bound lookup"))(unpack(values, 1, #names))
end

-- A class table takes a new key as its own, unless the key is one of its variables. The binding library's own
-- functions are not called for a class table: they look again through the class's metatable, which is this one.
local function setClassVariable(class, key, value)
    local variables = rawget(class, ".set")
    local variable = type(variables) == "table" and rawget(variables, key)
    if variable then return variable(value) end
    rawset(class, key, value)
end

local stores = {}
local function storeFor(store)
    if not stores[store] then
        stores[store] = function(self, key, value)
            if type(self) == "table" then return setClassVariable(self, key, value) end
            store(self, key, value)
            if type(self) == "userdata" and peers[self] == nil then peers[self] = getpeer(self) end
        end
    end
    return stores[store]
end

for _, class in pairs(classes) do
    local index, store = rawget(class, "__index"), rawget(class, "__newindex")
    if type(index) == "function" and type(store) == "function" then
        rawset(class, "__index", lookupFor(chainOf(class), index))
        rawset(class, "__newindex", storeFor(store))
    end
end

local ok, ffi = pcall(require, "ffi")
if not ok then return end
local super = registry.tolua_super or {}
local kinds = { n = { "double", "number" }, b = { "bool", "boolean" } }
for _, leaf in ipairs(leaves) do
    local class = classes[leaf.class]
    local slow = class and rawget(class, leaf.method)
    if type(slow) == "function" then
        -- The metatables that the generated binding's check accepts for the class: its own and those of the
        -- classes that name it among their bases.
        local accepted = {}
        for _, other in pairs(classes) do
            local bases = rawget(super, other)
            if rawget(registry, other) == leaf.class or (type(bases) == "table" and rawget(bases, leaf.class)) then
                accepted[other] = true
            end
        end
        local ctypes, names, checks = {}, {}, {}
        for i = 1, #leaf.arguments do
            local kind = kinds[leaf.arguments:sub(i, i)]
            ctypes[i], names[i] = kind[1], "a" .. i
            checks[i] = "type(a" .. i .. ") == \"" .. kind[2] .. "\""
        end
        local call = ffi.cast("int (*)(void*, " .. table.concat(ctypes, ", ") .. ")", leaf.fn)
        local arguments = table.concat(names, ", ")
        local source = [[
local accepted, call, slow, getmetatable, select, type = ...
return function(...)
    local self, ]] .. arguments .. [[ = ...
    if select("#", ...) == ]] .. (#names + 1) .. [[ and type(self) == "userdata" and accepted[getmetatable(self)]
        and ]] .. table.concat(checks, " and ") .. [[ and call(self, ]] .. arguments .. [[) ~= 0 then
        return
    end
    return slow(...)
end]]
        local quick = assert(load(source, "=" .. leaf.class .. "." .. leaf.method))(accepted, call, slow,
            getmetatable, select, type)
        rawset(class, leaf.method, quick)
    end
end
)lua";

}  // namespace

bool insideLeafCall() { return t_leafCalls > 0; }

void speedUpBoundCalls(lua_State* L) {
    const int top = lua_gettop(L);
    if (luaL_loadbuffer(L, kInstaller.data(), kInstaller.size(), "=bound calls") != 0) {
        lua_settop(L, top);
        return;
    }
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && isBoundClass(L, -1)) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -4);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_createtable(L, static_cast<int>(std::size(kLeaves)), 0);
    int row = 0;
    for (const Leaf& leaf : kLeaves) {
        lua_createtable(L, 0, 4);
        lua_pushstring(L, leaf.className);
        lua_setfield(L, -2, "class");
        lua_pushstring(L, leaf.method);
        lua_setfield(L, -2, "method");
        lua_pushstring(L, leaf.arguments);
        lua_setfield(L, -2, "arguments");
        lua_pushlightuserdata(L, leaf.function);
        lua_setfield(L, -2, "fn");
        lua_rawseti(L, -2, ++row);
    }
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_getglobal(L, "tolua");
    if (!lua_istable(L, -1) || lua_pcall(L, 4, 0, 0) != 0) {
        if (lua_isstring(L, -1)) CCLog(kLogError, "[LUA ERROR] %s", lua_tostring(L, -1));
    }
    lua_settop(L, top);
}

}  // namespace quellix
