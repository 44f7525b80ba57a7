/*
 * Builds a textured quad and keeps it in step with the sprite's texture, frame, flips, colour and
 * transform. An unbatched sprite keeps its corners in its own space, and draw() queues them with
 * the current modelview matrix. A sprite in a batch node skips draw(): its setters raise dirty
 * flags, and updateTransform() or updateAbsoluteTransform() later writes transformed corners into
 * its atlas slot, parents before children. A sprite that has no texture yet can wait marked at a
 * batch node and joins once initWithTexture() or setDisplayFrame() gives it one. Files load
 * through a request whose answer arrives in _OnResLoaded().
 */
#include "quellix/sprites/sprite.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "foundation/log/log.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/math/scale_factor.h"
#include "foundation/memory/prefetch.h"
#include "foundation/object/create.h"
#include "quellix/base/director.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/renderer/renderer.h"
#include "quellix/scene/scene.h"
#include "quellix/sprites/animation_cache.h"
#include "quellix/sprites/sprite_batch_node.h"
#include "quellix/sprites/sprite_frame_cache.h"
#include "quellix/sprites/texture_atlas.h"

namespace quellix {
namespace {

// The plain program. initWithTexture() sets it when the sprite has none, while UnGray(), UnRed()
// and setDisplayFrameToNull() return to it whatever was set before.
constexpr const char* kSpriteProgram = "ShaderPositionTextureColorNoMVP";
constexpr ccColor4B kOpaqueWhite{255, 255, 255, 255};

CCObject* programFor(const char* key) { return CCShaderCache::sharedShaderCache()->programForKey(key); }

float contentScale() { return myCCDirector::sharedContentScaleFactor(); }

// Does nothing when there is no director or no running scene, so sprites can be reordered before
// the first scene runs.
void markRunningScene() {
    myCCDirector* director = myCCDirector::sharedDirector();
    if (myCCScene* scene = director ? director->getRunningScene() : nullptr) scene->setPriorityDirty(true);
}

void setVertex(ccV3F_C4B_T2F& vertex, float x, float y, float z) { vertex.vertices = {x, y, z}; }

}  // namespace

// Creation

myCCSprite* myCCSprite::create() { return createObject<myCCSprite>(); }

myCCSprite* myCCSprite::create(const std::string& file) {
    return createObjectWith<myCCSprite>([&](myCCSprite& s) { return s.initWithFile(file); });
}

myCCSprite* myCCSprite::create(const std::string& file, const CCRect& rect) {
    return createObjectWith<myCCSprite>([&](myCCSprite& s) { return s.initWithFile(file, rect); });
}

myCCSprite* myCCSprite::createWithTexture(CCTexture2D* texture) {
    return createObjectWith<myCCSprite>([&](myCCSprite& s) { return s.initWithTexture(texture); });
}

myCCSprite* myCCSprite::createWithTexture(CCTexture2D* texture, const CCRect& rect) {
    return createObjectWith<myCCSprite>([&](myCCSprite& s) { return s.initWithTexture(texture, rect); });
}

// A null frame gives a null sprite, which is also how createWithSpriteFrameName() answers for an
// unknown name after logging it.
myCCSprite* myCCSprite::createWithSpriteFrame(myCCSpriteFrame* frame) {
    if (!frame) return nullptr;
    return createObjectWith<myCCSprite>([&](myCCSprite& s) { return s.initWithSpriteFrame(frame); });
}

myCCSprite* myCCSprite::createWithSpriteFrameName(const std::string& name) {
    myCCSpriteFrame* frame = myCCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    if (!frame) CCLog(kLogError, "sprite: no frame named '%s' in the sprite frame cache", name.c_str());
    return createWithSpriteFrame(frame);
}

// The anchor is the middle of the content: a sprite of 100 × 60 points turns and scales about its
// point (50, 30).
myCCSprite::myCCSprite() {
    m_pTypeName = "CCSprite";
    m_obAnchorPoint = CCPoint(0.5f, 0.5f);
}

// Withdraws the pending load and leaves both batch nodes first, so that none of them goes on using
// a sprite that is gone.
myCCSprite::~myCCSprite() {
    cancelFileLoad();
    if (m_pobBatchNode) m_pobBatchNode->removeSpriteFromAtlas(this);
    if (m_pobMarkBatchNode) m_pobMarkBatchNode->removeMarkChild(this);
}

// Initialisers

bool myCCSprite::init() { return initWithTexture(nullptr, CCRectZero); }

// Shows the whole texture; a null texture gives an empty rectangle, the state of a sprite that
// still waits for its image.
bool myCCSprite::initWithTexture(CCTexture2D* texture) {
    const CCRect rect = texture ? CCRect(CCPoint(), texture->getContentSize()) : CCRectZero;
    return initWithTexture(texture, rect);
}

bool myCCSprite::initWithTexture(CCTexture2D* texture, const CCRect& rect) {
    return initWithTexture(texture, rect, false);
}

// The scale goes in first because setTextureRect(), called by the other overload, divides by it.
// The overloads without this parameter keep whatever scale was set before.
bool myCCSprite::initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated, double resScale) {
    setResScale(resScale);
    return initWithTexture(texture, rect, rotated);
}

// The common end of the initialisers, which also runs again on a live sprite when a file arrives.
// It resets colour, flips, blending and quad, but keeps the opacity, the resolution scale and a
// shader program that is already set.
bool myCCSprite::initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated) {
    // A direct child of a batch node leaves the atlas here and joins it again with this texture.
    if (myCCSpriteBatchNode* batch = m_pobBatchNode) {
        // The batch node is held in a local, so the lines here still reach it if the removal
        // clears m_pobBatchNode. Staying in the atlas would make setTexture() refuse a texture
        // with another GL name.
        batch->removeSpriteFromAtlas(this);
        if (m_pParent == batch) batch->addMarkChild(this);
    }
    if (!getShaderProgram()) setShaderProgram(programFor(kSpriteProgram));
    m_bRecursiveDirty = false;
    setDirty(false);
    m_bOpacityModifyRGB = true;
    m_sColor = m_sColorUnmodified = ccWHITE;
    m_sBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    m_bFlipX = m_bFlipY = false;
    m_obOffsetPosition = CCPoint();

    // With no texture, setTextureCoords() returns early, so the zeroes written here are what an
    // empty sprite keeps.
    m_sQuad = {};
    keepUnclippedCoords();
    countQuadChange();
    for (ccV3F_C4B_T2F* vertex : {&m_sQuad.tl, &m_sQuad.bl, &m_sQuad.tr, &m_sQuad.br}) vertex->colors = kOpaqueWhite;

    // The texture comes before the rectangle, since the coordinates are divided by the texture's
    // pixel size. updateColor() comes last and replaces the white vertices with the sprite's
    // colour and opacity.
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    updateColor();
    // A sprite that was waiting at a batch node has its image now and can take a place in the
    // atlas.
    if (m_pobMarkBatchNode && m_pobTexture) m_pobMarkBatchNode->appendChild(this);
    return true;
}

