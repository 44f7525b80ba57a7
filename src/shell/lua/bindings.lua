-- Run by the binding generator before it reads a package. It routes counted classes, script functions and script
-- tables through shell/lua/binding.h, and buffers the output so that a few casts can be mended afterwards.

-- Counted classes that another package binds; a package that only names them, or derives from them, must still
-- pass them as counted, or the scripts would keep the addresses of objects that have died.
local kCountedElsewhere = {
    "CCAction", "CCActionInterval", "CCArray", "CCAtlasNode", "CCControl", "CCLabelTTF", "CCLayer", "CCNode",
    "CCObject", "CCPoint", "CCRect", "CCScene", "CCSet", "CCSize", "CCSprite", "CCSpriteBatchNode",
}

local function listedElsewhere(name)
    for _, elsewhere in ipairs(kCountedElsewhere) do
        if name == elsewhere then return true end
    end
    return false
end

local function isCounted(name)
    local seen = {}
    while name and not seen[name] do
        if name == "CCObject" or listedElsewhere(name) then return true end
        seen[name] = true
        local class = _global_classes[name]
        if not class then return false end
        -- A base from another package that the list does not know: guessing wrong either way breaks the scripts.
        if class.btype and class.btype ~= "" and not _global_classes[class.btype] and not listedElsewhere(class.btype) then
            error("the base " .. class.btype .. " of " .. name .. " is bound in another package: list it as counted")
        end
        name = class.btype
    end
    return false
end

local counted = {}
local realWrite
local buffer

function pre_output_hook(package)
    local names = {}
    for name in pairs(_global_classes) do names[#names + 1] = name end
    for _, name in ipairs(kCountedElsewhere) do
        if not _global_classes[name] then names[#names + 1] = name end
    end
    for _, name in ipairs(names) do
        if isCounted(name) then
            counted[#counted + 1] = name
            for _, spelling in ipairs({ name, "const " .. name }) do
                _push_functions[spelling] = "quellix::pushCounted<" .. name .. ">"
                _to_functions[spelling] = "quellix::toCounted<" .. name .. ">"
            end
        end
    end
    _to_functions.LUA_FUNCTION = "quellix::refFunctionArgument"
    _is_functions.LUA_FUNCTION = "toluafix_isfunction"
    _to_functions.LUA_TABLE = "quellix::refTableArgument"
    _is_functions.LUA_TABLE = "toluafix_istable"

    realWrite = write
    buffer = {}
    write = function(...)
        local values = { ... }
        local count = select("#", ...)
        for i = 1, count do buffer[#buffer + 1] = tostring(values[i]) end
    end
    output("#include \"shell/lua/binding.h\"\n")
end

function post_output_hook(package)
    write = realWrite
    local text = table.concat(buffer)
    -- The runtime reads a value type through a pointer; ids come back as plain integers.
    for _, kind in ipairs({ "LUA_FUNCTION", "LUA_TABLE" }) do
        text = text:gsub("%*%(%(" .. kind .. "%*%)%s*", "((" .. kind .. ") ")
        text = text:gsub("\n%s*tolua_usertype%(tolua_S,\"" .. kind .. "\"%);", "")
    end
    -- A number that does not fit an integer argument is held to its range, as ARM converts.
    text = text:gsub("%(%(([%w_ ]-)%)%s*tolua_tonumber%(", function(type)
        if type == "float" or type == "double" or type == "lua_Number" then return nil end
        return "((" .. type .. ") quellix::boundInteger<" .. type .. ">("
    end)
    -- Type checks remember their answers, which the state's closing forgets.
    text = text:gsub("tolua_isusertype%(", "quellix::isBoundUserType(")
    text = text:gsub("\n tolua_open%(tolua_S%);", "\n tolua_open(tolua_S);\n quellix::watchBoundTypes(tolua_S);")
    -- The collector reads the stored address as the class itself; it is that of the counted base.
    for _, name in ipairs(counted) do
        local stored = "%(" .. name .. "%*%) tolua_tousertype%(tolua_S,1,0%)"
        text = text:gsub(stored, "static_cast<" .. name .. "*>(static_cast<quellix::CCObject*>(tolua_tousertype(tolua_S,1,0)))")
    end
    write(text)
    -- What the package gives the scripts, for the docs' index.
    dofile((flags.L:match("^(.*)/") or ".") .. "/binding_index.lua")(package, text, flags.o .. ".index")
end
