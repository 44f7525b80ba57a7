#pragma once

#include <map>
#include <string>
#include <string_view>

#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {

/// The textures made from image files, by the path they were asked for. Each is decoded once, on the calling
/// thread, and named by its full path. GL thread only.
class CCTextureCache : public CCObject {
public:
    /// Created on first call.
    static CCTextureCache* sharedTextureCache();
    static void purgeSharedTextureCache();

    /// The texture of the file; null, after logging, when it cannot be read or decoded.
    CCTexture2D* addImage(std::string_view path);
    /// The texture stored under the key, without loading.
    CCTexture2D* textureForKey(std::string_view key) const;
    /// Drops every texture that only the cache holds.
    void removeUnusedTextures();
    void removeAllTextures() { m_textures.clear(); }
    unsigned count() const { return static_cast<unsigned>(m_textures.size()); }

private:
    std::map<std::string, Ref<CCTexture2D>, std::less<>> m_textures;
};

}  // namespace quellix