// The frame is applied in two steps: the initialiser resets the sprite, then setDisplayFrame()
// adds what a bare rectangle lacks, namely offset, mirroring, rotation, resolution scale and
// untrimmed size. Reversed, the reset would wipe the mirroring and rotation again.
bool myCCSprite::initWithSpriteFrame(myCCSpriteFrame* frame) {
    if (!checkThat(frame, "pSpriteFrame != NULL")) return false;
    const bool result = initWithTexture(frame->getTexture(), frame->getRect());
    setDisplayFrame(frame);
    return result;
}

// A name the cache doesn't know yields a null frame, which initWithSpriteFrame() refuses, so the
// result is false.
bool myCCSprite::initWithSpriteFrameName(const std::string& name) {
    if (!checkThat(!name.empty(), "pszSpriteFrameName != NULL")) return false;
    return initWithSpriteFrame(myCCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name));
}

bool myCCSprite::initWithFile(const std::string& file) {
    if (!checkThat(!file.empty(), "pszFilename != NULL", "Invalid filename for sprite")) return false;
    return initWithFile(file, CCRectZero);
}

// Starts a load and leaves the sprite empty until _OnResLoaded() delivers the texture. The result
// is true even if there is no loader or the request is turned down; it is false for an empty name
// alone.
bool myCCSprite::initWithFile(const std::string& file, const CCRect& /*rect*/) {
    if (!checkThat(!file.empty(), "pszFilename != NULL")) return false;
    // A second load replaces the first: its answer must not arrive any more.
    cancelFileLoad();
    // clone() prefers this texture to the path, so one left from an earlier file would give copies
    // the old image.
    m_pFileTexture = nullptr;
    m_pFileResource = nullptr;
    // Stored after cancelFileLoad(), which needs the old path together with the old request id to
    // withdraw the earlier load.
    m_strFilePath = file;
    if (s_fileLoader) {
        m_uLoadRequestId = s_fileLoader->requestSpriteFile(file, this, m_pFileResource);
        // An id of 0 stands for no request under way; the resource is then let go as well.
        m_bLoading = m_uLoadRequestId != 0;
        if (!m_bLoading) m_pFileResource = nullptr;
    } else {
        CCLog(kLogError, "sprite: no loader for the file %s", file.c_str());
    }
    initWithTexture(nullptr);
    return true;
}

// A null texture ends the load and leaves the sprite empty. The path is kept, so a later clone()
// asks for the file again.
void myCCSprite::_OnResLoaded(CCTexture2D* firstTexture) {
    m_bLoading = false;
    m_uLoadRequestId = 0;
    if (!firstTexture) return;
    m_pFileTexture = firstTexture;
    initWithTexture(firstTexture, CCRect(CCPoint(), firstTexture->getContentSize()));
}

// Does nothing unless a load is pending, so it can be called at any time, the destructor included.
// The loader finds the request by path and id, so both must still be those of the pending load.
void myCCSprite::cancelFileLoad() {
    if (!m_bLoading) return;
    m_bLoading = false;
    if (s_fileLoader) s_fileLoader->cancelSpriteFile(m_strFilePath, m_uLoadRequestId);
    m_uLoadRequestId = 0;
}

// Image

void myCCSprite::setTexture(CCTexture2D* texture) {
    // Within a batch node all quads are drawn with one texture, so another one is refused before
    // anything changes, and null is refused too. GL names are compared, not pointers: a different
    // object with the same name passes.
    if (m_pobBatchNode) {
        CCTexture2D* batchTexture = m_pobBatchNode->getTexture();
        const bool same = texture && batchTexture && texture->getName() == batchTexture->getName();
        if (!checkThat(same, "! m_pobBatchNode || texture->getName() == m_pobBatchNode->getTexture()->getName()",
                       "CCSprite: Batched sprites should use the same texture as the batchnode"))
            return;
    }
    if (m_pobTexture == texture) return;
    m_pobTexture = texture;
    // The command is named after the texture here, where the texture changes, rather than in each draw.
    static const std::string kNoName;
    m_quadCommand.setDebugName(m_pobTexture ? m_pobTexture->GetTextureName() : kNoName);
    updateBlendFunc();
}

// A refused scale leaves the old one in force. An accepted one affects no geometry by itself: it
// counts from the next setTextureRect() or quad rebuild on.
void myCCSprite::setResScale(double scale) {
    if (!isUsableScaleFactor(scale)) {
        CCLog(kLogWarning, "sprite: a resolution scale of %g is refused; it stays %g", scale, m_dResScale);
        return;
    }
    m_dResScale = scale;
}

void myCCSprite::setTextureRect(const CCRect& rect) { setTextureRect(rect, false, rect.size); }

// Derives size, offset, coordinates and corners from a frame's rectangle. With a rectangle of 80 ×
// 40, an untrimmed size of 100 × 60 and a scale of 2, the content is 50 × 30 and the visible part
// 40 × 20; with no frame offset it starts at ((50 - 40) / 2, (30 - 20) / 2) = (5, 5).
void myCCSprite::setTextureRect(const CCRect& rect, bool rotated, const CCSize& untrimmedSize) {
    // Stored first because setTextureCoords() reads the member to choose its corner order.
    m_bRectRotated = rotated;
    setContentSize(CCSize(static_cast<float>(untrimmedSize.width / m_dResScale),
                          static_cast<float>(untrimmedSize.height / m_dResScale)));
    setVertexRect(rect);
    setTextureCoords(rect);

    // Flipping mirrors the trimmed part's place within the full frame as well as its image. In the
    // example above, a frame offset of 3 to the right puts the left edge at 8, and at -3 + 5 = 2
    // when flipped in x.
    CCPoint relative = m_obUnflippedOffsetPositionFromCenter;
    if (m_bFlipX) relative.x = -relative.x;
    if (m_bFlipY) relative.y = -relative.y;
    const double width = rect.size.width / m_dResScale;
    const double height = rect.size.height / m_dResScale;
    m_obOffsetPosition.x = static_cast<float>(relative.x + (m_obContentSize.width - width) * 0.5);
    m_obOffsetPosition.y = static_cast<float>(relative.y + (m_obContentSize.height - height) * 0.5);

    // A batched quad holds transformed corners, which need the node's transform; updateTransform()
    // or updateAbsoluteTransform() works them out when it sees the flag.
    if (m_pobBatchNode) {
        setDirty(true);
        return;
    }
    const float x1 = snapToPixel(m_obOffsetPosition.x);
    const float y1 = snapToPixel(m_obOffsetPosition.y);
    const float x2 = snapToPixel(static_cast<float>(m_obOffsetPosition.x + width));
    const float y2 = snapToPixel(static_cast<float>(m_obOffsetPosition.y + height));
    setVertex(m_sQuad.bl, x1, y1, 0);
    setVertex(m_sQuad.br, x2, y1, 0);
    setVertex(m_sQuad.tl, x1, y2, 0);
    setVertex(m_sQuad.tr, x2, y2, 0);
    countQuadChange();
}

