/*
 * Looks programs up by key in one map and builds a missing one on demand: the key gives a row of
 * the engine's source table, the row a linked program, and the program goes into the map. The map
 * holds a reference to its programs while callers get plain pointers, so a caller that keeps a
 * program past its entry needs a reference of its own.
 */
#include "quellix/gl/shader_cache.h"

#include "foundation/object/shared_instance.h"
#include "quellix/base/performance_module.h"
#include "quellix/gl/shader_sources.h"
#include "quellix/gl/terrain_program.h"

namespace quellix {
namespace {

/// A cache whose programs did not build is none.
SharedInstance<CCShaderCache> g_sharedShaderCache([]() -> CCShaderCache* {
    Ref<CCShaderCache> cache = Ref<CCShaderCache>::adopt(new CCShaderCache);
    return cache->init() ? cache.detach() : nullptr;
});

}  // namespace

// Ties the header's count to the 36 rows that the source table asserts for itself; adding a row
// means changing both.
static_assert(CCShaderCache::kProgramTypes == 36);

CCShaderCache* CCShaderCache::sharedShaderCache() { return g_sharedShaderCache.get(); }

void CCShaderCache::purgeSharedShaderCache() { g_sharedShaderCache.purge(); }

int CCShaderCache::ShareKeyToType(std::string_view key) {
    const std::span<const ShaderSource> sources = engineShaderSources();
    for (size_t type = 0; type < sources.size(); ++type) {
        if (key == sources[type].key) return static_cast<int>(type);
    }
    // 0 is also the type of the first row, so the result alone does not tell a miss from a match.
    return 0;
}

Ref<CCGLProgram> CCShaderCache::loadDefaultShader(int type) {
    const std::span<const ShaderSource> sources = engineShaderSources();
    if (type < 0 || type >= static_cast<int>(sources.size())) return nullptr;
    const ShaderSource& source = sources[static_cast<size_t>(type)];
    if (type >= kFirstTerrainType && type <= kLastTerrainType) return CCTerrainProgram::createWithSource(source);
    return CCGLProgram::createWithSource(source);
}

CCGLProgram* CCShaderCache::programForKey(std::string_view key, bool create) {
    if (auto found = m_programs.find(key); found != m_programs.end()) return found->second.get();
    if (!create) return nullptr;
    AscendingResCounter counter("memory", "shader", "", "");
    Ref<CCGLProgram> program = loadDefaultShader(ShareKeyToType(key));
    // A failed build is not stored, so the next request for the key tries again.
    if (!program) return nullptr;
    CCGLProgram* built = program.get();
    m_programs.emplace(std::string(key), std::move(program));
    return built;
}

void CCShaderCache::addProgram(CCGLProgram* program, std::string_view key) {
    if (auto found = m_programs.find(key); found != m_programs.end()) {
        found->second = program;
    } else {
        m_programs.emplace(std::string(key), program);
    }
}

void CCShaderCache::loadDefaultShaders() {
    for (const ShaderSource& source : engineShaderSources()) programForKey(source.key, true);
}

void CCShaderCache::reloadDefaultShaders() {
    const std::span<const ShaderSource> sources = engineShaderSources();
    for (auto& [key, program] : m_programs) program->reload(sources[static_cast<size_t>(ShareKeyToType(key))]);
    // Entries rebuilt above are found by their keys and left alone; only absent keys are built
    // here.
    loadDefaultShaders();
}

}  // namespace quellix
