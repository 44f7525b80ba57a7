/*
 * Packs glyph bitmaps into the four colour channels of one texture, in two steps. FillToTexture
 * reserves a rectangle and queues the bitmap, and RefreshTexture later draws the queue through a
 * framebuffer, so a glyph counts as cached before its pixels exist, and a refresh must run before
 * it is shown. A channel number ties the steps together: it selects the packer, the write program,
 * the colour mask and the colour used to read the glyph back. The manager keeps one cache for each
 * font name and size.
 */
#include "quellix/label/font_cache.h"

#include <vector>

#include "foundation/log/log.h"
#include "foundation/math/matrix.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/math/saturate.h"
#include "foundation/object/create.h"
#include "foundation/object/shared_instance.h"
#include "quellix/base/performance_module.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {
namespace {

struct Channel {
    const char* writeProgram;
    ccColor3B colour;
    // Which component of the texture the channel is.
    GLboolean red, green, blue, alpha;
};

// The row index is the channel number kept in FontInfo and used for m_fillers: alpha is filled
// first, then red, green and blue.
constexpr Channel kChannelTable[CCFontCache::kChannels] = {
    {"ShaderChannelWriteAlpha1", {0, 0, 0}, GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE},
    {"ShaderChannelWriteAlpha2", {255, 0, 0}, GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE},
    {"ShaderChannelWriteAlpha3", {0, 255, 0}, GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE},
    {"ShaderChannelWriteAlpha4", {0, 0, 255}, GL_FALSE, GL_FALSE, GL_TRUE, GL_FALSE},
};

const Channel& channelOf(int channel) { return kChannelTable[channel >= 0 && channel < 4 ? channel : 0]; }

constexpr const char* kFillTimer = "test_render_cache_fillTo";

/// The GL state a refresh changes, put back when it ends.
class SavedDrawState {
public:
    // The matrix stacks are pushed rather than read, so the refresh may overwrite both top
    // matrices.
    SavedDrawState() {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_framebuffer);
        glGetIntegerv(GL_VIEWPORT, m_viewport);
        glGetBooleanv(GL_COLOR_WRITEMASK, m_colourMask);
        m_scissor = glIsEnabled(GL_SCISSOR_TEST);
        m_blend = glIsEnabled(GL_BLEND);
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLPushMatrix();
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLPushMatrix();
    }
    SavedDrawState(const SavedDrawState&) = delete;
    SavedDrawState& operator=(const SavedDrawState&) = delete;
    ~SavedDrawState() {
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLPopMatrix();
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLPopMatrix();
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_framebuffer));
        glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
        glColorMask(m_colourMask[0], m_colourMask[1], m_colourMask[2], m_colourMask[3]);
        // The refresh turns the scissor test off itself, so only the enabled state needs putting
        // back.
        if (m_scissor) glEnable(GL_SCISSOR_TEST);
        if (m_blend) glEnable(GL_BLEND);
        // The cache's idea of blending and programs is stale now.
        GLStateCache::invalidate();
    }

private:
    GLint m_framebuffer = 0;
    GLint m_viewport[4] = {};
    GLboolean m_colourMask[4] = {};
    GLboolean m_scissor = GL_FALSE;
    GLboolean m_blend = GL_FALSE;
};

}  // namespace

const char* CCFontCache::GetAlphaShaderName(int channel) { return channelOf(channel).writeProgram; }

ccColor3B CCFontCache::channelColour(int channel) { return channelOf(channel).colour; }

CCFontCache* CCFontCache::create(int width, int height, int fontSize) {
    return createObject<CCFontCache>(width, height, fontSize);
}

CCFontCache::~CCFontCache() {
    // Zero means init never made a framebuffer. Deleting one needs the GL context to be current.
    if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
}

bool CCFontCache::init(int width, int height, int /*fontSize*/) {
    if (width <= 0 || height <= 0) return false;
    m_rectSize = CCSize(static_cast<float>(width), static_cast<float>(height));
    // Each packer covers the full texture, so up to four glyphs can share the same pixels, one in
    // each channel.
    for (RectFiller& filler : m_fillers) filler.Init(width, height);
    m_texture = makeRef<CCTexture2D>();
    // Four zero bytes for each pixel, 4,194,304 for a 1024 x 1024 cache, so that places without a
    // glyph read as empty in all channels.
    const std::vector<uint8_t> transparent(size_t(width) * size_t(height) * 4, 0);
    if (!m_texture->initWithData(transparent.data(), kPixelFormatRGBA8888, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), m_rectSize)) {
        return false;
    }
    // The binding is global GL state, so the caller's framebuffer is remembered and bound again
    // before the result is reported.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture->getName(), 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) CCLog(kLogError, "CCFontCache: no framebuffer for a %d x %d glyph texture", width, height);
    return complete;
}

