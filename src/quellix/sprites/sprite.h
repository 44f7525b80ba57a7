#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "foundation/geometry/affine_transform.h"
#include "foundation/geometry/color.h"
#include "foundation/geometry/vertex.h"
#include "foundation/object/ref.h"
#include "quellix/renderer/quad_command.h"
#include "quellix/scene/node.h"
#include "quellix/sprites/sprite_frame.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {

class CCTextureAtlas;
class myCCSprite;
class myCCSpriteBatchNode;

/// Where sprites load their image files from. The loader answers each request exactly once on the GL thread, by
/// `myCCSprite::_OnResLoaded` with the file's first texture (null when it failed), unless it was cancelled first; it
/// keeps the sprite alive until then.
class SpriteFileLoader {
public:
    /// The request id; 0 when the request was refused (and will not be answered). `resource` is set to the file's
    /// resource, which the sprite holds from now until it is destroyed or loads another file, so that the file stays
    /// loaded for it and for the next sprite of the same file.
    virtual uint32_t requestSpriteFile(const std::string& path, myCCSprite* sprite, Ref<CCObject>& resource) = 0;
    virtual void cancelSpriteFile(const std::string& path, uint32_t requestId) = 0;

protected:
    ~SpriteFileLoader() = default;
};

/// The node that puts one textured quad on the screen: a rectangle of a texture, trimmed, rotated, flipped, tinted
/// and scaled, drawn alone by a quad command or in a batch node's atlas. Its vertices are snapped to whole pixels.
///
/// GL thread only.
class myCCSprite : public myCCNode {
public:
    /// A sprite no larger than this, in pixels either way, is not drawn.
    static constexpr float kSmallestDrawn = 2.0f;
    static constexpr uint32_t kNoAtlasIndex = UINT32_MAX;

    /// A sprite starts on a cache line, so that what drawing it reads (its node's first three lines and its own three,
    /// from its batch node to the end of its command's queued fields) lies on six whole lines, where an object at any
    /// other boundary would reach into eight. A subclass with a pool of its own allocates from that.
    static void* operator new(std::size_t size) { return ::operator new (size, std::align_val_t{kCacheLine}); }
    static void operator delete(void* object) noexcept { ::operator delete (object, std::align_val_t{kCacheLine}); }

    static myCCSprite* create();
    static myCCSprite* node() { return create(); }
    static myCCSprite* create(const std::string& file);
    static myCCSprite* create(const std::string& file, const CCRect& rect);
    static myCCSprite* createWithTexture(CCTexture2D* texture);
    static myCCSprite* createWithTexture(CCTexture2D* texture, const CCRect& rect);
    static myCCSprite* createWithSpriteFrame(myCCSpriteFrame* frame);
    static myCCSprite* createWithSpriteFrameName(const std::string& name);
    static myCCSprite* spriteWithFile(const std::string& file) { return create(file); }
    static myCCSprite* spriteWithTexture(CCTexture2D* texture) { return createWithTexture(texture); }
    static myCCSprite* spriteWithSpriteFrame(myCCSpriteFrame* frame) { return createWithSpriteFrame(frame); }
    static myCCSprite* spriteWithSpriteFrameName(const std::string& name) { return createWithSpriteFrameName(name); }

    /// The csprite manager, which serves `initWithFile`.
    static void setFileLoader(SpriteFileLoader* loader) { s_fileLoader = loader; }

    myCCSprite();
    ~myCCSprite() override;

