#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "foundation/geometry/geometry.h"
#include "foundation/memory/pooled.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/gl/gl_program.h"

namespace quellix {

struct Box;
class CCImage;
class ccFontDefinition;
class PixelBox;

/// How a texture's pixels are stored on the GPU.
enum CCTexture2DPixelFormat : int32_t {
    kPixelFormatRGBA8888 = 0,
    kPixelFormatRGB888 = 1,
    kPixelFormatRGB565 = 2,
    kPixelFormatA8 = 3,
    kPixelFormatI8 = 4,
    kPixelFormatAI88 = 5,
    kPixelFormatRGBA4444 = 6,
    kPixelFormatRGB5A1 = 7,
    kPixelFormatPVRTC4 = 8,
    kPixelFormatPVRTC2 = 9,
    kPixelFormatDefault = kPixelFormatRGBA8888,
};

/// A GL texture with a name. Made from an image, it is stored at 16 bits a pixel unless its name places it in one
/// of the groups that keep 32. It can hold a coarse mask of where its pixels are opaque. GL thread only.
class CCTexture2D : public CCObject {
    QX_POOLED(CCTexture2D)
public:
    /// Texture names containing one of these keep their alpha images at 32 bits a pixel.
    static constexpr std::string_view kFullColourNames[] = {
        "/assets/ui/",
        "/res/loading",
        "/assets/mediaext",
        "/assets/media/bg",
        "/assets/media/scene",
        "/assets/media/preview",
        "preview.csprite",
        "/assets/media/chat_bubbles",
        "/assets/media/chat_speakers",
        "_hd.csprite",
        "/platform",
    };
    /// The side in pixels of one cell of the hit mask.
    static constexpr uint32_t kHitCellSize = 20;

    CCTexture2D() = default;
    ~CCTexture2D() override;

    void SetTextureName(std::string name) { m_strTextureName = std::move(name); }
    const std::string& GetTextureName() const { return m_strTextureName; }

    /// False for no image, or one larger than the device takes.
    bool initWithImage(CCImage* image);
    /// Converts the image by the texture's name and uploads it.
    bool initPremultipliedATextureWithImage(CCImage* image, unsigned width, unsigned height);
    /// Uploads pixels of the format; `contentSize` is in pixels.
    bool initWithData(const void* data, CCTexture2DPixelFormat format, unsigned pixelsWide, unsigned pixelsHigh,
                      const CCSize& contentSize);

    /// A texture of the text as the Java side draws it, named by the text. Alignments: horizontal 0 left, 1 centre,
    /// 2 right; vertical 0 top, 1 centre, 2 bottom. A weight of 700 selects the bold face. False, with no texture,
    /// when nothing could be drawn.
    bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                        int hAlignment, int vAlignment, int weight = 400);
    /// Centred at the top, in the text's own size.
    bool initWithString(const char* text, const char* fontName, float fontSize, int weight = 400);
    /// With the definition's colour, shadow and stroke.
    bool initWithString(const char* text, const ccFontDefinition& definition);
    /// The image's code for the two alignments; -1, logged, for a vertical alignment that is none.
    static int textAlignmentCode(int hAlignment, int vAlignment);

    GLuint getName() const { return m_uName; }
    CCTexture2DPixelFormat getPixelFormat() const { return m_ePixelFormat; }
    unsigned getPixelsWide() const { return m_uPixelsWide; }
    unsigned getPixelsHigh() const { return m_uPixelsHigh; }
    float getMaxS() const { return m_fMaxS; }
    void setMaxS(float value) { m_fMaxS = value; }
    float getMaxT() const { return m_fMaxT; }
    void setMaxT(float value) { m_fMaxT = value; }
    /// In points: the pixels over the director's content scale factor.
    CCSize getContentSize() const;
    const CCSize& getContentSizeInPixels() const { return m_tContentSize; }
    bool hasPremultipliedAlpha() const { return m_bHasPremultipliedAlpha; }
    bool hasMipmaps() const { return m_bHasMipmaps; }
    CCGLProgram* getShaderProgram() const { return m_pShaderProgram.get(); }
    void setShaderProgram(CCGLProgram* program) { m_pShaderProgram = program; }

    /// -1 for a value that is no format.
    static int bitsPerPixelForFormat(CCTexture2DPixelFormat format);
    int bitsPerPixelForFormat() const { return bitsPerPixelForFormat(m_ePixelFormat); }
    /// Bytes on the GPU; 0 for a format that is none.
    unsigned getTextureSize() const;
    const char* formatName() const;
    /// The format that stock text and raw textures are made in.
    static void setDefaultAlphaFormat(CCTexture2DPixelFormat format) { s_defaultAlphaFormat = format; }
    static CCTexture2DPixelFormat defaultAlphaFormat() { return s_defaultAlphaFormat; }

    void generateMipmaps();
    void setSmoothFiltering();
    void setSharpFiltering();

    /// Draws the whole texture with its lower-left corner at the point, through the current matrices.
    void drawAt(const CCPoint& point);
    void drawIn(const CCRect& rect);
    /// Draws the texture over a quad with the program: the four corners as a strip (lower left, lower right, upper
    /// left, upper right), an x and a y each, and the texture coordinates of each.
    void drawQuad(CCGLProgram& program, const kmMat4& modelView, const GLfloat (&vertices)[8],
                  const GLfloat (&coordinates)[8]);

    /// Whether the director's pixel-pick mode asks for a hit mask of this texture: mode 0 never, mode 2 when the
    /// name contains one of the keys, any other mode always.
    bool IsNeedHitSampling(int pickMode, std::span<const std::string> matchKeys) const;
    /// The same, with the director's mode and keys.
    bool IsNeedHitSampling() const;
    /// Builds the hit mask from RGBA pixels, sampling them sparsely.
    void initHitSampling(const uint8_t* rgba, unsigned width, unsigned height);
    /// True without a mask; false outside it.
    bool hitTest(unsigned x, unsigned y) const;
    size_t getHitMaskBytes() const { return m_uHitMaskBytes; }

    /// A box the texture's size over a new buffer of its format.
    PixelBox allocateBuffer() const;
    /// Binds the texture when the box has its size; moves no pixels.
    bool download(const PixelBox& box);
    /// Moves no pixels.
    void upload(const PixelBox& box, const Box& destination);

private:
    void drawQuad(const GLfloat (&vertices)[8]);

    CCTexture2DPixelFormat m_ePixelFormat = kPixelFormatDefault;
    unsigned m_uPixelsWide = 0;
    unsigned m_uPixelsHigh = 0;
    GLuint m_uName = 0;
    float m_fMaxS = 0;
    float m_fMaxT = 0;
    CCSize m_tContentSize;
    bool m_bHasPremultipliedAlpha = false;
    bool m_bHasMipmaps = false;
    Ref<CCGLProgram> m_pShaderProgram;
    std::unique_ptr<uint8_t[]> m_pHitMask;
    size_t m_uHitMaskBytes = 0;
    unsigned m_uHitMaskWidth = 0;
    unsigned m_uHitMaskHeight = 0;
    uint8_t m_uHitCellSize = kHitCellSize;
    std::string m_strTextureName;

    static inline CCTexture2DPixelFormat s_defaultAlphaFormat = kPixelFormatDefault;
};

}  // namespace quellix