// Runs the current rectangle through setTextureRect() again after a flip or offset change. That
// function divides the untrimmed size by the scale, so the content size is multiplied back first:
// 50 points at a scale of 2 go in as 100 and come out as 50.
void myCCSprite::refreshTextureRect() {
    const CCSize untrimmed(static_cast<float>(m_obContentSize.width * m_dResScale),
                           static_cast<float>(m_obContentSize.height * m_dResScale));
    setTextureRect(m_obRect, m_bRectRotated, untrimmed);
}

// Turns a rectangle in points into texture coordinates from 0 to 1, going through pixels. Flips
// swap coordinates here and never move corners, so the quad's right edge stays right of its left
// one.
void myCCSprite::setTextureCoords(const CCRect& pointsRect) {
    const float f = contentScale();
    const CCRect rect(pointsRect.origin.x * f, pointsRect.origin.y * f, pointsRect.size.width * f,
                      pointsRect.size.height * f);
    CCTexture2D* texture =
        m_pobBatchNode ? (m_pobTextureAtlas ? m_pobTextureAtlas->getTexture() : nullptr) : m_pobTexture.get();
    // Without a usable texture size there is nothing to divide by; the coordinates stay as they
    // were.
    if (!texture || texture->getPixelsWide() == 0 || texture->getPixelsHigh() == 0) return;
    const auto w = static_cast<float>(texture->getPixelsWide());
    const auto h = static_cast<float>(texture->getPixelsHigh());

    // A rotated frame lies on its side in the texture, so width runs along v and height along u. A
    // frame of 30 × 10 at the origin of a 100 × 100 pixel texture, with a content scale of 1,
    // covers u 0 to 0.1 and v 0 to 0.3. For the same reason a flip in x swaps top and bottom here.
    if (m_bRectRotated) {
        float left = rect.origin.x / w, right = (rect.origin.x + rect.size.height) / w;
        float top = rect.origin.y / h, bottom = (rect.origin.y + rect.size.width) / h;
        if (m_bFlipX) std::swap(top, bottom);
        if (m_bFlipY) std::swap(left, right);
        m_sQuad.bl.texCoords = {left, top};
        m_sQuad.br.texCoords = {left, bottom};
        m_sQuad.tl.texCoords = {right, top};
        m_sQuad.tr.texCoords = {right, bottom};
    } else {
        float left = rect.origin.x / w, right = (rect.origin.x + rect.size.width) / w;
        float top = rect.origin.y / h, bottom = (rect.origin.y + rect.size.height) / h;
        if (m_bFlipX) std::swap(left, right);
        if (m_bFlipY) std::swap(top, bottom);
        m_sQuad.bl.texCoords = {left, bottom};
        m_sQuad.br.texCoords = {right, bottom};
        m_sQuad.tl.texCoords = {left, top};
        m_sQuad.tr.texCoords = {right, top};
    }
    keepUnclippedCoords();
    countQuadChange();
}

// Saves the whole rectangle's coordinates, since clipping overwrites those in the quad. Code that
// sets new coordinates must call this, or the next restoreUnclippedCoords() brings the old ones
// back. Both functions use the order tl, bl, tr, br.
void myCCSprite::keepUnclippedCoords() {
    m_unclippedCoords[0] = m_sQuad.tl.texCoords;
    m_unclippedCoords[1] = m_sQuad.bl.texCoords;
    m_unclippedCoords[2] = m_sQuad.tr.texCoords;
    m_unclippedCoords[3] = m_sQuad.br.texCoords;
}

void myCCSprite::restoreUnclippedCoords() {
    m_sQuad.tl.texCoords = m_unclippedCoords[0];
    m_sQuad.bl.texCoords = m_unclippedCoords[1];
    m_sQuad.tr.texCoords = m_unclippedCoords[2];
    m_sQuad.br.texCoords = m_unclippedCoords[3];
}

// Sets the coordinates directly and leaves m_obRect alone, so they last until setTextureRect()
// runs again, for instance through a flip or a new frame.
void myCCSprite::setTextureUV(float left, float top, float right, float bottom) {
    m_sQuad.bl.texCoords = {left, bottom};
    m_sQuad.br.texCoords = {right, bottom};
    m_sQuad.tl.texCoords = {left, top};
    m_sQuad.tr.texCoords = {right, top};
    keepUnclippedCoords();
    countQuadChange();
}

// The mask has a quad of its own; setTextureRect() and the batch clip work on m_sQuad and leave
// these coordinates as they are.
void myCCSprite::setMaskTextureUV(float left, float top, float right, float bottom) {
    m_sMaskQuad.bl.texCoords = {left, bottom};
    m_sMaskQuad.br.texCoords = {right, bottom};
    m_sMaskQuad.tl.texCoords = {left, top};
    m_sMaskQuad.tr.texCoords = {right, top};
    countQuadChange();
}

void myCCSprite::setFlipX(bool flip) {
    if (m_bFlipX == flip) return;
    m_bFlipX = flip;
    refreshTextureRect();
}

void myCCSprite::setFlipY(bool flip) {
    if (m_bFlipY == flip) return;
    m_bFlipY = flip;
    refreshTextureRect();
}

// Offsets that differ by no more than a millionth on both axes count as equal, which spares the
// rebuild.
void myCCSprite::setUnflippedOffsetPositionFromCenter(const CCPoint& point) {
    if (std::fabs(point.x - m_obUnflippedOffsetPositionFromCenter.x) <= 1e-6f &&
        std::fabs(point.y - m_obUnflippedOffsetPositionFromCenter.y) <= 1e-6f)
        return;
    m_obUnflippedOffsetPositionFromCenter = point;
    refreshTextureRect();
}

