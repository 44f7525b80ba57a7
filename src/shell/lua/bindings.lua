-- Run by the binding generator before it reads a package. Every class crosses through shell/lua/binding.h, which
-- decides from the C++ type itself whether an object is counted or owned by Lua alone, so a package's word on bases
-- never matters. The output is buffered, so that the few rules the generator has no hook for are applied afterwards.

-- The C++ type of a bound type name.
local function cppType(name)
    return (name:gsub("^const%s+", ""))
end

local basePush, baseTo = get_push_function, get_to_function
function get_push_function(name)
    if _push_functions[name] then return _push_functions[name] end
    if basePush(name) ~= "tolua_pushusertype" then return basePush(name) end
    return "quellix::pushBound<" .. cppType(name) .. ">"
end
function get_to_function(name)
    if _to_functions[name] then return _to_functions[name] end
    if baseTo(name) ~= "tolua_tousertype" then return baseTo(name) end
    return "quellix::toBound<" .. cppType(name) .. ">"
end

-- A text taken by reference is an argument, not a result, unless it is declared `tolua_out`: only numbers come back
-- through arguments otherwise.
local baseRetvalue = classDeclaration.retvalue
function classDeclaration:retvalue()
    local kind = isbasic(self.type)
    if (kind == "cppstring" or kind == "string") and not (self.mod or ""):find("tolua_out") then return 0 end
    return baseRetvalue(self)
end

-- Classes of this package, and the functions that hand out the one instance of a class that is not counted:
-- a static function without arguments that gives the class itself, and that does not hand its result to Lua.
local classes = {}
local accessors = {}

local function isAccessor(class, item)
    if not item.args or not item.mod or not item.mod:find("static") then return false end
    if item.mod:find("tolua_owned") or item.ptr ~= "*" then return false end
    if item.args and item.args[1] and item.args[1].type ~= "void" then return false end
    return item.type == class.type or item.type == class.name
end

-- How many results each function's Lua form gives: one for a value, and one for each argument the call gives back.
-- Written beside the bindings, for the test that calls every function.
local results = {}

local function resultsOf(item)
    local count = (item.type ~= "" and item.type ~= "void") and 1 or 0
    if item.name == "delete" then count = 0 end
    for _, arg in ipairs(item.args or {}) do
        if arg.ret and arg.ret ~= "" then
            local kind = isbasic(arg.type)
            if not ((kind == "cppstring" or kind == "string") and not (arg.mod or ""):find("tolua_out")) then
                count = count + 1
            end
        end
    end
    return count
end

local function noteResults(name, class)
    for _, item in ipairs(class) do
        if item.args and item.lname then
            local lname = item.name == "new" and "new" or item.lname
            local key = name .. " " .. lname
            results[key] = results[key] or {}
            results[key][resultsOf(item)] = true
            if item.name == "new" then
                results[name .. " new_local"] = { [1] = true }
            end
        end
    end
end

local realWrite
local buffer

