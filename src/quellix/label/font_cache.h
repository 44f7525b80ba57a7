#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/geometry/color.h"
#include "foundation/geometry/geometry.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/label/rect_filler.h"

namespace quellix {

class CCTexture2D;

/// The glyphs of one font and size, drawn once into a shared RGBA texture that holds four separate atlases, one in
/// each colour channel (alpha, red, green, blue). A glyph is one UTF-16 code unit; once placed it stays for the
/// rest of the run. GL thread only.
class CCFontCache : public CCObject {
public:
    static constexpr int kChannels = 4;
    /// Where a glyph is: y counts downwards from the top edge of the texture, in texture pixels.
    struct FontInfo {
        uint64_t id = UINT64_MAX;  // the packer's id; all bits set for a glyph that is absent
        int channel = 0;
        int y = 0;
        int x = 0;
        int width = 0;
        int height = 0;
    };

    /// The program key that writes a glyph into the channel; channel 0's for any other number.
    static const char* GetAlphaShaderName(int channel);
    /// The vertex colour that tells the glyph program which channel to read.
    static ccColor3B channelColour(int channel);

    /// An empty cache texture of the size; null when no texture or framebuffer can be made. The font size is not
    /// used by the cache.
    static CCFontCache* create(int width, int height, int fontSize);
    CCFontCache() = default;
    ~CCFontCache() override;
    bool init(int width, int height, int fontSize);

    bool IsCache(char16_t c) const { return m_glyphs.contains(c); }
    /// A copy of the glyph's info, or the absent info.
    FontInfo GetSingleFontInfo(char16_t c) const;
    /// Places the glyph in the first channel with room and queues its bitmap for the next refresh. The rectangle
    /// of a glyph already cached is answered at once. False when no channel has room.
    bool FillToTexture(char16_t c, CCTexture2D* glyph, CCRect& rect);
    /// Draws the glyphs placed since the last refresh into their channels. A glyph's rectangle in its channel is
    /// written once and never again, and the other channels there are left alone. Framebuffer, viewport, scissor,
    /// blending, colour mask and matrices are as they were afterwards.
    void RefreshTexture();

    /// The texture the labels draw from.
    CCTexture2D* getTexture() const { return m_texture.get(); }
    const CCSize& getRectSize() const { return m_rectSize; }

private:
    struct PendingGlyph {
        Ref<CCTexture2D> bitmap;
        CCRect rect;
        int channel = 0;
    };

    std::map<char16_t, FontInfo> m_glyphs;
    std::array<RectFiller, kChannels> m_fillers;
    CCSize m_rectSize;
    Ref<CCTexture2D> m_texture;
    GLuint m_framebuffer = 0;
    std::vector<PendingGlyph> m_pending;
};

/// The glyph caches by font name and integer size.
class CCFontCacheManager : public CCObject {
public:
    static constexpr int kCacheSide = 1024;

    /// Created on first call.
    static CCFontCacheManager* SharedFontCacheManager();
    /// Releases the manager and, with it, every cache.
    static void PurgeFontCacheManager();

    /// The cache of "name_size", made on first request; null when none can be made.
    CCFontCache* GetFontCache(std::string_view fontName, int fontSize);

private:
    std::map<std::string, Ref<CCFontCache>, std::less<>> m_caches;
};

}  // namespace quellix