// Frames

void myCCSprite::setDisplayFrame(myCCSpriteFrame* frame) {
    if (!frame) {
        setDisplayFrameToNull();
        return;
    }
    // Offset, mirroring, rotation and scale are all inputs of setTextureRect(), so they are put in
    // place before it runs.
    m_obUnflippedOffsetPositionFromCenter = frame->getOffset();
    CCTexture2D* texture = frame->getTexture();
    if (texture != m_pobTexture) setTexture(texture);
    // Assigned directly, since setFlipX() would rebuild the quad once for the old rectangle. A
    // flip in x set by hand is thereby replaced by the frame's own; the flip in y stays.
    m_bFlipX = frame->isMirror();
    m_bRectRotated = frame->isRotated();
    setResScale(frame->getResScale());
    setTextureRect(frame->getRect(), m_bRectRotated, frame->getOriginalSize());
    if (m_pobMarkBatchNode && m_pobTexture) m_pobMarkBatchNode->appendChild(this);

    EnableManualBoneNextUpdate(true);
    // The children's bone positions are brought up to date here for the first frame alone; later
    // frames just request the manual bone update above.
    if (!m_bFirstFrameShown) {
        UpdateAllChildBonePos();
        m_bFirstFrameShown = true;
    }
}

// Empties the sprite but leaves it usable. Colour, flips, blending and shader program go back to
// their defaults, so a gray or red look ends too, while the opacity survives.
void myCCSprite::setDisplayFrameToNull() {
    if (myCCSpriteBatchNode* batch = m_pobBatchNode) {
        batch->removeSpriteFromAtlas(this);
        if (m_pParent == batch) batch->addMarkChild(this);
    }
    setShaderProgram(programFor(kSpriteProgram));
    m_bRecursiveDirty = false;
    setDirty(false);
    m_bOpacityModifyRGB = true;
    // Saved over the reset and given back by setOpacity() at the end, so a half transparent sprite
    // is still half transparent when its next frame comes.
    const uint8_t opacity = m_nOpacity;
    m_nOpacity = 255;
    m_sColor = m_sColorUnmodified = ccWHITE;
    m_sBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    m_bFlipX = m_bFlipY = false;
    m_obOffsetPosition = CCPoint();
    m_sQuad = {};
    keepUnclippedCoords();
    for (ccV3F_C4B_T2F* vertex : {&m_sQuad.tl, &m_sQuad.bl, &m_sQuad.tr, &m_sQuad.br}) vertex->colors = kOpaqueWhite;
    countQuadChange();
    // With the texture gone first, setTextureCoords() returns early and the coordinates keep the
    // zeroes written above.
    setTexture(nullptr);
    setTextureRect(CCRectZero, false, CCSize());
    setOpacity(opacity);
}

// Compares rectangle, GL texture name and offset. Mirroring, rotation and scale are not looked at,
// and a sprite or frame without a texture never matches.
bool myCCSprite::isFrameDisplayed(myCCSpriteFrame* frame) {
    if (!frame) return false;
    CCTexture2D* texture = frame->getTexture();
    return frame->getRect().equals(m_obRect) && texture && m_pobTexture &&
           texture->getName() == m_pobTexture->getName() &&
           frame->getOffset().equals(m_obUnflippedOffsetPositionFromCenter, 1e-6f);
}

// Makes a new frame object from the sprite's current state, with rectangle, offset and size
// converted from points to pixels.
myCCSpriteFrame* myCCSprite::displayFrame() {
    return myCCSpriteFrame::createWithTexture(m_pobTexture, rectPointsToPixels(m_obRect), m_bRectRotated,
                                              pointPointsToPixels(m_obUnflippedOffsetPositionFromCenter),
                                              sizePointsToPixels(m_obContentSize));
}

void myCCSprite::setDisplayFrameWithAnimationName(const char* name, int index) {
    if (!checkThat(name, "animationName", "CCSprite#setDisplayFrameWithAnimationName. animationName must not be NULL"))
        return;
    myCCAnimation* animation = myCCAnimationCache::sharedAnimationCache()->animationByName(name);
    if (!checkThat(animation, "a", "CCSprite#setDisplayFrameWithAnimationName: Frame not found")) return;
    // A negative index is caught before the cast, which would turn -1 into 4294967295.
    myCCAnimationFrame* frame = index < 0 ? nullptr : animation->getAnimFrameByIndex(static_cast<unsigned>(index));
    if (!checkThat(frame, "frame", "CCSprite#setDisplayFrame. Invalid frame")) return;
    setDisplayFrame(frame->getSpriteFrame());
}

// Looks

const ccColor3B& myCCSprite::getColor() { return m_bOpacityModifyRGB ? m_sColorUnmodified : m_sColor; }

// Keeps two colours: the one asked for, and the one written to the vertices, which is scaled by
// the opacity while m_bOpacityModifyRGB is set.
void myCCSprite::setColor(const ccColor3B& color) {
    m_sColor = m_sColorUnmodified = color;
    if (m_bOpacityModifyRGB) {
        // The fraction is cut off: an opacity of 128 and a channel of 200 give 100.39, stored as
        // 100. At 255 the channel stays as it is.
        auto scaled = [this](uint8_t channel) {
            return static_cast<uint8_t>(static_cast<unsigned>(m_nOpacity * channel / 255.0));
        };
        m_sColor = {scaled(color.r), scaled(color.g), scaled(color.b)};
    }
    updateColor();
}

void myCCSprite::setOpacity(uint8_t opacity) {
    m_nOpacity = opacity;
    // An unbatched sprite keeps its colour as it is: scripts rely on the vertex alpha changing alone.
    if (m_bOpacityModifyRGB && m_pobBatchNode) {
        // Starts from the unscaled colour so that changes don't add up: a channel of 200 goes to
        // 100 at opacity 128 and back to 200 at 255.
        setColor(m_sColorUnmodified);
        return;
    }
    updateColor();
}