function pre_output_hook(package)
    for name, class in pairs(_global_classes) do
        classes[#classes + 1] = name
        noteResults(name, class)
        if not accessors[name] then
            for _, item in ipairs(class) do
                if isAccessor(class, item) then
                    accessors[name] = item.name
                    break
                end
            end
        end
    end
    table.sort(classes)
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

-- Applies one rewrite of the generator's output. When the output holds the rewrite's subject (a plain text), the
-- rewrite must match at least once: a change of the generator's output that slips past a rewrite fails the build,
-- naming it. A subject of "" is always there.
-- The generator swallows a script's error and exits with success: say it, drop the output and fail.
local function fail(message)
    io.stderr:write("bindings of ", flags.n or "?", ": ", message, "\n")
    if flags.o then os.remove(flags.o) end
    os.exit(1)
end

local function rewrite(text, name, subject, pattern, replacement, limit)
    local result, count = text:gsub(pattern, replacement, limit)
    if count == 0 and text:find(subject, 1, true) then fail("the rewrite '" .. name .. "' matched nothing") end
    return result
end

-- Rules for one generated function.
local function mendFunction(name, body)
    -- The instance is checked before any argument is taken, and script functions and tables are registered only
    -- once every other argument has been read: a call that fails keeps no registration.
    local check = body:match("\n(#ifndef TOLUA_RELEASE\n  if %(!self%) tolua_error%([^\n]*\n#endif)\n")
    local refs = {}
    body = rewrite(body, "script function arguments", ") quellix::ref",
        "\n  LUA_[%u]+ [%w_]+ = %(%(LUA_[%u]+%) quellix::ref[%a]+Argument%([^\n]*", function(line)
        refs[#refs + 1] = line
        return ""
    end)
    if check then
        local at = body:find(check, 1, true)
        body = body:sub(1, at - 1) .. table.concat(refs):sub(2) .. (#refs > 0 and "\n" or "") ..
            body:sub(at + #check + 1)
        body = rewrite(body, "instance check", "",
            "(\n  [^\n]* self = [^\n]*;)", function(line) return line .. "\n" .. check end, 1)
    elseif #refs > 0 then
        -- Without an instance, before the call itself.
        local at = body:find("\n  {\n", 1, true)
        if not at then fail("the rewrite 'script function arguments' found no call in " .. name) end
        body = body:sub(1, at - 1) .. table.concat(refs) .. body:sub(at)
    end
    -- An object that a script makes with new is the script's, as one made with new_local: the collector frees it
    -- unless delete did first.
    if name:find("_new%d%d$") and not body:find("tolua_register_gc") then
        body = rewrite(body, "collected new", ">(tolua_S,(void*)tolua_ret,\"",
            "(\n%s*quellix::pushBound<[^\n]*%(tolua_S,%(void%*%)tolua_ret,\"[^\"]*\"%);)",
            "%1\n    tolua_register_gc(tolua_S,lua_gettop(tolua_S));", 1)
    end
    body = rewrite(body, "bound delete", "Mtolua_delete(self)",
        "\n  Mtolua_delete%(self%);", "\n  quellix::deleteBound(tolua_S,self);")
    -- A value that a function hands out by reference is copied: the scripts could keep it beyond its owner.
    body = rewrite(body, "copied reference result", ">(tolua_S,(void*)&tolua_ret,",
        "quellix::pushBound<([^>]+)>%(tolua_S,%(void%*%)&tolua_ret,", "quellix::pushBoundResult<%1>(tolua_S,tolua_ret,")
    return body
end

function post_output_hook(package)
    write = realWrite
    local text = table.concat(buffer)
    -- The runtime reads a value type through a pointer; ids come back as plain integers.
    for _, kind in ipairs({ "LUA_FUNCTION", "LUA_TABLE" }) do
        text = rewrite(text, kind .. " value", "*((" .. kind .. "*)",
            "%*%(%(" .. kind .. "%*%)%s*", "((" .. kind .. ") ")
        text = rewrite(text, kind .. " type", "tolua_usertype(tolua_S,\"" .. kind .. "\");",
            "\n%s*tolua_usertype%(tolua_S,\"" .. kind .. "\"%);", "")
    end
    -- A number that does not fit an integer argument is held to its range, as ARM converts; an enumeration's number
    -- is held to int's.
    text = rewrite(text, "enumeration range", ") (int)  tolua_tonumber(",
        "%(%(([%w_ ]-)%)%s*%(int%)%s*tolua_tonumber%(", "((%1) quellix::boundInteger<int>(")
    text = rewrite(text, "integer range", "tolua_tonumber(", "%(%(([%w_ ]-)%)%s*tolua_tonumber%(", function(type)
        if type == "float" or type == "double" or type == "lua_Number" then return nil end
        return "((" .. type .. ") quellix::boundInteger<" .. type .. ">("
    end)
    -- Texts cross with their length; nil is a text only where the declaration gives a default.
    text = rewrite(text, "string argument", "tolua_tocppstring(", "tolua_tocppstring%(", "quellix::toBoundString(")
    text = rewrite(text, "string result", "tolua_pushcppstring(",
        "tolua_pushcppstring%(tolua_S,%(const char%*%)", "quellix::pushBoundString(tolua_S,")
    text = rewrite(text, "string check", "tolua_iscppstring(", "tolua_iscppstring%(", "quellix::isBoundText(")
    text = rewrite(text, "text check", "tolua_isstring(", "tolua_isstring%(", "quellix::isBoundText(")
    text = rewrite(text, "text argument", "tolua_tostring(", "tolua_tostring%(", "quellix::toBoundText(")
    -- A C text argument keeps its length too, for a callee that takes a std::string.
    text = rewrite(text, "C text argument", "((const char*)  quellix::toBoundText(",
        "\n  const char%* ([%w_]+) = %(%(const char%*%)%s*quellix::toBoundText%((.-)%)%);",
        "\n  const quellix::BoundText %1(%2);")
    -- Type checks remember their answers, which the state's closing forgets; nil is an object only by default.
    text = rewrite(text, "object check", "tolua_isusertype(", "tolua_isusertype%(", "quellix::isBoundUserType(")
    -- The collector reads the object as its push stored it.
    text = rewrite(text, "collected object", "static int tolua_collect_",
        "(\n%s*)([%w_:]+)%* self = %(%2%*%) tolua_tousertype%(tolua_S,1,0%);",
        "%1%2* self = quellix::collectedAt<%2>(tolua_S);")
    text = rewrite(text, "function rules", "static int tolua_", "(static int (tolua_[%w_]+)%(lua_State%* tolua_S%)\n)(%b{})",
        function(head, name, body) return head .. mendFunction(name, body) end)
    -- So is a field of a value that is not counted: the handle could outlive the value that holds the field.
    text = rewrite(text, "copied field", ">(tolua_S,(void*)&self->",
        "quellix::pushBound<([^>]+)>%(tolua_S,%(void%*%)&self%->([%w_]+),", "quellix::pushBoundResult<%1>(tolua_S,self->%2,")
    -- The opener tells the runtime each class's C++ type, for casts, and where each single instance is found.
    local lines = { "\n quellix::watchBoundTypes(tolua_S);" }
    for _, name in ipairs(classes) do
        lines[#lines + 1] = "\n quellix::registerBoundClass<" .. name .. ">(tolua_S,\"" .. name .. "\");"
        if accessors[name] then
            lines[#lines + 1] = "\n quellix::followInstance<" .. name .. ">(tolua_S,\"" .. name ..
                "\",[]() -> void* { return " .. name .. "::" .. accessors[name] .. "(); });"
        end
    end
    local opener = "TOLUA_API int tolua_" .. package.name .. "_open %(lua_State%* tolua_S%)\n{\n tolua_open%(tolua_S%);"
    local at, finish = text:find(opener)
    if not at then fail("no opener for " .. package.name) end
    local tail = text:sub(finish + 1)
    local close = tail:find("\n return 1;\n}")
    text = text:sub(1, finish) .. tail:sub(1, close - 1) .. table.concat(lines) .. tail:sub(close)
    write(text)

    local lines = {}
    for key, counts in pairs(results) do
        local list = {}
        for count in pairs(counts) do list[#list + 1] = count end
        table.sort(list)
        lines[#lines + 1] = key .. " " .. table.concat(list, ",")
    end
    table.sort(lines)
    local file = assert(io.open(flags.o .. ".results", "w"))
    file:write(table.concat(lines, "\n"), "\n")
    file:close()
    -- What the package gives the scripts, for the docs' index.
    dofile((flags.L:match("^(.*)/") or ".") .. "/binding_index.lua")(package, text, flags.o .. ".index")
end
