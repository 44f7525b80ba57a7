#pragma once

#include <array>
#include <string>

#include "extensions/controls/rgba_protocol.h"
#include "foundation/object/ref.h"
#include "quellix/scene/node.h"

namespace quellix {

class CCTexture2D;
class myCCSprite;
class myCCSpriteBatchNode;
class myCCSpriteFrame;

/// One image region stretched to any size without distorting its borders: cut into nine pieces, the corners keep
/// their size, the edges stretch along one axis and the centre along both. Sizes taken from the texture are divided
/// by the resource scale. GL thread only.
class CCScale9Sprite : public myCCNode, public CCRGBAProtocol {
    QX_POOLED(CCScale9Sprite)
public:
    static CCScale9Sprite* create() { return createObject<CCScale9Sprite>(); }
    static CCScale9Sprite* node() { return create(); }
    /// Null when the file gives no texture.
    static CCScale9Sprite* create(const char* file, const CCRect& rect, const CCRect& capInsets);
    static CCScale9Sprite* create(const char* file, const CCRect& rect) { return create(file, rect, CCRect()); }
    static CCScale9Sprite* create(const CCRect& capInsets, const char* file) {
        return create(file, CCRect(), capInsets);
    }
    static CCScale9Sprite* create(const char* file) { return create(file, CCRect(), CCRect()); }
    static CCScale9Sprite* spriteWithFile(const char* file) { return create(file); }
    static CCScale9Sprite* createWithSpriteFrame(myCCSpriteFrame* frame, const CCRect& capInsets);
    static CCScale9Sprite* createWithSpriteFrame(myCCSpriteFrame* frame);
    static CCScale9Sprite* spriteWithSpriteFrame(myCCSpriteFrame* frame) { return createWithSpriteFrame(frame); }
    /// Null for a name that the frame cache does not know.
    static CCScale9Sprite* createWithSpriteFrameName(const char* name, const CCRect& capInsets);
    static CCScale9Sprite* createWithSpriteFrameName(const char* name);
    static CCScale9Sprite* spriteWithSpriteFrameName(const char* name) { return createWithSpriteFrameName(name); }

    /// The cap insets that a loaded csprite frame's rectangle group gives; zero (default thirds) for a group of no
    /// kind, of an unknown kind or shorter than its kind needs.
    static CCRect capInsetsOfFrame(myCCSpriteFrame* frame);

    CCScale9Sprite();
    ~CCScale9Sprite() override;

    /// An empty sprite without an image.
    virtual bool init() { return initWithBatchNode(nullptr, CCRect(), CCRect()); }
    virtual bool initWithBatchNode(myCCSpriteBatchNode* batch, const CCRect& rect, bool rotated,
                                   const CCRect& capInsets);
    virtual bool initWithBatchNode(myCCSpriteBatchNode* batch, const CCRect& rect, const CCRect& capInsets) {
        return initWithBatchNode(batch, rect, false, capInsets);
    }
    virtual bool initWithFile(const char* file, const CCRect& rect, const CCRect& capInsets);
    virtual bool initWithFile(const char* file, const CCRect& rect) { return initWithFile(file, rect, CCRect()); }
    virtual bool initWithFile(const CCRect& capInsets, const char* file) {
        return initWithFile(file, CCRect(), capInsets);
    }
    virtual bool initWithFile(const char* file) { return initWithFile(file, CCRect(), CCRect()); }
    virtual bool initWithSpriteFrame(myCCSpriteFrame* frame, const CCRect& capInsets);
    virtual bool initWithSpriteFrame(myCCSpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const char* name, const CCRect& capInsets);
    virtual bool initWithSpriteFrameName(const char* name);

    /// A new sprite of the same region, rotation and resource scale with other insets; this one is untouched.
    CCScale9Sprite* resizableSpriteWithCapInsets(const CCRect& capInsets);
    /// Cuts the region into its nine pieces.
    virtual bool updateWithBatchNode(myCCSpriteBatchNode* batch, const CCRect& rect, bool rotated,
                                     const CCRect& capInsets);
    /// Cuts the frame with zero insets; nothing for null.
    virtual void setSpriteFrame(myCCSpriteFrame* frame);

    virtual CCSize getOriginalSize() { return m_originalSize; }
    virtual CCSize getPreferredSize() { return m_preferredSize; }
    virtual void setPreferredSize(const CCSize& size);
    virtual CCRect getCapInsets() { return m_capInsets; }
    virtual void setCapInsets(const CCRect& insets);
    virtual float getInsetLeft() { return m_insetLeft; }
    virtual void setInsetLeft(float inset);
    virtual float getInsetTop() { return m_insetTop; }
    virtual void setInsetTop(float inset);
    virtual float getInsetRight() { return m_insetRight; }
    virtual void setInsetRight(float inset);
    virtual float getInsetBottom() { return m_insetBottom; }
    virtual void setInsetBottom(float inset);
    virtual CCSize getRealContentSize() { return m_realContentSize; }
    /// Passed to every piece's clip inside the batch node.
    virtual void setClipRect(bool enabled, const CCRect& rect);
    /// Applies from the next cut.
    void setResScale(double scale);
    double getResScale() const { return m_resScale; }

    uint8_t getOpacity() override { return m_opacity; }
    void setOpacity(uint8_t opacity) override;
    const ccColor3B& getColor() override { return m_color; }
    void setColor(const ccColor3B& color) override;
    bool isOpacityModifyRGB() override { return m_opacityModifyRGB; }
    void setOpacityModifyRGB(bool modify) override;

    void setContentSize(const CCSize& size) override;
    void visit() override;
    void ToGray() override;
    void UnGray() override;
    /// With a target, copies the node's state into it; without, logs and gives a new empty sprite.
    CCObject* clone(CCObject* target) override;

protected:
    enum Piece { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight, kPieces };

    bool hasPieces() const;
    void layoutPieces();
    /// The insets from the four values, for the region as it lies in its texture.
    void applyInsetValues();
    void applyLook(bool gray);

    CCSize m_originalSize;
    CCSize m_preferredSize;
    CCRect m_capInsets;
    float m_insetLeft = 0, m_insetTop = 0, m_insetRight = 0, m_insetBottom = 0;
    // Starts opaque: later cuts apply it to their pieces.
    uint8_t m_opacity = 255;
    ccColor3B m_color{255, 255, 255};
    CCSize m_realContentSize;
    bool m_spritesGenerated = false;
    CCRect m_spriteRect;
    bool m_spriteFrameRotated = false;
    CCRect m_capInsetsInternal;
    bool m_positionsAreDirty = false;
    bool m_grayPending = false;
    bool m_ungrayPending = false;
    Ref<myCCSpriteBatchNode> m_scale9Image;
    std::array<Ref<myCCSprite>, kPieces> m_pieces;
    bool m_opacityModifyRGB = false;
    double m_resScale = 1.0;
};

}  // namespace quellix