void myCCSprite::updateColor() {
    const ccColor4B color{m_sColor.r, m_sColor.g, m_sColor.b, m_nOpacity};
    for (ccV3F_C4B_T2F* vertex : {&m_sQuad.tl, &m_sQuad.bl, &m_sQuad.tr, &m_sQuad.br}) vertex->colors = color;
    if (!m_pobBatchNode) return;
    // A sprite with an atlas slot has its quad copied there at once, without waiting for a
    // transform update; one that has no slot yet is marked dirty instead.
    if (m_uAtlasIndex != kNoAtlasIndex && m_pobTextureAtlas) {
        m_pobTextureAtlas->updateQuad(m_sQuad, m_uAtlasIndex);
    } else {
        setDirty(true);
    }
}

void myCCSprite::updateBlendFunc() {
    checkThat(!m_pobBatchNode, "! m_pobBatchNode",
              "CCSprite: updateBlendFunc doesn't work when the sprite is rendered using a CCSpriteSheet");
    // Premultiplied texels already contain their alpha, so the source factor is GL_ONE and the
    // vertex colour has to be scaled by the opacity to fade properly. Other textures, and no
    // texture at all, let GL multiply by the source alpha, and the colour stays unscaled.
    if (m_pobTexture && m_pobTexture->hasPremultipliedAlpha()) {
        m_sBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    } else {
        m_sBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

void myCCSprite::ToGray() {
    myCCNode::ToGray();
    setShaderProgram(programFor("ShaderPositionGrayNoMVP"));
}

void myCCSprite::UnGray() {
    myCCNode::UnGray();
    setShaderProgram(programFor(kSpriteProgram));
}

void myCCSprite::ToRed() {
    myCCNode::ToRed();
    setShaderProgram(programFor("ShaderPositionRedNoMVP"));
}

void myCCSprite::UnRed() {
    myCCNode::UnRed();
    setShaderProgram(programFor(kSpriteProgram));
}

void myCCSprite::SetRecuOpacity(uint8_t opacity) {
    myCCNode::SetRecuOpacity(opacity);
    setOpacity(opacity);
}

// Batching

void myCCSprite::setBatchNode(myCCSpriteBatchNode* batch) {
    // Records joining or leaving a batch node. Leaving gives up the atlas slot and turns the quad
    // back into one in the sprite's own space, because draw() will apply the node's matrix again.
    m_pobBatchNode = batch;
    if (batch) {
        m_transformToBatch = CCAffineTransform();
        m_pobTextureAtlas = batch->getTextureAtlas();
        return;
    }
    m_uAtlasIndex = kNoAtlasIndex;
    m_pobTextureAtlas = nullptr;
    m_bRecursiveDirty = false;
    setDirty(false);
    // Stored art relies on the full rectangle here, without the resource scale.
    restoreUnclippedCoords();
    // The corners span the rectangle undivided: a width of 80 at a scale of 2 gives 80 here, where
    // setTextureRect() gives 40.
    const float x1 = m_obOffsetPosition.x, y1 = m_obOffsetPosition.y;
    const float x2 = x1 + m_obRect.size.width, y2 = y1 + m_obRect.size.height;
    setVertex(m_sQuad.bl, snapToPixel(x1), snapToPixel(y1), 0);
    setVertex(m_sQuad.br, snapToPixel(x2), snapToPixel(y1), 0);
    setVertex(m_sQuad.tl, snapToPixel(x1), snapToPixel(y2), 0);
    setVertex(m_sQuad.tr, snapToPixel(x2), snapToPixel(y2), 0);
    countQuadChange();
}

void myCCSprite::addToBatchNode(myCCSpriteBatchNode* batch) {
    if (!batch) {
        CCLog(kLogError, "CCSprite::addToBatchNode batch node must be not null");
        return;
    }
    const myCCDirector* director = myCCDirector::sharedDirector();
    // With batching switched off the sprite stays out of the batch node and goes on drawing
    // itself.
    if (!director || !director->IsBatchNodeEnabled()) return;
    if (m_pobTexture) {
        batch->appendChild(this);
    } else {
        batch->addMarkChild(this);
    }
}

void myCCSprite::removeFromBatchNode() {
    // Leaving its batch node as a child may drop the sprite's last reference.
    const Ref<myCCSprite> self = this;
    if (myCCSpriteBatchNode* batch = m_pobBatchNode) {
        // A sprite without a texture is taken off the waiting list. A direct child of the batch
        // node leaves the scene tree as well, without cleanup; a deeper one gives up its quad and
        // keeps its parent.
        if (!m_pobTexture) {
            batch->removeMarkChild(this);
        } else if (m_pParent == batch) {
            batch->removeChild(this, false);
        } else {
            batch->removeSpriteFromAtlas(this);
        }
    }
    if (m_pobMarkBatchNode) m_pobMarkBatchNode->removeMarkChild(this);
}

void myCCSprite::markTransformDirty() {
    // An unbatched sprite needs no flag, as draw() takes the matrix afresh. A raised
    // m_bRecursiveDirty means the sprites below were flagged already, so moving a sprite several
    // times between two updates walks the tree once.
    if (!m_pobBatchNode || m_bRecursiveDirty) return;
    m_bRecursiveDirty = true;
    setDirty(true);
    if (!m_children.empty()) setDirtyRecursively(true);
}

void myCCSprite::setDirtyRecursively(bool dirty) {
    m_bRecursiveDirty = dirty;
    setDirty(dirty);
    for (const Ref<myCCNode>& child : m_children) {
        if (auto* sprite = dynamic_cast<myCCSprite*>(child.get())) sprite->setDirtyRecursively(true);
    }
}

void myCCSprite::setDirtyRecursive(bool dirty) {
    setDirty(true);
    myCCNode::setDirtyRecursive(dirty);
}

// Flags this sprite and the sprites above it, up to the batch node or the first parent that isn't
// a sprite, so that sorting finds its way down from the top. A sprite already flagged returns at
// once, which keeps repeated calls short.
void myCCSprite::setReorderChildDirtyRecursively() {
    if (m_bReorderChildDirty) return;
    m_bReorderChildDirty = true;
    markRunningScene();
    for (myCCNode* node = m_pParent; node && node != m_pobBatchNode; node = node->getParent()) {
        auto* sprite = dynamic_cast<myCCSprite*>(node);
        if (!sprite) break;
        sprite->setReorderChildDirtyRecursively();
    }
}

// The sprite keeps its atlas slot but covers no area, so nothing shows. updateTransform() reads
// m_bHidden in the children to hide them with it.
void myCCSprite::collapseQuad() {
    for (ccV3F_C4B_T2F* vertex : {&m_sQuad.tl, &m_sQuad.bl, &m_sQuad.tr, &m_sQuad.br}) vertex->vertices = {0, 0, 0};
    m_bHidden = true;
    countQuadChange();
}

// Writes the rectangle's corners, moved by the given transform, into the quad. The space is the
// transform's: the batch node's from updateTransform(), the world's from
// updateAbsoluteTransform().
void myCCSprite::setQuadCorners(const CCAffineTransform& t, bool clip) {
    const float width = static_cast<float>(m_obRect.size.width / m_dResScale);
    const float height = static_cast<float>(m_obRect.size.height / m_dResScale);
    const float x1 = m_obOffsetPosition.x, y1 = m_obOffsetPosition.y;
    const float x2 = x1 + width, y2 = y1 + height;
    kmVec2 bl = t.apply({x1, y1}), br = t.apply({x2, y1}), tr = t.apply({x2, y2}), tl = t.apply({x1, y2});

    // The clip always starts from the whole rectangle's coordinates, or each rebuild would show less of it.
    restoreUnclippedCoords();
    // The clip cuts along the axes, so it is applied while the transform's a and d equal the
    // sprite's own scale to within 0.001. A rotation, or a scale inherited from a parent, normally
    // breaks that match and the quad is left whole.
    if (clip && m_bClipEnabled && std::fabs(t.a - m_fScaleX) < 0.001f && std::fabs(t.d - m_fScaleY) < 0.001f) {
        // From the corners' extent: under a negative scale the bottom-left corner lies right of or above the top-right.
        const CCRect quadRect(std::min(bl.x, tr.x), std::min(bl.y, tr.y), std::fabs(tr.x - bl.x),
                              std::fabs(tr.y - bl.y));
        if (!quadRect.intersectsRect(m_obBatchClipRect)) {
            bl = br = tr = tl = {0, 0};
        } else {
            const CCRect inside = quadRect.getIntersectsRect(m_obBatchClipRect);
            const float spanX = br.x - bl.x, spanY = tl.y - bl.y;
            // The share of the quad at which each clip edge falls. A quad from x 10 to 50 with a
            // clip starting at 20 gives (20 - 10) / 40 = 0.25, so u values of 0 to 0.4 start at
            // 0.1. Under a negative scale both terms change sign and the share still holds. A span
            // of zero takes the full range instead of dividing by it.
            const float fl = spanX != 0 ? (inside.getMinX() - bl.x) / spanX : 0;
            const float fr = spanX != 0 ? (inside.getMaxX() - bl.x) / spanX : 1;
            const float fb = spanY != 0 ? (inside.getMinY() - bl.y) / spanY : 0;
            const float ft = spanY != 0 ? (inside.getMaxY() - bl.y) / spanY : 1;
            // Copied before any corner is written, since each new coordinate is computed from
            // several of the old ones.
            const ccTex2F ubl = m_sQuad.bl.texCoords, ubr = m_sQuad.br.texCoords;
            const ccTex2F utl = m_sQuad.tl.texCoords, utr = m_sQuad.tr.texCoords;
            m_sQuad.bl.texCoords = {ubl.u + (ubr.u - ubl.u) * fl, ubl.v + (utl.v - ubl.v) * fb};
            m_sQuad.br.texCoords = {ubl.u + (ubr.u - ubl.u) * fr, ubr.v + (utr.v - ubr.v) * fb};
            m_sQuad.tr.texCoords = {utl.u + (utr.u - utl.u) * fr, ubr.v + (utr.v - ubr.v) * ft};
            m_sQuad.tl.texCoords = {utl.u + (utr.u - utl.u) * fl, ubl.v + (utl.v - ubl.v) * ft};
            bl = {inside.getMinX(), inside.getMinY()};
            br = {inside.getMaxX(), inside.getMinY()};
            tr = {inside.getMaxX(), inside.getMaxY()};
            tl = {inside.getMinX(), inside.getMaxY()};
        }
    }
    setVertex(m_sQuad.bl, snapToPixel(bl.x), snapToPixel(bl.y), m_fVertexZ);
    setVertex(m_sQuad.br, snapToPixel(br.x), snapToPixel(br.y), m_fVertexZ);
    setVertex(m_sQuad.tr, snapToPixel(tr.x), snapToPixel(tr.y), m_fVertexZ);
    setVertex(m_sQuad.tl, snapToPixel(tl.x), snapToPixel(tl.y), m_fVertexZ);
    countQuadChange();
}

void myCCSprite::updateChildTransforms() {
    // Only children in this sprite's batch node build on its transform: those that no batch node draws have no
    // quad to update, and those that another draws are that node's to update, in its own space.
    for (size_t i = 0; i < m_children.size(); ++i) {
        auto* sprite = dynamic_cast<myCCSprite*>(m_children[i].get());
        if (!sprite || sprite->m_pobBatchNode == m_pobBatchNode) m_children[i]->updateTransform();
    }
}

// Rebuilds the quad in the batch node's space if it is dirty, then goes on to the children. The
// order matters: a child builds on its parent's m_transformToBatch and m_bHidden, which must be
// current by then.
void myCCSprite::updateTransform() {
    if (!checkThat(m_pobBatchNode, "m_pobBatchNode",
                   "updateTransform is only valid when CCSprite is being rendered using an CCSpriteBatchNode")) {
        myCCNode::updateTransform();
        return;
    }
    if (isDirty()) {
        auto* parentSprite = dynamic_cast<myCCSprite*>(m_pParent);
        const bool underBatch = !m_pParent || m_pParent == m_pobBatchNode;
        // A direct child of the batch node looks at its own visibility; a deeper one is also
        // hidden when its parent sprite is.
        if (!m_bVisible || (!underBatch && parentSprite && parentSprite->m_bHidden)) {
            collapseQuad();
        } else {
            m_bHidden = false;
            if (underBatch) {
                m_transformToBatch = nodeToParentTransform();
            } else if (checkThat(parentSprite, "dynamic_cast<CCSprite*>(m_pParent)",
                                 "Logic error in CCSprite. Parent must be a CCSprite")) {
                // The parent's transform already contains everything up to the batch node, so one
                // multiplication per level is enough.
                m_transformToBatch = CCAffineTransformConcat(nodeToParentTransform(), parentSprite->m_transformToBatch);
            }
            setQuadCorners(m_transformToBatch, true);
        }
        // A sprite whose index lies outside the atlas has no slot to write; its quad is still
        // brought up to date.
        if (m_pobTextureAtlas && m_uAtlasIndex < m_pobTextureAtlas->getTotalQuads())
            m_pobTextureAtlas->updateQuad(m_sQuad, m_uAtlasIndex);
        m_bRecursiveDirty = false;
        setDirty(false);
    }
    updateChildTransforms();
}

// The counterpart of updateTransform() that places the quad in world space. It therefore also
// reacts to m_bWorldDirty, which covers moves further up the tree.
void myCCSprite::updateAbsoluteTransform() {
    if (!checkThat(
            m_pobBatchNode, "m_pobBatchNode",
            "updateAbsoluteTransform is only valid when CCSprite is being rendered using an CCSpriteBatchNode")) {
        myCCNode::updateTransform();
        return;
    }
    if (isDirty() || m_bWorldDirty) {
        // Taken hidden or not: it clears the world flag, or a hidden sprite would be rewritten in every frame.
        const CCAffineTransform world = nodeToWorldTransform();
        // The whole chain of parents is asked, since nodes that aren't sprites may lie in between
        // and carry no m_bHidden.
        bool visible = m_bVisible;
        for (myCCNode* node = m_pParent; node && visible; node = node->getParent()) visible = node->isVisible();
        if (visible) {
            m_bHidden = false;
            // The children's quads build on it, so they are in world space too.
            m_transformToBatch = world;
            setQuadCorners(world, true);
        } else {
            collapseQuad();
        }
        if (m_pobTextureAtlas && m_uAtlasIndex < m_pobTextureAtlas->getTotalQuads())
            m_pobTextureAtlas->updateQuad(m_sQuad, m_uAtlasIndex);
        m_bRecursiveDirty = false;
        setDirty(false);
    }
    updateChildTransforms();
}

// The rectangle is compared with corners already transformed, so it must be given in the space the
// quad is built in: the batch node's or the world's, depending on which update runs.
void myCCSprite::setBatchNodeClip(bool enabled, const CCRect& rect) {
    if (enabled == m_bClipEnabled && (!enabled || rect.equals(m_obBatchClipRect))) return;
    m_bClipEnabled = enabled;
    // With the batch node out of the way, setTextureRect() takes its unbatched path and writes
    // fresh corners and whole coordinates from the sprite's own texture. The pointer must be back
    // before anything else runs; setDirty() then has the next update apply the new clip.
    myCCSpriteBatchNode* batch = std::exchange(m_pobBatchNode, nullptr);
    refreshTextureRect();
    m_pobBatchNode = batch;
    m_obBatchClipRect = rect;
    setDirty(true);
}

// Node

CCObject* myCCSprite::clone(CCObject* target) {
    // A given target is filled in place; one that isn't a myCCSprite makes the result null.
    auto* copy = target ? dynamic_cast<myCCSprite*>(target) : create();
    if (!copy) return nullptr;
    myCCNode::clone(copy);
    // The loaded file texture comes first, which spares a second load. If the load is pending or
    // has failed, the copy requests the path itself. A sprite not made from a file passes on its
    // texture with rectangle and rotation.
    if (m_pFileTexture) {
        copy->initWithTexture(m_pFileTexture, CCRect(CCPoint(), m_pFileTexture->getContentSize()));
    } else if (!m_strFilePath.empty()) {
        copy->initWithFile(m_strFilePath);
    } else if (m_pobTexture) {
        copy->initWithTexture(m_pobTexture, m_obRect, m_bRectRotated);
    }
    return copy;
}

// Runs the node's setter, then flags the batched quad, whose stored corners would otherwise stay
// where they were. A further property that affects the corners or the visibility needs a line in
// this list.
#define QX_SPRITE_TRANSFORM_SETTER(Setter, Type) \
    void myCCSprite::Setter(Type value) {        \
        myCCNode::Setter(value);                 \
        markTransformDirty();                    \
    }
QX_SPRITE_TRANSFORM_SETTER(setPosition, const CCPoint&)
QX_SPRITE_TRANSFORM_SETTER(setRotation, float)
QX_SPRITE_TRANSFORM_SETTER(setRotationX, float)
QX_SPRITE_TRANSFORM_SETTER(setRotationY, float)
QX_SPRITE_TRANSFORM_SETTER(setScaleX, float)
QX_SPRITE_TRANSFORM_SETTER(setScaleY, float)
QX_SPRITE_TRANSFORM_SETTER(setScale, float)
QX_SPRITE_TRANSFORM_SETTER(setSkewX, float)
QX_SPRITE_TRANSFORM_SETTER(setSkewY, float)
QX_SPRITE_TRANSFORM_SETTER(setVertexZ, float)
QX_SPRITE_TRANSFORM_SETTER(setAnchorPoint, const CCPoint&)
QX_SPRITE_TRANSFORM_SETTER(setVisible, bool)
#undef QX_SPRITE_TRANSFORM_SETTER

void myCCSprite::ignoreAnchorPointForPosition(bool ignore) {
    checkThat(!m_pobBatchNode, "! m_pobBatchNode", "ignoreAnchorPointForPosition is invalid in CCSprite");
    myCCNode::ignoreAnchorPointForPosition(ignore);
}

void myCCSprite::addChild(myCCNode* child) { myCCNode::addChild(child); }
void myCCSprite::addChild(myCCNode* child, int z) { myCCNode::addChild(child, z); }

void myCCSprite::addChild(myCCNode* child, int z, int tag) {
    if (!checkThat(child, "pChild != NULL", "Argument must be non-NULL")) return;
    if (m_pobBatchNode) {
        auto* sprite = dynamic_cast<myCCSprite*>(child);
        CCTexture2D* atlasTexture = m_pobTextureAtlas ? m_pobTextureAtlas->getTexture() : nullptr;
        // The second check dereferences the sprite and is reached only if the first one held.
        // Equal GL names are required because the atlas draws with a single texture.
        const bool joins =
            checkThat(sprite, "pChildSprite",
                      "CCSprite only supports CCSprites as children when using CCSpriteBatchNode") &&
            checkThat(
                sprite->getTexture() && atlasTexture && sprite->getTexture()->getName() == atlasTexture->getName(),
                "pChildSprite->getTexture()->getName() == m_pobTextureAtlas->getTexture()->getName()");
        // Before the node's insertion, which sets this sprite's flag alone: the sprites above must sort down to it.
        if (!m_bReorderChildDirty) setReorderChildDirtyRecursively();
        // A child that cannot join is still a child, left out of the atlas; one that has no image yet waits marked.
        myCCNode::addChild(child, z, tag);
        if (joins) {
            m_pobBatchNode->appendChild(sprite);
        } else if (sprite && !sprite->getTexture()) {
            // The mark is what lets initWithTexture() or setDisplayFrame() add the child to the
            // atlas once it has an image.
            m_pobBatchNode->addMarkChild(sprite);
        }
        return;
    }
    myCCNode::addChild(child, z, tag);
}

void myCCSprite::removeChild(myCCNode* child, bool cleanup) {
    if (m_pobBatchNode) {
        // The child gives up its atlas quad before it is detached, while it is still alive and its
        // place in the tree is known.
        if (auto* sprite = dynamic_cast<myCCSprite*>(child)) m_pobBatchNode->removeSpriteFromAtlas(sprite);
    }
    myCCNode::removeChild(child, cleanup);
}

void myCCSprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_pobBatchNode) {
        // Goes over a copy that holds its own references, so a change to m_children during the
        // removal cannot upset the loop.
        for (const Ref<myCCNode>& child : std::vector<Ref<myCCNode>>(m_children)) {
            if (auto* sprite = dynamic_cast<myCCSprite*>(child.get())) m_pobBatchNode->removeSpriteFromAtlas(sprite);
        }
    }
    myCCNode::removeAllChildrenWithCleanup(cleanup);
}

