/*
 * Turns images, rendered text and raw pixels into GL textures, draws them, and keeps an optional
 * coarse mask for hit tests. Text is first rendered into an image; images are then checked against
 * the device limit, converted to a 16-bit format or kept at 32 bits, and uploaded by initWithData,
 * which replaces any earlier GL texture and resets the flags that describe it. The texture's name
 * steers the conversion, so it has to be set before an image is loaded. The hit mask is separate
 * state: initHitSampling builds it, hitTest reads it, and uploading does not touch it.
 */
#include "quellix/sprites/texture_2d.h"

#include <bit>
#include <cstring>
#include <vector>

#include "foundation/log/log.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/math/saturate.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/gl/shader_sources.h"
#include "quellix/label/font_definition.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/pixel_box.h"

namespace quellix {
namespace {

/// The largest side the GL device takes, asked once.
unsigned maxTextureSize() {
    // The answer is kept for the life of the process, so the first call needs a current GL
    // context.
    static const unsigned size = [] {
        GLint value = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
        return static_cast<unsigned>(value);
    }();
    return size;
}

/// How a format goes to GL; a type of 0 means it has no upload here.
struct GlUpload {
    GLenum format;
    GLenum type;
    unsigned bytesPerPixel;
};

// The GL format and type must agree with how the pixels are packed in memory; bytesPerPixel is
// used to work out the row alignment. The compressed PVRTC formats fall to the default.
GlUpload glUploadOf(CCTexture2DPixelFormat format) {
    switch (format) {
    case kPixelFormatRGBA8888: return {GL_RGBA, GL_UNSIGNED_BYTE, 4};
    case kPixelFormatRGB888: return {GL_RGB, GL_UNSIGNED_BYTE, 3};
    case kPixelFormatRGB565: return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
    case kPixelFormatA8: return {GL_ALPHA, GL_UNSIGNED_BYTE, 1};
    case kPixelFormatI8: return {GL_LUMINANCE, GL_UNSIGNED_BYTE, 1};
    case kPixelFormatAI88: return {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2};
    case kPixelFormatRGBA4444: return {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2};
    case kPixelFormatRGB5A1: return {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2};
    default: return {0, 0, 0};
    }
}

// A plain, case-sensitive substring test: a listed part counts wherever it stands in the name.
bool keepsFullColour(const std::string& name) {
    for (std::string_view part : CCTexture2D::kFullColourNames) {
        if (name.find(part) != std::string::npos) return true;
    }
    return false;
}

std::vector<uint16_t> toRgba4444(const uint8_t* rgba, size_t count) {
    std::vector<uint16_t> out(count);
    for (size_t i = 0; i < count; ++i, rgba += 4) {
        // Keeps the top four bits of each channel, red highest, as GL_UNSIGNED_SHORT_4_4_4_4
        // expects. For example 255, 128, 0, 255 becomes 0xF80F.
        out[i] = static_cast<uint16_t>((rgba[0] >> 4) << 12 | (rgba[1] >> 4) << 8 | (rgba[2] >> 4) << 4 | rgba[3] >> 4);
    }
    return out;
}

// Reads three bytes a pixel, unlike toRgba4444, which reads four; the caller picks between them by
// the image's alpha flag.
std::vector<uint16_t> toRgb565(const uint8_t* rgb, size_t count) {
    std::vector<uint16_t> out(count);
    for (size_t i = 0; i < count; ++i, rgb += 3) {
        // Green keeps six bits, red and blue five. For example 255, 128, 0 gives 31, 32, 0, packed
        // as 0xFC00.
        out[i] = static_cast<uint16_t>((rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | rgb[2] >> 3);
    }
    return out;
}

}  // namespace

CCTexture2D::~CCTexture2D() {
    if (m_uName) {
        // The cache must forget the name before GL frees it: GL may hand the same number to a new
        // texture, and a stale entry could make the cache skip a bind that is needed.
        GLStateCache::forgetTexture(m_uName);
        glDeleteTextures(1, &m_uName);
    }
}

bool CCTexture2D::initWithImage(CCImage* image) {
    if (!image) {
        CCLog(kLogError, "CCTexture2D: no image to make a texture of");
        return false;
    }
    const unsigned maxSize = maxTextureSize();
    if (image->getWidth() > maxSize || image->getHeight() > maxSize) {
        CCLog(kLogError, "CCTexture2D: an image of %u x %u is larger than the device's %u", image->getWidth(),
              image->getHeight(), maxSize);
        return false;
    }
    return initPremultipliedATextureWithImage(image, image->getWidth(), image->getHeight());
}

// Picks the stored format from the image's alpha and the texture's name. Images with alpha stay
// RGBA8888 if the name is in the full-colour list and otherwise become RGBA4444; images without
// alpha become RGB565 whatever the name.
bool CCTexture2D::initPremultipliedATextureWithImage(CCImage* image, unsigned width, unsigned height) {
    if (!image) return false;
    const size_t count = size_t{width} * height;
    const CCSize contentSize(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight()));
    const uint8_t* pixels = image->getData();
    if (!pixels || static_cast<size_t>(image->getWidth()) * image->getHeight() < count) {
        CCLog(kLogError, "CCTexture2D: the image holds no %u x %u pixels", width, height);
        return false;
    }
    if (image->hasAlpha() && keepsFullColour(m_strTextureName)) {
        initWithData(pixels, kPixelFormatRGBA8888, width, height, contentSize);
    } else if (image->hasAlpha()) {
        // The converted vector is a temporary that lives until the end of this statement, which is
        // long enough because glTexImage2D copies the pixels before it returns.
        initWithData(toRgba4444(pixels, count).data(), kPixelFormatRGBA4444, width, height, contentSize);
    } else {
        initWithData(toRgb565(pixels, count).data(), kPixelFormatRGB565, width, height, contentSize);
    }
    // Has to follow initWithData, which sets this flag to false.
    m_bHasPremultipliedAlpha = image->isPremultipliedAlpha();
    return true;
}

int CCTexture2D::textAlignmentCode(int hAlignment, int vAlignment) {
    // Horizontal 1 left, 2 right, 3 centre in the low nibble; vertical 1 top, 3 centre, 2 bottom in the high one.
    static constexpr int kVertical[] = {0x10, 0x30, 0x20};
    if (vAlignment < 0 || vAlignment > 2) {
        CCLog(kLogError, "assertion failed:(%s) %s", "false", "Not supported alignment format!");
        return -1;
    }
    // Any horizontal value other than 0 and 2 counts as centre. For example horizontal 2 with
    // vertical 1 gives 0x30 | 2 = 0x32.
    const int horizontal = hAlignment == 0 ? 1 : hAlignment == 2 ? 2 : 3;
    return kVertical[vAlignment] | horizontal;
}

bool CCTexture2D::initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                                 int hAlignment, int vAlignment, int weight) {
    const int alignment = textAlignmentCode(hAlignment, vAlignment);
    if (alignment < 0) return false;
    // Set before the image is uploaded, since the name takes part in choosing the format. It stays
    // set even if rendering then fails.
    SetTextureName(text ? text : "");
    const Ref<CCImage> image = makeRef<CCImage>();
    return image->initWithString(text, saturate<int>(dimensions.width), saturate<int>(dimensions.height), alignment,
                                 fontName, saturate<int>(fontSize), weight) &&
           initWithImage(image.get());
}

