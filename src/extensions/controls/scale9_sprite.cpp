/*
 * Draws an image at changing sizes by cutting its rectangle on the texture into nine sprites: the
 * corners keep their size, the edges stretch along one axis and the centre along both. The init
 * functions for files, frames and frame names find a batch node with a texture and pass it to
 * initWithBatchNode, and updateWithBatchNode makes the cut. The cut does not place the pieces: it
 * and each size change set m_positionsAreDirty, and the next visit runs layoutPieces before
 * drawing. New insets or a new frame replace the nine sprites, so opacity and colour are stored
 * here and handed to the new ones. The resolution scale must be set before a cut, which divides by
 * it.
 */
#include "extensions/controls/scale9_sprite.h"

#include <cmath>

#include "foundation/log/log.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/sprite_batch_node.h"
#include "quellix/sprites/sprite_frame.h"
#include "quellix/sprites/sprite_frame_cache.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {

namespace {

// One slot in the batch node for each of the nine pieces.
constexpr uint32_t kPieceCapacity = 9;

// All four values must be zero. Insets without width but with an origin, such as (20, 0, 0, 30),
// are therefore still taken as given and not replaced by the default thirds.
bool isZero(const CCRect& rect) {
    return rect.origin.x == 0 && rect.origin.y == 0 && rect.size.width == 0 && rect.size.height == 0;
}

/// A rectangle that keeps a negative width or height, as the cut computes them for thin regions.
CCRect rawRect(float x, float y, float width, float height) {
    CCRect rect;
    rect.origin = CCPoint(x, y);
    rect.size = CCSize(width, height);
    return rect;
}

}  // namespace

CCScale9Sprite::CCScale9Sprite() { m_pTypeName = "CCScale9Sprite"; }

CCScale9Sprite::~CCScale9Sprite() = default;