void myCCSprite::reorderChild(myCCNode* child, int z) {
    if (!checkThat(child, "pChild != NULL")) return;
    bool contained = false;
    for (const Ref<myCCNode>& existing : m_children) contained = contained || existing == child;
    if (!checkThat(contained, "m_pChildren->containsObject(pChild)")) return;
    // An unchanged z returns before anything is flagged, sparing the batch node a sort.
    if (z == child->getZOrder()) return;
    // The batch node is told even when this sprite is flagged already: a child that waits for its texture flags
    // this sprite and not the batch node, which then never sorts it.
    if (m_pobBatchNode) {
        setReorderChildDirtyRecursively();
        m_pobBatchNode->reorderBatch(true);
    }
    myCCNode::reorderChild(child, z);
}

void myCCSprite::sortAllChildren() {
    if (!m_bReorderChildDirty) return;
    const bool wasDirty = m_bReorderChildDirty;
    myCCNode::sortAllChildren();
    m_bReorderChildDirty = wasDirty;
    // Atlas order follows the whole tree, so a batched sprite sorts its children's children as
    // well. Its own flag is lowered once they are done.
    if (m_pobBatchNode) {
        for (const Ref<myCCNode>& child : m_children) child->sortAllChildren();
    }
    m_bReorderChildDirty = false;
}