bool CCTexture2D::initWithString(const char* text, const char* fontName, float fontSize, int weight) {
    // Horizontal 1 and vertical 0 give code 0x13; the 0 x 0 dimensions stand for no fixed box.
    return initWithString(text, fontName, fontSize, CCSize(0, 0), 1, 0, weight);
}

bool CCTexture2D::initWithString(const char* text, const ccFontDefinition& definition) {
    const int alignment = textAlignmentCode(definition.m_alignment, definition.m_vertAlignment);
    if (alignment < 0) return false;
    SetTextureName(text ? text : "");
    const Ref<CCImage> image = makeRef<CCImage>();
    const bool shadow = definition.m_shadowEnabled;
    const bool stroke = definition.m_strokeEnabled;
    // Colour bytes are scaled to 0..1. With shadow or stroke disabled, its offsets, blur or size
    // are passed as 0, so leftover values in the definition have no effect.
    return image->initWithStringShadowStroke(
               text, saturate<int>(definition.m_dimensions.width), saturate<int>(definition.m_dimensions.height),
               alignment, definition.m_fontName.c_str(), definition.m_fontSize, definition.m_fontFillColor.r / 255.f,
               definition.m_fontFillColor.g / 255.f, definition.m_fontFillColor.b / 255.f, shadow,
               shadow ? definition.m_shadowOffset.width : 0, shadow ? definition.m_shadowOffset.height : 0,
               definition.m_shadowOpacity, shadow ? definition.m_shadowBlur : 0, stroke,
               definition.m_strokeColor.r / 255.f, definition.m_strokeColor.g / 255.f,
               definition.m_strokeColor.b / 255.f, stroke ? definition.m_strokeSize : 0, definition.m_fontWeight) &&
           initWithImage(image.get());
}

