-- Loaded by the binding hooks: writes, beside the generated bindings, what one package gives the scripts, in the
-- Lua terms a script sees (an argument list, a list of results), one tab-separated line a name. The script index
-- of the docs is made from these files, so that it names exactly what the generator bound.
--   class     NAME  BASE
--   function  CLASS  NAME  FORM  ARGUMENTS  RESULTS     FORM: static, method or constructor; CLASS "" for a global
--   variable  CLASS  NAME  TYPE
--   constant  CLASS  NAME

local kNumbers = {
    int = true, float = true, double = true, long = true, short = true, char = true, unsigned = true,
    size_t = true, lua_Number = true, int8_t = true, uint8_t = true, int16_t = true, uint16_t = true,
    int32_t = true, uint32_t = true, int64_t = true, uint64_t = true, GLenum = true, GLuint = true,
    GLint = true, GLfloat = true, GLubyte = true, GLshort = true, GLushort = true, ccTime = true,
}

local enumerations = {}

-- What a script passes or is given for a declared type.
local function luaType(declaration)
    local type = declaration.type or ""
    local bare = type:gsub("^const%s+", ""):gsub("%s*%*$", ""):gsub("^.*::", "")
    local text
    if type:find("char%*$") or bare == "string" then
        text = "string"
    elseif bare == "bool" then
        text = "boolean"
    elseif bare == "LUA_FUNCTION" then
        text = "function"
    elseif bare == "LUA_TABLE" or bare == "lua_Object" then
        text = "table"
    elseif bare == "void" and (declaration.ptr == "*" or type:find("%*$")) then
        text = "userdata"
    elseif kNumbers[bare] or enumerations[bare] or bare:gsub("%w+", function(word)
            return kNumbers[word] and "" or nil
        end):match("^%s*$") then
        text = "number"
    else
        text = bare
    end
    if declaration.dim and declaration.dim ~= "" then text = "{" .. text .. "}" end
    return text
end

local function hasType(declaration)
    return declaration.type and declaration.type ~= "" and (declaration.type ~= "void" or declaration.ptr == "*")
end

local function arguments(func)
    local list = {}
    for _, argument in ipairs(func.args or {}) do
        -- The generator passes the state itself; the script does not.
        if hasType(argument) and not argument.type:find("lua_State") then
            local text = (argument.name ~= "" and argument.name or "value") .. ": " .. luaType(argument)
            if argument.def and argument.def ~= "" then
                text = text .. " = " .. ((argument.def == "NULL" or argument.def == "nullptr") and "nil" or argument.def)
            end
            list[#list + 1] = text
        end
    end
    return table.concat(list, ", ")
end

local function results(func, owner)
    local list = {}
    if func.name == "new" then
        list[1] = owner
    elseif hasType(func) then
        list[1] = luaType(func)
    end
    for _, argument in ipairs(func.args or {}) do
        -- A text passed by reference comes back only where the declaration marks it `tolua_out`.
        local text = luaType(argument) == "string" and not (argument.mod or ""):find("tolua_out")
        if argument.ret and argument.ret ~= "" and hasType(argument) and not text then
            list[#list + 1] = luaType(argument)
        end
    end
    return table.concat(list, ", ")
end

-- Static functions check the class table, not an object, as their first argument.
local function form(func, owner, generated)
    if func.name == "new" or func.name == "new_local" then return "constructor" end
    if owner == "" then return "static" end
    local start = generated:find("static int " .. func.cname .. "%(", 1, false)
    if start then
        local stop = generated:find("\nstatic int ", start + 1, true) or #generated
        local body = generated:sub(start, stop)
        if body:find("tolua_isusertable%(tolua_S,1,") then return "static" end
    end
    return "method"
end

local function collectEnumerations(container)
    for i = 1, #container do
        local item = container[i]
        if type(item) == "table" then
            if getmetatable(item) == classEnumerate and item.name and item.name ~= "" then
                enumerations[item.name] = true
            end
            collectEnumerations(item)
        end
    end
end

local function walk(container, owner, lines, generated)
    for i = 1, #container do
        local item = container[i]
        if type(item) == "table" then
            local kind = getmetatable(item)
            if kind == classClass then
                lines[#lines + 1] = table.concat({ "class", item.lname, item.btype or "" }, "\t")
                walk(item, item.lname, lines, generated)
            elseif kind == classFunction then
                if item.name ~= "delete" or owner ~= "" then
                    lines[#lines + 1] = table.concat({ "function", owner, item.lname, form(item, owner, generated),
                        arguments(item), results(item, owner) }, "\t")
                end
            elseif kind == classVariable then
                lines[#lines + 1] = table.concat({ "variable", owner, item.lname, luaType(item) }, "\t")
            elseif kind == classEnumerate then
                for j = 1, #item do
                    lines[#lines + 1] = table.concat({ "constant", owner, item.lnames and item.lnames[j] or item[j] }, "\t")
                end
            elseif kind == classDefine then
                lines[#lines + 1] = table.concat({ "constant", owner, item.lname or item.name }, "\t")
            elseif kind == classNamespace or kind == classModule then
                walk(item, kind == classModule and item.name or owner, lines, generated)
            end
        end
    end
end

return function(package, generated, path)
    collectEnumerations(package)
    local lines = {}
    walk(package, "", lines, generated)
    local file = assert(io.open(path, "w"))
    file:write(table.concat(lines, "\n"), "\n")
    file:close()
end