void myCCSprite::prefetchDraw() const {
    myCCNode::prefetchDraw();
    // The range runs by address from one member to another, so it depends on their order in the
    // class: a field that draw() reads is covered if it is declared between them.
    prefetchLines(&m_pobBatchNode, m_quadCommand.endOfQueuedFields());
}

void myCCSprite::draw() {
    // The batch node draws this quad from its atlas.
    if (m_pobBatchNode) return;
    // Skips the sprite when both width and height are negligible, as for an empty one; a thin line
    // still has one side long enough. Flips don't turn the corners round, so they never make these
    // differences negative.
    if (m_sQuad.tr.vertices.x - m_sQuad.bl.vertices.x <= kSmallestDrawn &&
        m_sQuad.tr.vertices.y - m_sQuad.bl.vertices.y <= kSmallestDrawn)
        return;
    // Nearly every program is a plain one, which is told from its type without the cast's walk of the classes.
    CCObject* shader = getShaderProgram();
    // An exact CCGLProgram takes the cheap cast and a derived one the dynamic cast. A missing
    // shader skips the typeid and comes out of the dynamic cast as null, so nothing is drawn.
    auto* program = shader && typeid(*shader) == typeid(CCGLProgram) ? static_cast<CCGLProgram*>(shader)
                                                                     : dynamic_cast<CCGLProgram*>(shader);
    if (!program) return;
    // The quad goes into world space now, while its lines are at hand, and into the frame's store, which the batch
    // draws from without reading the sprite again.
    const GLuint texture = m_pobTexture ? m_pobTexture->getName() : 0;
    myRenderer* renderer = myCCDirector::sharedDirector()->getRenderer();
    // If the store has no room to give, the command receives the sprite's own quad and the matrix,
    // and the transformation is left to the renderer.
    if (ccV3F_C4B_T2F_Quad* world = renderer->frameQuads(1)) {
        myRenderer::transformQuad(*world, m_sQuad, kmGLGetMatrix(KM_GL_MODELVIEW));
        m_quadCommand.initTransformed(0, texture, program, m_sBlendFunc, world, 1);
    } else {
        m_quadCommand.init(0, texture, program, m_sBlendFunc, &m_sQuad, 1, kmGLGetMatrix(KM_GL_MODELVIEW), true);
    }
    // Without a sort weight the command is marked as unweighted and its weight is set to 0, so
    // none lingers from an earlier draw.
    const std::optional<int> weight = sortWeightBeforeDraw();
    m_quadCommand.setWeightSort(weight.has_value());
    m_quadCommand.setWeight(weight.value_or(0));
    renderer->addCommand(&m_quadCommand);
}