bool CCTexture2D::initWithData(const void* data, CCTexture2DPixelFormat format, unsigned pixelsWide,
                               unsigned pixelsHigh, const CCSize& contentSize) {
    const GlUpload upload = glUploadOf(format);
    // Rows are tightly packed: alignment 4 would read past rows whose bytes are not a multiple of it.
    const size_t rowBytes = size_t{pixelsWide} * upload.bytesPerPixel;
    // For example, a row of 3 RGB565 pixels is 6 bytes and needs alignment 1, while a row of 4 is
    // 8 bytes and can use 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, rowBytes % 4 == 0 ? 4 : 1);
    if (m_uName) {
        GLStateCache::forgetTexture(m_uName);
        glDeleteTextures(1, &m_uName);
    }
    glGenTextures(1, &m_uName);
    GLStateCache::bindTexture2D(m_uName);
    // GL's default minifying filter expects mipmaps, and a texture without them would be
    // incomplete and sample as black. Clamping to the edge is also what OpenGL ES 2 demands of
    // textures whose sides are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (upload.type) {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(upload.format), static_cast<GLsizei>(pixelsWide),
                     static_cast<GLsizei>(pixelsHigh), 0, upload.format, upload.type, data);
    } else {
        logFailedAssertion("0", "NSInternalInconsistencyException");
    }
    m_tContentSize = contentSize;
    m_uPixelsWide = pixelsWide;
    m_uPixelsHigh = pixelsHigh;
    m_ePixelFormat = format;
    // The part of the texture that holds content. For example, content 100 pixels wide in a
    // texture 128 wide gives 0.78125; the zero checks avoid dividing by an empty side.
    m_fMaxS = pixelsWide ? contentSize.width / static_cast<float>(pixelsWide) : 0;
    m_fMaxT = pixelsHigh ? contentSize.height / static_cast<float>(pixelsHigh) : 0;
    m_bHasPremultipliedAlpha = false;
    m_bHasMipmaps = false;
    m_pShaderProgram = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture, true);
    return true;
}

CCSize CCTexture2D::getContentSize() const {
    // With a scale factor of 2, content 100 pixels wide measures 50 points.
    const float scale = myCCDirector::sharedContentScaleFactor();
    return {m_tContentSize.width / scale, m_tContentSize.height / scale};
}

int CCTexture2D::bitsPerPixelForFormat(CCTexture2DPixelFormat format) {
    switch (format) {
    case kPixelFormatRGBA8888:
    // RGB888 counts as 32 bits here, while glUploadOf gives it 3 bytes a pixel, so the two tables
    // are not interchangeable. This one feeds getTextureSize and allocateBuffer.
    case kPixelFormatRGB888: return 32;
    case kPixelFormatRGB565:
    case kPixelFormatAI88:
    case kPixelFormatRGBA4444:
    case kPixelFormatRGB5A1: return 16;
    case kPixelFormatA8:
    case kPixelFormatI8: return 8;
    case kPixelFormatPVRTC4: return 4;
    case kPixelFormatPVRTC2: return 2;
    }
    logFailedAssertion("false", "unrecognized pixel format");
    return -1;
}

unsigned CCTexture2D::getTextureSize() const {
    // Leaves before bitsPerPixelForFormat can return -1, which would turn into a huge number in
    // the unsigned product. For a valid case, 100 x 50 in RGBA4444 is 100 * 50 * 16 / 8 = 10000
    // bytes.
    if (m_ePixelFormat < 0 || m_ePixelFormat > kPixelFormatPVRTC2) return 0;
    return static_cast<unsigned>(size_t{m_uPixelsWide} * m_uPixelsHigh * bitsPerPixelForFormat() / 8);
}

