#pragma once

#include <lua.hpp>

#include <cstdint>
#include <string>

#include "shell/lua/package_analyser.h"

namespace quellix {

class myCCLuaEngine;

/// Serves `require` from the script packs under "scriptspak" of the resource root: the module a.b is the pack file
/// scripts/a/b.lua. Loose script files still win, since the pack loader comes after the standard ones. GL thread only.
class myEncryptLuaLoader {
public:
    myEncryptLuaLoader();
    myEncryptLuaLoader(const myEncryptLuaLoader&) = delete;
    myEncryptLuaLoader& operator=(const myEncryptLuaLoader&) = delete;
    ~myEncryptLuaLoader();

    /// Reads the packs afresh and appends one more pack loader to `package.loaders`; 1, or 0 when a pack is
    /// rejected or the loader cannot be installed. The packs are always used, so `path` is not looked at.
    int Init(myCCLuaEngine* engine, lua_State* state, const std::string& path);
    int Start() { return 1; }
    int LoadRawScriptDir(const std::string& /*directory*/) { return 1; }
    /// Sets the global `PutEncryptLuaLoader`, once the packs are in use.
    int PutInLuaLoader();
    /// The pack file of the module; the size protocol is the analyser's.
    int GetFileBuff(const std::string& module, char* buffer, uint32_t* size) const;
    /// Runs every ".lua" file of the pack directory and its subdirectories; 0 once one cannot be read, compiled or
    /// run, and the files after it are left out.
    int LoadEncryptScriptDir(const std::string& directory);
    /// Drops the error message on the stack top.
    void LuaErrorPrint();

    const myPackageAnalyser& packs() const { return m_packs; }

private:
    int runDirectory(const DirNode& directory);

    myPackageAnalyser m_packs;
    lua_State* m_state = nullptr;
    std::string m_scriptRoot;
    bool m_usePacks = false;
};

}  // namespace quellix
