#include "shell/lua/encrypt_lua_loader.h"

#include <cstdlib>
#include <memory>

#include "foundation/log/log.h"
#include "resources/packs/path_tool.h"
#include "shell/config/script_keys.h"
#include "shell/lua/lua_engine.h"

namespace quellix {
namespace {

myEncryptLuaLoader* g_currentLoader = nullptr;

struct FreeBuffer {
    void operator()(char* buffer) const { std::free(buffer); }
};
using FileBuffer = std::unique_ptr<char, FreeBuffer>;

/// The whole file, or null when it is missing, unreadable or too large to hold.
FileBuffer readWhole(const myPackageAnalyser& packs, const FileNode& node) {
    uint32_t size = 0;
    packs.GetFileBuffByNode(node, nullptr, &size);
    FileBuffer buffer(static_cast<char*>(std::calloc(size ? size : 1, 1)));
    if (!buffer || !packs.GetFileBuffByNode(node, buffer.get(), &size)) return nullptr;
    return buffer;
}

/// Loads the module's chunk onto the stack; with the error's text on it instead when that fails.
bool loadModule(lua_State* L, const char* module) {
    uint32_t size = 0;
    FileBuffer buffer;
    if (g_currentLoader) {
        g_currentLoader->GetFileBuff(module, nullptr, &size);
        buffer.reset(static_cast<char*>(std::calloc(size ? size : 1, 1)));
        if (buffer && !g_currentLoader->GetFileBuff(module, buffer.get(), &size)) buffer.reset();
    }
    if (!buffer) {
        lua_pushvalue(L, 1);
        return false;
    }
    return luaL_loadbuffer(L, buffer.get(), size, module) == 0;
}

/// `require`'s pack loader. The buffer is freed before any error is raised.
int loadFromPacks(lua_State* L) {
    const char* module = luaL_checkstring(L, 1);
    if (loadModule(L, module)) return 1;
    return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", module, module, lua_tostring(L, -1));
}

/// The global `PutEncryptLuaLoader`: appends the pack loader to `package.loaders`; 1, or 0 without that table.
int putEncryptLuaLoader(lua_State* L) {
    lua_getfield(L, LUA_ENVIRONINDEX, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaders");
        if (lua_istable(L, -1)) {
            lua_pushcfunction(L, loadFromPacks);
            lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);
            lua_pushinteger(L, 1);
            return 1;
        }
    }
    lua_pushinteger(L, 0);
    return 1;
}

bool endsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && std::string_view(text).substr(text.size() - tail.size()) == tail;
}

}  // namespace

myEncryptLuaLoader::myEncryptLuaLoader() { g_currentLoader = this; }

myEncryptLuaLoader::~myEncryptLuaLoader() {
    if (g_currentLoader == this) g_currentLoader = nullptr;
}

int myEncryptLuaLoader::Init(myCCLuaEngine* engine, lua_State* state, const std::string& /*path*/) {
    m_state = state;
    g_currentLoader = this;
    m_usePacks = true;
    m_scriptRoot = "scripts";
    const std::string directory = myPathTool::CombinePath(myCCLuaEngine::resourceRootPath(), "scriptspak");
    m_packs.setKey(scriptPackKey(state));
    if (!m_packs.Init(directory)) {
        CCLog(kLogInfo, "Parse Package Failed %s!", directory.c_str());
        return 0;
    }
    PutInLuaLoader();
    int installed = 0;
    if (engine) engine->CallFunction("PutEncryptLuaLoader", &installed);
    if (installed == 0) {
        CCLog(kLogInfo, "PutEncryptLuaLoader Failed!");
        return 0;
    }
    return 1;
}

int myEncryptLuaLoader::PutInLuaLoader() {
    if (m_usePacks && m_state) lua_register(m_state, "PutEncryptLuaLoader", putEncryptLuaLoader);
    return 1;
}

int myEncryptLuaLoader::GetFileBuff(const std::string& module, char* buffer, uint32_t* size) const {
    std::string path = module;
    for (char& c : path) {
        if (c == '.') c = '/';
    }
    return m_packs.GetFileBuff(m_scriptRoot + "/" + path + ".lua", buffer, size);
}

int myEncryptLuaLoader::LoadEncryptScriptDir(const std::string& directory) {
    DirNode node;
    if (!m_state || !m_packs.GetDirNode(directory, node)) return 0;
    return runDirectory(node);
}

int myEncryptLuaLoader::runDirectory(const DirNode& directory) {
    for (const auto& [name, file] : directory.files) {
        if (name.size() < 4 || !endsWith(name, ".lua")) continue;
        const FileBuffer buffer = readWhole(m_packs, file);
        if (!buffer) return 0;
        if (luaL_loadbuffer(m_state, buffer.get(), file.plainSize, name.c_str()) != 0 ||
            lua_pcall(m_state, 0, 0, 0) != 0) {
            LuaErrorPrint();
            return 0;
        }
    }
    for (const auto& [name, subdirectory] : directory.subdirectories) runDirectory(subdirectory);
    return 1;
}

void myEncryptLuaLoader::LuaErrorPrint() {
    if (m_state) lua_pop(m_state, 1);
}

}  // namespace quellix