const char* CCTexture2D::formatName() const {
    switch (m_ePixelFormat) {
    case kPixelFormatRGBA8888: return "RGBA8888";
    case kPixelFormatRGB888: return "RGB888";
    case kPixelFormatRGB565: return "RGB565";
    case kPixelFormatA8: return "A8";
    case kPixelFormatI8: return "I8";
    case kPixelFormatAI88: return "AI88";
    case kPixelFormatRGBA4444: return "RGBA4444";
    case kPixelFormatRGB5A1: return "RGB5A1";
    case kPixelFormatPVRTC4: return "PVRTC4";
    case kPixelFormatPVRTC2: return "PVRTC2";
    }
    logFailedAssertion("false", "unrecognized pixel format");
    // Callers have to allow for null before printing the result.
    return nullptr;
}

void CCTexture2D::generateMipmaps() {
    // A side of 0 is not a power of two either, so a texture with no pixels is turned away as
    // well.
    if (!checkThat(std::has_single_bit(m_uPixelsWide) && std::has_single_bit(m_uPixelsHigh),
                   "both sides are powers of two", "mipmaps need a texture whose sides are powers of two")) {
        return;
    }
    GLStateCache::bindTexture2D(m_uName);
    glGenerateMipmap(GL_TEXTURE_2D);
    // The minifying filter is not changed here. Call setSmoothFiltering or setSharpFiltering
    // afterwards for the mipmaps to be sampled; both read this flag.
    m_bHasMipmaps = true;
}

