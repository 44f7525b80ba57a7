/*
 * Converts geometry between points and pixels, and fills texture frames that keep their geometry
 * in both units. The static creators pass an init call to the object helper. An init that takes
 * points scales to pixels and forwards to its five-argument form, and the file name forms run
 * through the five-argument initWithTexture as well, so one function sets the basic state. A frame
 * made from a file name holds no texture of its own until one is set; getTexture then asks the
 * texture cache by name.
 */
#include "quellix/sprites/sprite_frame.h"

#include "foundation/object/create.h"
#include "quellix/base/director.h"
#include "quellix/sprites/texture_cache.h"

namespace quellix {
namespace {

// Read at every conversion and not cached, so a frame converted earlier keeps the values of the
// factor that held at that time.
float contentScale() { return myCCDirector::sharedContentScaleFactor(); }

}  // namespace

// Scales origin and size alike: with a factor of 2, the rectangle at (10, 20) sized 30 by 40
// becomes (20, 40) sized 60 by 80.
CCRect rectPointsToPixels(const CCRect& r) {
    const float f = contentScale();
    return {r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f};
}

// Divides by the factor, which therefore must not be zero: the floats would become infinity or NaN
// without any error.
CCRect rectPixelsToPoints(const CCRect& r) {
    const float f = contentScale();
    return {r.origin.x / f, r.origin.y / f, r.size.width / f, r.size.height / f};
}

CCPoint pointPointsToPixels(const CCPoint& p) { return {p.x * contentScale(), p.y * contentScale()}; }
CCPoint pointPixelsToPoints(const CCPoint& p) { return {p.x / contentScale(), p.y / contentScale()}; }
CCSize sizePointsToPixels(const CCSize& s) { return {s.width * contentScale(), s.height * contentScale()}; }
CCSize sizePixelsToPoints(const CCSize& s) { return {s.width / contentScale(), s.height / contentScale()}; }

myCCSpriteFrame* myCCSpriteFrame::create(const std::string& fileName, const CCRect& rect) {
    return createObjectWith<myCCSpriteFrame>(
        [&](myCCSpriteFrame& frame) { return frame.initWithTextureFilename(fileName, rect); });
}

myCCSpriteFrame* myCCSpriteFrame::create(const std::string& fileName, const CCRect& rect, bool rotated,
                                         const CCPoint& offset, const CCSize& originalSize) {
    return createObjectWith<myCCSpriteFrame>([&](myCCSpriteFrame& frame) {
        return frame.initWithTextureFilename(fileName, rect, rotated, offset, originalSize);
    });
}

myCCSpriteFrame* myCCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rect) {
    return createObjectWith<myCCSpriteFrame>(
        [&](myCCSpriteFrame& frame) { return frame.initWithTexture(texture, rect); });
}

myCCSpriteFrame* myCCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated,
                                                    const CCPoint& offset, const CCSize& originalSize) {
    return createObjectWith<myCCSpriteFrame>(
        [&](myCCSpriteFrame& frame) { return frame.initWithTexture(texture, rect, rotated, offset, originalSize); });
}

myCCSpriteFrame* myCCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rect, const CCRect& innerRect) {
    return createObjectWith<myCCSpriteFrame>([&](myCCSpriteFrame& frame) {
        if (!frame.initWithTexture(texture, rect)) return false;
        // The init calls take no inner rectangle, so it is set afterwards, through the setter that
        // also fills the pixel form.
        frame.setInnerRect(innerRect);
        return true;
    });
}

bool myCCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rectInPoints) {
    const CCRect pixels = rectPointsToPixels(rectInPoints);
    // Zero offset and the rectangle's own size as original size describe an untrimmed image. The
    // size passed on must be the pixel one, as the five-argument form converts it back to points.
    return initWithTexture(texture, pixels, false, CCPoint(), pixels.size);
}

// The other init functions end here. It derives the point values from the pixel ones and resets
// the mirror flag and the rectangle group, but leaves the file name, inner rectangle and resource
// scale as they were. A null texture is accepted, and the result is true in every case.
bool myCCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rectInPixels, bool rotated,
                                      const CCPoint& offsetInPixels, const CCSize& originalSizeInPixels) {
    m_pobTexture = texture;
    m_obRectInPixels = rectInPixels;
    m_obRect = rectPixelsToPoints(rectInPixels);
    m_obOffsetInPixels = offsetInPixels;
    m_obOffset = pointPixelsToPoints(offsetInPixels);
    m_obOriginalSizeInPixels = originalSizeInPixels;
    m_obOriginalSize = sizePixelsToPoints(originalSizeInPixels);
    m_bRotated = rotated;
    m_bMirror = false;
    m_uRectGroupFlag = 0;
    m_uRectGroupValue = 0;
    m_rectGroup.clear();
    return true;
}

bool myCCSpriteFrame::initWithTextureFilename(const std::string& fileName, const CCRect& rectInPoints) {
    const CCRect pixels = rectPointsToPixels(rectInPoints);
    return initWithTextureFilename(fileName, pixels, false, CCPoint(), pixels.size);
}

bool myCCSpriteFrame::initWithTextureFilename(const std::string& fileName, const CCRect& rectInPixels, bool rotated,
                                              const CCPoint& offsetInPixels, const CCSize& originalSizeInPixels) {
    // The null texture matters: getTexture turns to the file name only while no texture is held.
    initWithTexture(nullptr, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    m_strTextureFilename = fileName;
    return true;
}

CCObject* myCCSpriteFrame::copyWithZone(CCZone* /*zone*/) {
    auto* copy = new myCCSpriteFrame;
    copy->initWithTextureFilename(m_strTextureFilename, m_obRectInPixels, m_bRotated, m_obOffsetInPixels,
                                  m_obOriginalSizeInPixels);
    // Reads the member and not getTexture(), so copying a frame known only by file name does not
    // load its image. It must follow the init call, which sets the texture to null; the mirror
    // flag below must follow it for the same reason.
    copy->setTexture(m_pobTexture.get());
    copy->m_bMirror = m_bMirror;
    copy->m_dResScale = m_dResScale;
    return copy;
}

CCTexture2D* myCCSpriteFrame::getTexture() {
    if (m_pobTexture) return m_pobTexture.get();
    // A frame with neither texture nor file name gives null, so callers have to check.
    if (m_strTextureFilename.empty()) return nullptr;
    return CCTextureCache::sharedTextureCache()->addImage(m_strTextureFilename);
}

// Each setter below takes one unit and rewrites the other at once, so the pair stays in step;
// writing one member directly would break that.
void myCCSpriteFrame::setRect(const CCRect& rect) {
    m_obRect = rect;
    m_obRectInPixels = rectPointsToPixels(rect);
}

void myCCSpriteFrame::setRectInPixels(const CCRect& rect) {
    m_obRectInPixels = rect;
    m_obRect = rectPixelsToPoints(rect);
}

void myCCSpriteFrame::setOffset(const CCPoint& offset) {
    m_obOffset = offset;
    m_obOffsetInPixels = pointPointsToPixels(offset);
}

void myCCSpriteFrame::setOffsetInPixels(const CCPoint& offset) {
    m_obOffsetInPixels = offset;
    m_obOffset = pointPixelsToPoints(offset);
}

void myCCSpriteFrame::setInnerRect(const CCRect& rect) {
    m_obInnerRect = rect;
    m_obInnerRectInPixels = rectPointsToPixels(rect);
}

void myCCSpriteFrame::setInnerRectInPixels(const CCRect& rect) {
    m_obInnerRectInPixels = rect;
    m_obInnerRect = rectPixelsToPoints(rect);
}

}  // namespace quellix
