#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "foundation/memory/pooled.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {

/// A rectangle of a texture and how to place it: its offset inside the untrimmed image, the untrimmed size, whether
/// it is stored rotated, a mirror flag, a resource scale, an inner rectangle and a rectangle group. Every value is
/// kept in points and in pixels (points times the director's content scale factor).
class myCCSpriteFrame : public CCObject {
    QX_POOLED_AS(myCCSpriteFrame, CCSpriteFrame)
public:
    /// The rectangle in points; no offset, and the original size is the rectangle's.
    static myCCSpriteFrame* create(const std::string& fileName, const CCRect& rect);
    /// All in pixels.
    static myCCSpriteFrame* create(const std::string& fileName, const CCRect& rect, bool rotated, const CCPoint& offset,
                                   const CCSize& originalSize);
    static myCCSpriteFrame* createWithTexture(CCTexture2D* texture, const CCRect& rect);
    static myCCSpriteFrame* createWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated,
                                              const CCPoint& offset, const CCSize& originalSize);
    /// The rectangles in points.
    static myCCSpriteFrame* createWithTexture(CCTexture2D* texture, const CCRect& rect, const CCRect& innerRect);
    static myCCSpriteFrame* frameWithTextureFilename(const std::string& fileName, const CCRect& rect) {
        return create(fileName, rect);
    }
    static myCCSpriteFrame* frameWithTexture(CCTexture2D* texture, const CCRect& rect) {
        return createWithTexture(texture, rect);
    }

    bool initWithTexture(CCTexture2D* texture, const CCRect& rectInPoints);
    bool initWithTexture(CCTexture2D* texture, const CCRect& rectInPixels, bool rotated, const CCPoint& offsetInPixels,
                         const CCSize& originalSizeInPixels);
    bool initWithTextureFilename(const std::string& fileName, const CCRect& rectInPoints);
    bool initWithTextureFilename(const std::string& fileName, const CCRect& rectInPixels, bool rotated,
                                 const CCPoint& offsetInPixels, const CCSize& originalSizeInPixels);

    /// A new frame with the same rectangle, offset, size, texture, mirror flag and resource scale; the caller
    /// owns it. The inner rectangle and the rectangle group are not copied.
    CCObject* copyWithZone(CCZone* zone) override;

    /// The texture; without one, the texture cache's for the file name, which is not kept.
    CCTexture2D* getTexture();
    void setTexture(CCTexture2D* texture) { m_pobTexture = texture; }
    const std::string& getTextureFileName() const { return m_strTextureFilename; }

    const CCRect& getRect() const { return m_obRect; }
    void setRect(const CCRect& rect);
    const CCRect& getRectInPixels() const { return m_obRectInPixels; }
    void setRectInPixels(const CCRect& rect);
    bool isRotated() const { return m_bRotated; }
    void setRotated(bool rotated) { m_bRotated = rotated; }
    const CCPoint& getOffset() const { return m_obOffset; }
    void setOffset(const CCPoint& offset);
    const CCPoint& getOffsetInPixels() const { return m_obOffsetInPixels; }
    void setOffsetInPixels(const CCPoint& offset);
    const CCSize& getOriginalSize() const { return m_obOriginalSize; }
    void setOriginalSize(const CCSize& size) { m_obOriginalSize = size; }
    const CCSize& getOriginalSizeInPixels() const { return m_obOriginalSizeInPixels; }
    void setOriginalSizeInPixels(const CCSize& size) { m_obOriginalSizeInPixels = size; }
    const CCRect& getInnerRect() const { return m_obInnerRect; }
    void setInnerRect(const CCRect& rect);
    const CCRect& getInnerRectInPixels() const { return m_obInnerRectInPixels; }
    void setInnerRectInPixels(const CCRect& rect);

    bool isMirror() const { return m_bMirror; }
    void setMirror(bool mirror) { m_bMirror = mirror; }
    double getResScale() const { return m_dResScale; }
    void setResScale(double scale) { m_dResScale = scale; }
    std::vector<CCRect>& getRectGroup() { return m_rectGroup; }
    uint8_t getRectGroupFlag() const { return m_uRectGroupFlag; }
    void setRectGroupFlag(uint8_t flag) { m_uRectGroupFlag = flag; }
    uint32_t getRectGroupValue() const { return m_uRectGroupValue; }
    void setRectGroupValue(uint32_t value) { m_uRectGroupValue = value; }

private:
    CCPoint m_obOffset;
    CCSize m_obOriginalSize;
    CCRect m_obRectInPixels;
    bool m_bRotated = false;
    CCRect m_obRect;
    CCPoint m_obOffsetInPixels;
    CCSize m_obOriginalSizeInPixels;
    Ref<CCTexture2D> m_pobTexture;
    std::string m_strTextureFilename;
    bool m_bMirror = false;
    CCRect m_obInnerRect;
    CCRect m_obInnerRectInPixels;
    std::vector<CCRect> m_rectGroup;
    uint8_t m_uRectGroupFlag = 0;
    uint32_t m_uRectGroupValue = 0;
    double m_dResScale = 1.0;
};

/// Points and pixels: pixels are points times the director's content scale factor.
CCRect rectPointsToPixels(const CCRect& rect);
CCRect rectPixelsToPoints(const CCRect& rect);
CCPoint pointPointsToPixels(const CCPoint& point);
CCPoint pointPixelsToPoints(const CCPoint& point);
CCSize sizePointsToPixels(const CCSize& size);
CCSize sizePixelsToPoints(const CCSize& size);

}  // namespace quellix