void CCTexture2D::setSmoothFiltering() {
    GLStateCache::bindTexture2D(m_uName);
    // A mipmap filter is chosen only when the levels exist, since without them the texture would
    // be incomplete. Magnifying has no mipmap variants.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_bHasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void CCTexture2D::setSharpFiltering() {
    GLStateCache::bindTexture2D(m_uName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_bHasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void CCTexture2D::drawAt(const CCPoint& point) {
    // Texture size times content share gives back the content size in pixels, not points: 128 *
    // 0.78125 = 100.
    const GLfloat width = static_cast<GLfloat>(m_uPixelsWide) * m_fMaxS;
    const GLfloat height = static_cast<GLfloat>(m_uPixelsHigh) * m_fMaxT;
    const GLfloat vertices[8] = {point.x, point.y,          width + point.x, point.y,
                                 point.x, height + point.y, width + point.x, height + point.y};
    drawQuad(vertices);
}

void CCTexture2D::drawIn(const CCRect& rect) {
    const GLfloat vertices[8] = {rect.getMinX(), rect.getMinY(), rect.getMaxX(), rect.getMinY(),
                                 rect.getMinX(), rect.getMaxY(), rect.getMaxX(), rect.getMaxY()};
    drawQuad(vertices);
}

void CCTexture2D::drawQuad(const GLfloat (&vertices)[8]) {
    if (!m_pShaderProgram) return;
    // The texture's rows run top to bottom, so its first row is at the top of the quad.
    const GLfloat coordinates[8] = {0, m_fMaxT, m_fMaxS, m_fMaxT, 0, 0, m_fMaxS, 0};
    drawQuad(*m_pShaderProgram, kmGLGetMatrix(KM_GL_MODELVIEW), vertices, coordinates);
}

void CCTexture2D::drawQuad(CCGLProgram& program, const kmMat4& modelView, const GLfloat (&vertices)[8],
                           const GLfloat (&coordinates)[8]) {
    program.use();
    program.setUniformsForBuiltins(modelView);
    GLStateCache::bindTexture2D(m_uName);
    GLStateCache::enableVertexAttribs(1u << kVertexAttribPosition | 1u << kVertexAttribTexCoords);
    // With no buffer bound, the pointers below are read as client memory; with one bound, GL would
    // take them as offsets into it. The arrays need to last only until glDrawArrays returns.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    GLStateCache::addDraws(1);
}

bool CCTexture2D::IsNeedHitSampling(int pickMode, std::span<const std::string> matchKeys) const {
    if (pickMode == 0) return false;
    if (pickMode != 2) return true;
    for (const std::string& key : matchKeys) {
        // An empty key is found in every name, so it selects all textures in mode 2.
        if (m_strTextureName.find(key) != std::string::npos) return true;
    }
    return false;
}

bool CCTexture2D::IsNeedHitSampling() const {
    myCCDirector* director = myCCDirector::sharedDirector();
    return IsNeedHitSampling(director->GetPixelPickMode(), director->GetPixelPickMatchKeys());
}

// Divides the image into square cells, one bit each, and sets a cell's bit when a sampled pixel in
// it has alpha above 5. The old mask is dropped first, so null pixels or an empty size leave no
// mask, and hitTest then accepts every point.
void CCTexture2D::initHitSampling(const uint8_t* rgba, unsigned width, unsigned height) {
    // Five uneven steps add up to 277 pixels, about one sample in 55, or roughly seven for a full
    // cell of 20 x 20. An opaque spot that falls between samples leaves its cell clear.
    static constexpr unsigned kSteps[] = {73, 57, 59, 41, 47};
    m_pHitMask.reset();
    m_uHitMaskBytes = 0;
    if (!rgba || width == 0 || height == 0) return;
    // The extra column and row take the partial cells at the edges, and the extra byte the
    // leftover bits. For 100 x 50 that is 6 * 3 = 18 cells in 18 / 8 + 1 = 3 bytes.
    const size_t cellsAcross = width / m_uHitCellSize + 1;
    m_uHitMaskBytes = cellsAcross * (height / m_uHitCellSize + 1) / 8 + 1;
    m_pHitMask = std::make_unique<uint8_t[]>(m_uHitMaskBytes);
    m_uHitMaskWidth = width;
    m_uHitMaskHeight = height;
    const size_t count = size_t{width} * height;
    size_t step = 0;
    for (size_t pixel = 0; pixel < count; pixel += kSteps[step++ % std::size(kSteps)]) {
        if (rgba[pixel * 4 + 3] <= 5) continue;
        // For example, in an image 100 wide, pixel 3045 is x 45, y 30: column 2, row 1, so cell 6
        // * 1 + 2 = 8, which is bit 0 of byte 1.
        const size_t cell = cellsAcross * (pixel / width / m_uHitCellSize) + pixel % width / m_uHitCellSize;
        m_pHitMask[cell / 8] |= static_cast<uint8_t>(1u << cell % 8);
    }
}

bool CCTexture2D::hitTest(unsigned x, unsigned y) const {
    if (!m_pHitMask) return true;
    if (x >= m_uHitMaskWidth || y >= m_uHitMaskHeight) return false;
    // Must match the cell formula in initHitSampling, including the extra column; otherwise rows
    // after the first would be read from the wrong bits. Row 0 is the first row of the pixels
    // given there.
    const size_t cell = size_t{y / m_uHitCellSize} * (m_uHitMaskWidth / m_uHitCellSize + 1) + x / m_uHitCellSize;
    return m_pHitMask[cell / 8] >> cell % 8 & 1;
}

PixelBox CCTexture2D::allocateBuffer() const {
    // An unknown format gives -1 bits, raised to 0 here; the buffer below then still gets one
    // byte. Its contents start out unset.
    const int bits = std::max(bitsPerPixelForFormat(), 0);
    const size_t bytes = size_t{m_uPixelsWide} * m_uPixelsHigh * static_cast<size_t>(bits) / 8;
    std::shared_ptr<uint8_t[]> storage(new uint8_t[std::max<size_t>(bytes, 1)]);
    // Taken before the storage is moved, because the order in which the call's arguments are
    // evaluated is not fixed.
    uint8_t* first = storage.get();
    const Box extents{0, 0, static_cast<int32_t>(m_uPixelsWide), static_cast<int32_t>(m_uPixelsHigh)};
    return PixelBox(extents, m_ePixelFormat, std::move(storage), first, static_cast<int32_t>(m_uPixelsWide));
}

bool CCTexture2D::download(const PixelBox& box) {
    if (box.getWidth() != static_cast<int32_t>(m_uPixelsWide) ||
        box.getHeight() != static_cast<int32_t>(m_uPixelsHigh)) {
        return false;
    }
    GLStateCache::bindTexture2D(m_uName);
    return true;
}

void CCTexture2D::upload(const PixelBox&, const Box&) {}

}  // namespace quellix