// A custom box, once set, replaces the one derived from the frame.
CCRect myCCSprite::getMyRect() {
    if (m_bCustomBoundingBox) return m_obCustomBoundingBox;
    return CCRect(m_obOffsetPosition, m_obContentSize);
}

bool myCCSprite::getBoneFrame(CCSize* frameSize, CCPoint* offsetFromCenter) {
    *frameSize = m_obRect.size;
    *offsetFromCenter = m_obUnflippedOffsetPositionFromCenter;
    // The size reported is the texture rectangle's, not divided by the resolution scale. Both
    // pointers must be valid, as they are written unchecked.
    return true;
}

// Copies what a caller needs to map a point to a texel. With no texture the result is false and
// the structure is left untouched.
bool myCCSprite::getTexelPick(TexelPick* pick) {
    if (!m_pobTexture) return false;
    pick->textureWidth = static_cast<float>(m_pobTexture->getPixelsWide());
    pick->textureHeight = static_cast<float>(m_pobTexture->getPixelsHigh());
    pick->quad = m_sQuad;
    pick->flippedX = m_bFlipX;
    return true;
}

bool myCCSprite::hitTestTexel(int px, int py) {
    // Counts as a hit when there is no texture to ask or the texel is negative; the casts below
    // would turn a negative value into a huge one.
    if (!m_pobTexture || px < 0 || py < 0) return true;
    return m_pobTexture->hitTest(static_cast<unsigned>(px), static_cast<unsigned>(py));
}

}  // namespace quellix