CCScale9Sprite* CCScale9Sprite::create(const char* file, const CCRect& rect, const CCRect& capInsets) {
    return createObjectWith<CCScale9Sprite>(
        [&](CCScale9Sprite& sprite) { return sprite.initWithFile(file, rect, capInsets); });
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrame(myCCSpriteFrame* frame, const CCRect& capInsets) {
    return createObjectWith<CCScale9Sprite>(
        [&](CCScale9Sprite& sprite) { return sprite.initWithSpriteFrame(frame, capInsets); });
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrame(myCCSpriteFrame* frame) {
    return createObjectWith<CCScale9Sprite>([&](CCScale9Sprite& sprite) { return sprite.initWithSpriteFrame(frame); });
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrameName(const char* name, const CCRect& capInsets) {
    return createObjectWith<CCScale9Sprite>(
        [&](CCScale9Sprite& sprite) { return sprite.initWithSpriteFrameName(name, capInsets); });
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrameName(const char* name) {
    return createObjectWith<CCScale9Sprite>(
        [&](CCScale9Sprite& sprite) { return sprite.initWithSpriteFrameName(name); });
}

// With a null batch this only marks the positions dirty and still returns true, so a caller that
// needs an image has to check the batch first.
bool CCScale9Sprite::initWithBatchNode(myCCSpriteBatchNode* batch, const CCRect& rect, bool rotated,
                                       const CCRect& capInsets) {
    if (batch) {
        // The cut resets the content size to the image's own, so a size that was set earlier is
        // put back afterwards. One side other than zero is enough to count as set.
        const CCSize saved = getContentSize();
        // The rectangle as given: a zero one, which stands for the whole texture, gives 0 x 0.
        const double givenWidth = rect.size.width, givenHeight = rect.size.height;
        updateWithBatchNode(batch, rect, rotated, capInsets);
        if (saved.width != 0 || saved.height != 0) setContentSize(saved);
        m_realContentSize =
            CCSize(static_cast<float>(givenWidth / m_resScale), static_cast<float>(givenHeight / m_resScale));
    }
    m_positionsAreDirty = true;
    return true;
}

bool CCScale9Sprite::initWithFile(const char* file, const CCRect& rect, const CCRect& capInsets) {
    if (!file) {
        logFailedAssertion("file != NULL", "Invalid file for sprite");
        return false;
    }
    myCCSpriteBatchNode* batch = myCCSpriteBatchNode::create(file, kPieceCapacity);
    // The batch node alone is not enough: its texture supplies the nine pieces, and its size
    // stands in for a zero rectangle.
    if (!batch || !batch->getTexture()) {
        CCLog(kLogError, "CCScale9Sprite: no texture in %s", file);
        return false;
    }
    return initWithBatchNode(batch, rect, capInsets);
}

bool CCScale9Sprite::initWithSpriteFrame(myCCSpriteFrame* frame, const CCRect& capInsets) {
    if (!frame) {
        logFailedAssertion("spriteFrame != NULL", "Sprite frame must be not nil");
        return false;
    }
    myCCSpriteBatchNode* batch = myCCSpriteBatchNode::createWithTexture(frame->getTexture(), kPieceCapacity);
    if (!batch || !batch->getTexture()) {
        CCLog(kLogError, "CCScale9Sprite: the sprite frame has no texture");
        return false;
    }
    // Must come before the cut, which divides the frame's rectangle by the scale and passes the
    // scale to each piece.
    setResScale(frame->getResScale());
    return initWithBatchNode(batch, frame->getRect(), frame->isRotated(), capInsets);
}

// The zero insets make the cut divide the frame into thirds.
bool CCScale9Sprite::initWithSpriteFrame(myCCSpriteFrame* frame) {
    if (!frame) {
        logFailedAssertion("spriteFrame != NULL", "Invalid spriteFrame for sprite");
        return false;
    }
    return initWithSpriteFrame(frame, CCRect());
}

bool CCScale9Sprite::initWithSpriteFrameName(const char* name, const CCRect& capInsets) {
    if (!name) {
        logFailedAssertion("spriteFrameName != NULL", "Invalid spriteFrameName for sprite");
        return false;
    }
    myCCSpriteFrame* frame = myCCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    if (!frame) {
        CCLog(kLogError, "CCScale9Sprite: no sprite frame named %s", name);
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

bool CCScale9Sprite::initWithSpriteFrameName(const char* name) { return initWithSpriteFrameName(name, CCRect()); }

// The new sprite takes over the texture, rectangle, rotation and scale, but not the current
// content size, opacity or colour. Without a texture to share, the result is an empty sprite and
// not null.
CCScale9Sprite* CCScale9Sprite::resizableSpriteWithCapInsets(const CCRect& capInsets) {
    // A batch node of its own on the same texture: sharing the source's would empty it.
    CCTexture2D* texture = m_scale9Image ? m_scale9Image->getTexture() : nullptr;
    Ref<CCScale9Sprite> sprite = makeRef<CCScale9Sprite>();
    sprite->setResScale(m_resScale);
    if (texture) {
        sprite->initWithBatchNode(myCCSpriteBatchNode::createWithTexture(texture, kPieceCapacity), m_spriteRect,
                                  m_spriteFrameRotated, capInsets);
    } else {
        sprite->init();
    }
    return autoreleased(std::move(sprite));
}

// Chooses insets from the frame's rectangle group. The frame must not be null. A group too short
// for its value, or another value, gives the zero rectangle, which the cut turns into thirds.
CCRect CCScale9Sprite::capInsetsOfFrame(myCCSpriteFrame* frame) {
    const std::vector<CCRect>& group = frame->getRectGroup();
    const bool flag = frame->getRectGroupFlag() != 0;
    switch (frame->getRectGroupValue()) {
    case 1:
    case 2: {
        if (group.size() < 2) return CCRect();
        const CCRect& m = group[1];
        if (flag) return m;
        // Without the flag the centre shrinks to a line at the far edge of the second rectangle.
        // For value 1, (10, 0, 10, 30) becomes (20, 0, 0, 30); for value 2, (0, 10, 30, 10)
        // becomes (0, 20, 30, 0). layoutPieces copes with a centre that has no width or height.
        return frame->getRectGroupValue() == 1 ? rawRect(m.origin.x + m.size.width, m.origin.y, 0, m.size.height)
                                               : rawRect(m.origin.x, m.origin.y + m.size.height, m.size.width, 0);
    }
    case 3: return group.size() >= 5 ? group[4] : CCRect();
    default: return CCRect();
    }
}

// Replaces the nine pieces with new ones cut from the batch's texture. It also resets the content
// size, so callers that want to keep theirs save it before and restore it after.
bool CCScale9Sprite::updateWithBatchNode(myCCSpriteBatchNode* batch, const CCRect& givenRect, bool rotated,
                                         const CCRect& capInsets) {
    const uint8_t opacity = m_opacity;
    const ccColor3B color = m_color;
    // Dropped before anything else, so that a null batch leaves no pieces and layoutPieces then
    // does nothing.
    for (Ref<myCCSprite>& piece : m_pieces) piece = nullptr;

    // setCapInsets passes the batch already in use, which stays attached and is only emptied.
    // Another batch takes the place of the old one, which is detached first.
    if (batch != m_scale9Image.get()) {
        if (m_scale9Image) m_scale9Image->removeFromParentAndCleanup(true);
        m_scale9Image = batch;
    }
    if (!m_scale9Image) return true;
    m_scale9Image->removeAllChildrenWithCleanup(true);
    m_capInsets = capInsets;

    CCRect rect = givenRect;
    if (isZero(rect)) {
        const CCSize textureSize =
            m_scale9Image->getTexture() ? m_scale9Image->getTexture()->getContentSize() : CCSize();
        rect = CCRect(0, 0, textureSize.width, textureSize.height);
    }
    m_spriteRect = rect;
    m_spriteFrameRotated = rotated;
    // A rectangle of 60 x 30 at scale 2 gives an original size of 30 x 15.
    m_originalSize =
        CCSize(static_cast<float>(rect.size.width / m_resScale), static_cast<float>(rect.size.height / m_resScale));
    m_preferredSize = m_originalSize;
    // m_capInsets keeps what the caller passed, while this copy may be replaced by the computed
    // thirds.
    m_capInsetsInternal = capInsets;

    const float w = rect.size.width;
    const float h = rect.size.height;
    if (isZero(m_capInsetsInternal)) {
        // Thirds are rounded up, and the last column or row takes what is left: a width of 31
        // gives 11, 11 and 9. The small deduction keeps a third that lands a hair above a whole
        // number from going up to the next one. A width of 1 gives 1, 1 and -1, which is why the
        // rectangles must be able to hold negative sizes.
        const float a = std::ceil(w / 3 - 0.0001f);
        const float b = std::ceil(h / 3 - 0.0001f);
        // In a rotated frame the insets' x counts from the image's bottom and y from its left, so
        // the two thirds swap places in the origin but not in the size.
        m_capInsetsInternal = rotated ? rawRect(b, a, a, b) : rawRect(a, b, a, b);
    }
    const float l = rect.origin.x;
    const float t = rect.origin.y;
    const float cx = l + m_capInsetsInternal.origin.x;
    const float cy = t + m_capInsetsInternal.origin.y;
    const float cw = m_capInsetsInternal.size.width;
    const float ch = m_capInsetsInternal.size.height;

    // One piece: its index in m_pieces, its rectangle on the texture, and the z-order and tag it
    // gets in the batch. The z-order puts the centre below the edges and the edges below the
    // corners, which matters when they overlap.
    struct Cut {
        Piece piece;
        CCRect rect;
        int z;
        int tag;
    };
    // A rotated rectangle has its origin on the texture but its width and height in the upright
    // image. The image's bottom lies at the texture's left and its left side at the texture's top.
    // For 60 x 30 at (0, 0) the default insets are (10, 20, 20, 10): the bottom edge is (0, 20,
    // 20, 10), the top edge (20, 20, 20, 10) and the right edge (10, 40, 20, 10).
    const std::array<Cut, kPieces> cuts =
        rotated ? std::array<Cut, kPieces>{{
                      {Centre, rawRect(cx, cy, cw, ch), 0, 0},
                      {Bottom, rawRect(l, cy, cw, cx - l), 1, 4},
                      {Top, rawRect(cx + ch, cy, cw, h - ch - (cx - l)), 1, 1},
                      {Right, rawRect(cx, cy + cw, w - (cy - t) - cw, ch), 1, 3},
                      {Left, rawRect(cx, t, cy - t, ch), 1, 2},
                      {TopRight, rawRect(cx + ch, cy + cw, w - (cy - t) - cw, h - ch - (cx - l)), 2, 5},
                      {TopLeft, rawRect(cx + ch, t, cy - t, h - ch - (cx - l)), 2, 6},
                      {BottomRight, rawRect(l, cy + cw, w - (cy - t) - cw, cx - l), 2, 7},
                      {BottomLeft, rawRect(l, t, cy - t, cx - l), 2, 8},
                  }}
                : std::array<Cut, kPieces>{{
                      {Centre, rawRect(cx, cy, cw, ch), 0, 0},
                      {Top, rawRect(cx, t, cw, cy - t), 1, 1},
                      {Bottom, rawRect(cx, cy + ch, cw, h - (cy - t + ch)), 1, 4},
                      {Left, rawRect(l, cy, cx - l, ch), 1, 2},
                      {Right, rawRect(cx + cw, cy, w - (cx - l + cw), ch), 1, 3},
                      {TopLeft, rawRect(l, t, cx - l, cy - t), 2, 6},
                      {TopRight, rawRect(cx + cw, t, w - (cx - l + cw), cy - t), 2, 5},
                      {BottomLeft, rawRect(l, cy + ch, cx - l, h - (cy - t + ch)), 2, 8},
                      {BottomRight, rawRect(cx + cw, cy + ch, w - (cx - l + cw), h - (cy - t + ch)), 2, 7},
                  }};
    for (const Cut& cut : cuts) {
        Ref<myCCSprite> piece = makeRef<myCCSprite>();
        piece->initWithTexture(m_scale9Image->getTexture(), cut.rect, rotated, m_resScale);
        m_scale9Image->addChild(piece, cut.z, cut.tag);
        m_pieces[cut.piece] = piece;
    }

    // Also marks the positions dirty, so the new pieces are placed at the next visit.
    setContentSize(m_originalSize);
    // After a new cut on the same batch it is still a child and must not be added twice. The
    // z-order of -1 keeps the image behind children added at 0 or above.
    if (m_scale9Image->getParent() != this) addChild(m_scale9Image, -1);
    // A look asked for before there was a batch is applied now, once. ToGray and UnGray clear each
    // other's flag, so the later request wins.
    if (m_grayPending) {
        m_grayPending = false;
        applyLook(true);
    } else if (m_ungrayPending) {
        m_ungrayPending = false;
        applyLook(false);
    }
    // Sprites made by a repeated cut do not know the stored opacity and colour, so they are handed
    // over again.
    if (m_spritesGenerated) {
        setOpacity(opacity);
        setColor(color);
    }
    m_spritesGenerated = true;
    return true;
}

bool CCScale9Sprite::hasPieces() const {
    for (const Ref<myCCSprite>& piece : m_pieces) {
        if (!piece) return false;
    }
    return true;
}

// Places the pieces from the bottom left corner. With corners and centre 10 wide and a content
// width of 100, the sizable width is 80, the centre is scaled by 8 and the right column starts at
// 90. A content width of 15 gives -5: the centre is scaled by -0.5 and the right corners start at
// 5, overlapping the left ones.
void CCScale9Sprite::layoutPieces() {
    if (!hasPieces()) return;
    const CCSize size = getContentSize();
    auto widthOf = [&](Piece piece) { return m_pieces[piece]->getContentSize().width; };
    auto heightOf = [&](Piece piece) { return m_pieces[piece]->getContentSize().height; };
    const float sizableWidth = size.width - widthOf(TopLeft) - widthOf(TopRight);
    const float sizableHeight = size.height - heightOf(TopLeft) - heightOf(BottomLeft);
    // A centre without width or height, or too narrow to divide the sizable length by, is not stretched on that
    // axis: the edges then span the sizable length.
    const float centreWidth = widthOf(Centre);
    const float centreHeight = heightOf(Centre);
    // Dividing 80 by 0 gives infinity and 0 by 0 gives NaN; this one test catches both.
    const bool acrossStretches = std::isfinite(sizableWidth / centreWidth);
    const bool downStretches = std::isfinite(sizableHeight / centreHeight);
    const float horizontalScale = acrossStretches ? sizableWidth / centreWidth : 1;
    const float verticalScale = downStretches ? sizableHeight / centreHeight : 1;
    // Taken from the scaled centre and not straight from the sizable width, so that the right
    // column starts where the centre ends even after rounding.
    const float rescaledWidth = acrossStretches ? centreWidth * horizontalScale : sizableWidth;
    const float rescaledHeight = downStretches ? centreHeight * verticalScale : sizableHeight;
    // The cut gives the pieces of the left column one width, so BottomLeft here agrees with
    // TopLeft in the sizable width above.
    const float leftWidth = widthOf(BottomLeft);
    const float bottomHeight = heightOf(BottomLeft);

    // With the anchor at the lower left, a position is the piece's corner and scaling grows it to
    // the right and upwards only.
    for (const Ref<myCCSprite>& piece : m_pieces) piece->setAnchorPoint(CCPoint(0, 0));
    m_pieces[Centre]->setScaleX(horizontalScale);
    m_pieces[Centre]->setScaleY(verticalScale);
    m_pieces[BottomLeft]->setPosition(CCPoint(0, 0));
    m_pieces[BottomRight]->setPosition(CCPoint(leftWidth + rescaledWidth, 0));
    m_pieces[TopLeft]->setPosition(CCPoint(0, bottomHeight + rescaledHeight));
    m_pieces[TopRight]->setPosition(CCPoint(leftWidth + rescaledWidth, bottomHeight + rescaledHeight));
    m_pieces[Left]->setPosition(CCPoint(0, bottomHeight));
    m_pieces[Left]->setScaleY(verticalScale);
    m_pieces[Right]->setPosition(CCPoint(leftWidth + rescaledWidth, bottomHeight));
    m_pieces[Right]->setScaleY(verticalScale);
    m_pieces[Bottom]->setPosition(CCPoint(leftWidth, 0));
    m_pieces[Bottom]->setScaleX(horizontalScale);
    m_pieces[Top]->setPosition(CCPoint(leftWidth, bottomHeight + rescaledHeight));
    m_pieces[Top]->setScaleX(horizontalScale);
    m_pieces[Centre]->setPosition(CCPoint(leftWidth, bottomHeight));
}

// Moves no piece itself; several changes before the next visit cost a single layout.
void CCScale9Sprite::setContentSize(const CCSize& size) {
    myCCNode::setContentSize(size);
    m_positionsAreDirty = true;
    m_preferredSize = size;
}

void CCScale9Sprite::setPreferredSize(const CCSize& size) {
    setContentSize(size);
    m_preferredSize = size;
}

void CCScale9Sprite::setCapInsets(const CCRect& insets) {
    if (!m_scale9Image) {
        // Nothing to cut yet: the insets apply to the first cut that a caller starts.
        m_capInsets = insets;
        return;
    }
    // The cut sets the image's original size, so the size in use is saved and put back.
    const CCSize saved = getContentSize();
    updateWithBatchNode(m_scale9Image, m_spriteRect, m_spriteFrameRotated, insets);
    setContentSize(saved);
}

// Turns the four edge distances into a centre rectangle. With all four zero it passes the zero
// rectangle, which means thirds and not a centre without margins.
void CCScale9Sprite::applyInsetValues() {
    CCRect insets;
    if (m_insetLeft != 0 || m_insetTop != 0 || m_insetRight != 0 || m_insetBottom != 0) {
        const CCSize& size = m_spriteRect.size;
        // For a 60 x 30 image with left 10, top 5, right 20 and bottom 6, the upright insets are
        // (10, 5, 30, 19). Rotated they are (6, 10, 30, 19), since the origin then counts from the
        // bottom and the left.
        insets = m_spriteFrameRotated ? rawRect(m_insetBottom, m_insetLeft, size.width - m_insetRight - m_insetLeft,
                                                size.height - m_insetTop - m_insetBottom)
                                      : rawRect(m_insetLeft, m_insetTop, size.width - m_insetLeft - m_insetRight,
                                                size.height - m_insetTop - m_insetBottom);
    }
    setCapInsets(insets);
}

// Each of the four inset setters cuts all nine pieces again at once.
void CCScale9Sprite::setInsetLeft(float inset) {
    m_insetLeft = inset;
    applyInsetValues();
}

void CCScale9Sprite::setInsetTop(float inset) {
    m_insetTop = inset;
    applyInsetValues();
}

void CCScale9Sprite::setInsetRight(float inset) {
    m_insetRight = inset;
    applyInsetValues();
}

void CCScale9Sprite::setInsetBottom(float inset) {
    m_insetBottom = inset;
    applyInsetValues();
}

// A null frame, or one without a texture, changes nothing. Otherwise the content size becomes that
// of the new frame, as it is not saved around this cut.
void CCScale9Sprite::setSpriteFrame(myCCSpriteFrame* frame) {
    if (!frame || !frame->getTexture()) return;
    updateWithBatchNode(myCCSpriteBatchNode::createWithTexture(frame->getTexture(), kPieceCapacity), frame->getRect(),
                        frame->isRotated(), CCRect());
    // Cleared directly, because the setters would each cut again. Zeros match the thirds just
    // used.
    m_insetLeft = m_insetTop = m_insetRight = m_insetBottom = 0;
}

// The clip goes to the present pieces and is not stored, so a later cut does not hand it to its
// new ones.
void CCScale9Sprite::setClipRect(bool enabled, const CCRect& rect) {
    for (const Ref<myCCSprite>& piece : m_pieces) {
        if (piece) piece->setBatchNodeClip(enabled, rect);
    }
}

void CCScale9Sprite::setResScale(double scale) {
    m_resScale = scale;
    needUpdate();
}

// The value is stored even while there are no pieces to receive it.
void CCScale9Sprite::setOpacity(uint8_t opacity) {
    m_opacity = opacity;
    for (const Ref<myCCSprite>& piece : m_pieces) {
        if (piece) piece->setOpacity(opacity);
    }
}

void CCScale9Sprite::setColor(const ccColor3B& color) {
    m_color = color;
    for (const Ref<myCCSprite>& piece : m_pieces) {
        if (piece) piece->setColor(color);
    }
}

void CCScale9Sprite::setOpacityModifyRGB(bool modify) {
    m_opacityModifyRGB = modify;
    for (const Ref<myCCSprite>& piece : m_pieces) {
        if (piece) piece->setOpacityModifyRGB(modify);
    }
}

// The layout must run before the base visit, which draws the children. Clearing the flag without
// pieces loses nothing, since a later cut sets it again through setContentSize.
void CCScale9Sprite::visit() {
    if (m_positionsAreDirty) {
        layoutPieces();
        m_positionsAreDirty = false;
    }
    myCCNode::visit();
}

// Needs a batch, so ToGray and UnGray check for one first. The shader is set on the batch because
// it draws the pieces in its own program.
void CCScale9Sprite::applyLook(bool gray) {
    m_scale9Image->setShaderProgram(
        CCShaderCache::sharedShaderCache()->programForKey(gray ? "ShaderPositionGray" : "ShaderPositionTextureColor"));
    if (gray) {
        // The qualified call runs the base node's version even if the batch node overrides it.
        m_scale9Image->myCCNode::ToGray();
    } else {
        m_scale9Image->myCCNode::UnGray();
    }
}

void CCScale9Sprite::ToGray() {
    if (m_scale9Image) {
        applyLook(true);
    } else {
        m_grayPending = true;
        m_ungrayPending = false;
    }
}

void CCScale9Sprite::UnGray() {
    if (m_scale9Image) {
        applyLook(false);
    } else {
        m_ungrayPending = true;
        m_grayPending = false;
    }
}

// Without a target nothing is copied: the call logs a failed assertion and returns a new, empty
// sprite.
CCObject* CCScale9Sprite::clone(CCObject* target) {
    if (target) return myCCNode::clone(target);
    logFailedAssertion("false", "clone is not implemeted in CCScale9Sprite");
    return create();
}

}  // namespace quellix