    // Initialisers
    virtual bool init();
    virtual bool initWithTexture(CCTexture2D* texture);
    virtual bool initWithTexture(CCTexture2D* texture, const CCRect& rect);
    virtual bool initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated, double resScale);
    /// The designated initialiser: every other ends here.
    virtual bool initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated);
    virtual bool initWithSpriteFrame(myCCSpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithFile(const std::string& file);
    /// Starts loading the file; the sprite shows nothing until it arrives. The rectangle is not used.
    virtual bool initWithFile(const std::string& file, const CCRect& rect);
    /// The loader's answer to the current request.
    void _OnResLoaded(CCTexture2D* firstTexture);
    bool isLoading() const { return m_bLoading; }
    const std::string& getFilePath() const { return m_strFilePath; }

    // Image
    virtual void setTexture(CCTexture2D* texture);
    virtual CCTexture2D* getTexture() { return m_pobTexture.get(); }
    virtual void setTextureRect(const CCRect& rect);
    virtual void setTextureRect(const CCRect& rect, bool rotated, const CCSize& untrimmedSize);
    virtual void setVertexRect(const CCRect& rect) { m_obRect = rect; }
    virtual void setTextureCoords(const CCRect& rect);
    void setTextureUV(float left, float top, float right, float bottom);
    void setMaskTextureUV(float left, float top, float right, float bottom);
    const CCRect& getTextureRect() const { return m_obRect; }
    bool isTextureRectRotated() const { return m_bRectRotated; }
    const CCPoint& getOffsetPosition() const { return m_obOffsetPosition; }
    const CCPoint& getUnflippedOffsetPositionFromCenter() const { return m_obUnflippedOffsetPositionFromCenter; }
    void setUnflippedOffsetPositionFromCenter(const CCPoint& point);
    virtual uint32_t getQuadCount() { return 1; }
    virtual ccV3F_C4B_T2F_Quad* getQuadPtr() { return &m_sQuad; }
    virtual ccV3F_C4B_T2F_Quad* getMaskQuadPtr() { return &m_sMaskQuad; }
    const ccV3F_C4B_T2F_Quad& getQuad() const { return m_sQuad; }
    void setFlipX(bool flip);
    void setFlipY(bool flip);
    bool isFlipX() const { return m_bFlipX; }
    bool isFlipY() const { return m_bFlipY; }
    /// The texture's pixels per point of the sprite; its sizes are divided by it. A scale outside 0.0001 to 10000, or
    /// not a number, is refused with a warning, and the scale stays as it was.
    void setResScale(double scale);
    double getResScale() const { return m_dResScale; }
    /// Counts every rewrite of the quad; observers compare it with the value they saw last.
    int getQuadChangeCount() const { return m_nQuadChangeCount; }

    // Frames
    virtual void setDisplayFrame(myCCSpriteFrame* frame);
    virtual bool isFrameDisplayed(myCCSpriteFrame* frame);
    /// A new frame of what the sprite shows, autoreleased.
    virtual myCCSpriteFrame* displayFrame();
    virtual void setDisplayFrameWithAnimationName(const char* name, int index);
    void setDisplayFrameToNull();

    // Looks
    virtual uint8_t getOpacity() { return m_nOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual const ccColor3B& getColor();
    virtual void setColor(const ccColor3B& color);
    virtual void setOpacityModifyRGB(bool modify) { m_bOpacityModifyRGB = modify; }
    virtual bool isOpacityModifyRGB() { return m_bOpacityModifyRGB; }
    void updateColor();
    virtual ccBlendFunc getBlendFunc() { return m_sBlendFunc; }
    virtual void setBlendFunc(const ccBlendFunc& blend) { m_sBlendFunc = blend; }
    virtual void updateBlendFunc();
    void ToGray() override;
    void UnGray() override;
    void ToRed() override;
    void UnRed() override;
    void SetRecuOpacity(uint8_t opacity) override;

    // Batching
    virtual myCCSpriteBatchNode* getBatchNode() { return m_pobBatchNode; }
    virtual void setBatchNode(myCCSpriteBatchNode* batch);
    virtual myCCSpriteBatchNode* getMarkBatchNode() { return m_pobMarkBatchNode; }
    virtual void setMarkBatchNode(myCCSpriteBatchNode* batch) { m_pobMarkBatchNode = batch; }
    /// Joins the batch node's atlas, or waits marked for a texture; the sprite stays where it is in the tree.
    virtual void addToBatchNode(myCCSpriteBatchNode* batch);
    virtual void removeFromBatchNode();
    CCTextureAtlas* getTextureAtlas() { return m_pobTextureAtlas; }
    void setTextureAtlas(CCTextureAtlas* atlas) { m_pobTextureAtlas = atlas; }
    uint32_t getAtlasIndex() const { return m_uAtlasIndex; }
    virtual void setAtlasIndex(uint32_t index) { m_uAtlasIndex = index; }
    virtual bool isDirty() { return m_bDirty; }
    virtual void setDirty(bool dirty) { m_bDirty = dirty; }
    virtual void setDirtyRecursively(bool dirty);
    void setDirtyRecursive(bool dirty) override;
    virtual void setReorderChildDirtyRecursively();
    void updateTransform() override;
    /// For a sprite drawn by a batch node that is not its ancestor: the quad in world space.
    virtual void updateAbsoluteTransform();
    /// Clips the batched quad to the rectangle, in the batch node's space (world space when marked).
    void setBatchNodeClip(bool enabled, const CCRect& rect);
    bool isHidden() const { return m_bHidden; }
    /// Where a batched sprite's quad is placed in its batch node: what its batched children build on.
    const CCAffineTransform& getTransformToBatch() const { return m_transformToBatch; }

    // Node
    CCObject* clone(CCObject* target) override;
    void setPosition(const CCPoint& position) override;
    using myCCNode::setPosition;
    void setRotation(float degrees) override;
    void setRotationX(float degrees) override;
    void setRotationY(float degrees) override;
    void setScaleX(float scale) override;
    void setScaleY(float scale) override;
    void setScale(float scale) override;
    void setSkewX(float degrees) override;
    void setSkewY(float degrees) override;
    void setVertexZ(float z) override;
    void setAnchorPoint(const CCPoint& point) override;
    void setVisible(bool visible) override;
    void ignoreAnchorPointForPosition(bool ignore) override;
    void addChild(myCCNode* child) override;
    void addChild(myCCNode* child, int z) override;
    void addChild(myCCNode* child, int z, int tag) override;
    void removeChild(myCCNode* child, bool cleanup) override;
    using myCCNode::removeChild;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(myCCNode* child, int z) override;
    void sortAllChildren() override;
    void draw() override;
    void prefetchDraw() const override;
    /// A sprite's visit is the node's: a still sprite out of sight is not visited.
    const std::type_info& plainVisitClass() const override { return typeid(myCCSprite); }
    CCRect getMyRect() override;
    bool getBoneFrame(CCSize* frameSize, CCPoint* offsetFromCenter) override;
    bool getTexelPick(TexelPick* pick) override;
    bool hitTestTexel(int px, int py) override;

protected:
    /// Marks a batched sprite and its children once, after one of its transform setters.
    void markTransformDirty();
    /// The quad's four corners from the transform, or collapsed to the origin.
    void setQuadCorners(const CCAffineTransform& transform, bool clip);
    void collapseQuad();
    void updateChildTransforms();
    void countQuadChange() { ++m_nQuadChangeCount; }
    void cancelFileLoad();
    /// Re-runs the texture rectangle after a flip, offset or clip, keeping the content size.
    void refreshTextureRect();
    /// The texture coordinates as they were before any batch clip pulled them in.
    void restoreUnclippedCoords();
    void keepUnclippedCoords();

    // What drawing reads, together: a drawn sprite's own lines follow one another.
    myCCSpriteBatchNode* m_pobBatchNode = nullptr;  // not retained; it clears itself here
    ccBlendFunc m_sBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    Ref<CCTexture2D> m_pobTexture;
    ccV3F_C4B_T2F_Quad m_sQuad;
    myQuadCommand m_quadCommand;

    uint8_t m_nOpacity = 255;
    ccColor3B m_sColor = ccWHITE;
    bool m_bLoading = false;
    uint32_t m_uLoadRequestId = 0;
    Ref<CCTexture2D> m_pFileTexture;  // the first texture of the file, once loaded
    Ref<CCObject> m_pFileResource;    // the file's resource, from the request on
    std::string m_strFilePath;
    CCTextureAtlas* m_pobTextureAtlas = nullptr;  // the batch node's
    uint32_t m_uAtlasIndex = kNoAtlasIndex;
    myCCSpriteBatchNode* m_pobMarkBatchNode = nullptr;  // not retained; it clears itself here
    CCRect m_obBatchClipRect;
    bool m_bClipEnabled = false;
    bool m_bDirty = false;
    bool m_bRecursiveDirty = false;
    bool m_bHidden = false;
    CCAffineTransform m_transformToBatch;
    CCRect m_obRect;
    bool m_bRectRotated = false;
    CCPoint m_obOffsetPosition;
    CCPoint m_obUnflippedOffsetPositionFromCenter;
    ccV3F_C4B_T2F_Quad m_sMaskQuad;
    ccTex2F m_unclippedCoords[4];  // top left, bottom left, top right, bottom right
    ccColor3B m_sColorUnmodified = ccWHITE;
    bool m_bOpacityModifyRGB = true;
    bool m_bFirstFrameShown = false;
    bool m_bFlipX = false;
    bool m_bFlipY = false;
    double m_dResScale = 1.0;
    int m_nQuadChangeCount = 0;

    static inline SpriteFileLoader* s_fileLoader = nullptr;
};

}  // namespace quellix
