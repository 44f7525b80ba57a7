/*
 * Turns image files into textures and hands out the stored object on later requests for the same
 * path. Loading looks in the map first, and reads, decodes and stores only on a miss; the map's
 * references keep the textures alive until they are removed.
 */
#include "quellix/sprites/texture_cache.h"

#include <iterator>

#include "foundation/log/log.h"
#include "foundation/object/shared_instance.h"
#include "quellix/platform/file_utils.h"
#include "quellix/sprites/image.h"

namespace quellix {
namespace {

SharedInstance<CCTextureCache> g_sharedTextureCache;

}  // namespace

CCTextureCache* CCTextureCache::sharedTextureCache() { return g_sharedTextureCache.get(); }

void CCTextureCache::purgeSharedTextureCache() { g_sharedTextureCache.purge(); }

CCTexture2D* CCTextureCache::addImage(std::string_view path) {
    if (!checkThat(!path.empty(), "path != NULL", "TextureCache: fileimage MUST not be NULL")) return nullptr;
    if (auto found = m_textures.find(path); found != m_textures.end()) return found->second.get();
    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(std::string(path));
    // Hits when the file was first asked for by its full path.
    if (auto found = m_textures.find(fullPath); found != m_textures.end()) return found->second.get();

    auto image = makeRef<CCImage>();
    if (!image->initWithImageFile(fullPath.c_str())) {
        CCLog(kLogError, "texture cache: cannot read the image %s", fullPath.c_str());
        return nullptr;
    }
    auto texture = makeRef<CCTexture2D>();
    texture->SetTextureName(fullPath);
    if (!texture->initWithImage(image.get())) {
        CCLog(kLogError, "texture cache: cannot make a texture of %s", fullPath.c_str());
        return nullptr;
    }
    // Taken before the move empties the reference. The pointer is borrowed: a caller must retain
    // it to survive a later removal.
    CCTexture2D* result = texture.get();
    m_textures.emplace(std::string(path), std::move(texture));
    return result;
}

CCTexture2D* CCTextureCache::textureForKey(std::string_view key) const {
    auto found = m_textures.find(key);
    return found == m_textures.end() ? nullptr : found->second.get();
}

void CCTextureCache::removeUnusedTextures() {
    // A count of 1 is the map's own reference, so nobody else holds the texture.
    std::erase_if(m_textures, [](const auto& entry) { return entry.second->retainCount() == 1; });
}

}  // namespace quellix
