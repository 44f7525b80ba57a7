#pragma once

#include <map>
#include <string>
#include <string_view>

#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/gl/gl_program.h"

namespace quellix {

/// The single table of the engine's GL programs by key. A program is built from the engine's own sources the first
/// time its key is asked for and kept until the cache is purged. GL thread only.
class CCShaderCache : public CCObject {
public:
    /// The number of program types, one per row of `engineShaderSources()`.
    static constexpr int kProgramTypes = 36;
    /// Types 13 to 20 are the terrain's layer programs.
    static constexpr int kFirstTerrainType = 13;
    static constexpr int kLastTerrainType = 20;

    /// Created on first call.
    static CCShaderCache* sharedShaderCache();
    /// Releases the cache and every program in it.
    static void purgeSharedShaderCache();

    bool init() { return true; }

    /// The program stored under the key. One missing is built when `create` is set; otherwise null. A key that
    /// names no type gets a program of type 0, stored under its own text.
    CCGLProgram* programForKey(std::string_view key, bool create = true);
    /// The type whose key is exactly the text; 0 for any other text.
    static int ShareKeyToType(std::string_view key);
    /// A new program of the type, a terrain program for 13 to 20; null for a number outside 0 to 35, or when it
    /// does not build.
    static Ref<CCGLProgram> loadDefaultShader(int type);
    /// Stores the program under the key, in place of any other.
    void addProgram(CCGLProgram* program, std::string_view key);
    /// Builds every type under its own key.
    void loadDefaultShaders();
    /// For a lost context: builds each stored program again in place from its key's type, and any missing.
    void reloadDefaultShaders();

private:
    std::map<std::string, Ref<CCGLProgram>, std::less<>> m_programs;
};

}  // namespace quellix