CCFontCache::FontInfo CCFontCache::GetSingleFontInfo(char16_t c) const {
    const auto found = m_glyphs.find(c);
    return found == m_glyphs.end() ? FontInfo{} : found->second;
}

bool CCFontCache::FillToTexture(char16_t c, CCTexture2D* glyph, CCRect& rect) {
    myPerformanceModule* performance = myPerformanceModule::sharePerformance();
    performance->StartSimpleTimer(kFillTimer);
    const auto stop = [&](bool found) {
        performance->StopSimpleTimer(kFillTimer);
        return found;
    };
    // Comes before the null check on the bitmap: a cached glyph can be asked for with a null one.
    if (const auto cached = m_glyphs.find(c); cached != m_glyphs.end()) {
        const FontInfo& info = cached->second;
        rect = CCRect(float(info.x), float(info.y), float(info.width), float(info.height));
        return stop(true);
    }
    if (!glyph) return stop(false);
    const CCSize size = glyph->getContentSize();
    const int width = saturate<int>(size.width);
    const int height = saturate<int>(size.height);
    for (int channel = 0; channel < kChannels; ++channel) {
        const auto [id, node] = m_fillers[channel].AddRect(width, height);
        // A null node means this channel has no room; the next is tried, and when all four are
        // full nothing is recorded and rect is left as it was.
        if (!node) continue;
        m_glyphs[c] = FontInfo{id, channel, node->y, node->x, node->width, node->height};
        rect = CCRect(float(node->x), float(node->y), float(node->width), float(node->height));
        // The Ref keeps the bitmap alive until the refresh has drawn it.
        m_pending.push_back({Ref<CCTexture2D>(glyph), rect, channel});
        return stop(true);
    }
    return stop(false);
}

void CCFontCache::RefreshTexture() {
    if (m_pending.empty() || !m_framebuffer) return;
    const SavedDrawState saved;
    const float width = m_rectSize.width;
    const float height = m_rectSize.height;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glDisable(GL_SCISSOR_TEST);
    // Centred on the texture, y up: a glyph's top-left corner is (x - W/2, H/2 - y).
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadMatrix(kmMat4OrthographicProjection(-width / 2, width / 2, -height / 2, height / 2, -1024, 1024));
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    // Each write replaces its channel inside its own rectangle and nothing else.
    GLStateCache::blendFunc(GL_ONE, GL_ZERO);
    for (const PendingGlyph& glyph : m_pending) {
        const Channel& channel = channelOf(glyph.channel);
        CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(channel.writeProgram);
        if (!program) continue;
        // Masks off the other three components, so glyphs already stored there in the same pixels
        // survive.
        glColorMask(channel.red, channel.green, channel.blue, channel.alpha);
        // Retained, because setting another program may release the bitmap's own before it is put
        // back.
        Ref<CCGLProgram> own(glyph.bitmap->getShaderProgram());
        glyph.bitmap->setShaderProgram(program);
        // In a 1024 x 1024 texture, a 30 x 40 glyph at (10, 20) has left -502 and top 492; drawIn
        // gets the lower corner, at y 452.
        const float left = glyph.rect.origin.x - width / 2;
        const float top = height / 2 - glyph.rect.origin.y;
        glyph.bitmap->drawIn(CCRect(left, top - glyph.rect.size.height, glyph.rect.size.width, glyph.rect.size.height));
        glyph.bitmap->setShaderProgram(own);
    }
    m_pending.clear();
}

namespace {
SharedInstance<CCFontCacheManager> g_fontCacheManager;
}

CCFontCacheManager* CCFontCacheManager::SharedFontCacheManager() { return g_fontCacheManager.get(); }

// The manager's references go with it, so a pointer from GetFontCache stays valid afterwards only
// if its holder retained it.
void CCFontCacheManager::PurgeFontCacheManager() { g_fontCacheManager.purge(); }

CCFontCache* CCFontCacheManager::GetFontCache(std::string_view fontName, int fontSize) {
    std::string key = std::string(fontName) + "_" + std::to_string(fontSize);
    if (const auto found = m_caches.find(key); found != m_caches.end()) return found->second.get();
    CCFontCache* cache = CCFontCache::create(kCacheSide, kCacheSide, fontSize);
    // A failure is not stored, so the next request tries again.
    if (!cache) return nullptr;
    m_caches.emplace(std::move(key), Ref<CCFontCache>(cache));
    return cache;
}

}  // namespace quellix
