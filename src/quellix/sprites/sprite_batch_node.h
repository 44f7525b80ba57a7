#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry/color.h"
#include "foundation/geometry/vertex.h"
#include "foundation/math/matrix.h"
#include "foundation/memory/pooled.h"
#include "foundation/object/ref.h"
#include "quellix/renderer/custom_command.h"
#include "quellix/scene/node.h"
#include "quellix/sprites/texture_atlas.h"

namespace quellix {

class myCCSprite;

/// Draws many sprites of one texture with one draw call. Their quads lie in a texture atlas in the order of the
/// descendants list; a sprite may give several quads, may be drawn from elsewhere in the tree (marked, its quad in
/// world space) and may be registered before it has a texture. GL thread only.
class myCCSpriteBatchNode : public myCCNode {
    QX_POOLED_AS(myCCSpriteBatchNode, CCSpriteBatchNode)
public:
    static constexpr uint32_t kDefaultCapacity = 29;

    static myCCSpriteBatchNode* create(const std::string& file, uint32_t capacity = kDefaultCapacity);
    static myCCSpriteBatchNode* createWithTexture(CCTexture2D* texture, uint32_t capacity = kDefaultCapacity);
    static myCCSpriteBatchNode* batchNodeWithFile(const std::string& file, uint32_t capacity = kDefaultCapacity) {
        return create(file, capacity);
    }
    static myCCSpriteBatchNode* batchNodeWithTexture(CCTexture2D* texture, uint32_t capacity = kDefaultCapacity) {
        return createWithTexture(texture, capacity);
    }

    myCCSpriteBatchNode();
    ~myCCSpriteBatchNode() override;

    bool init() { return true; }
    bool initWithTexture(CCTexture2D* texture, uint32_t capacity);
    bool initWithFile(const std::string& file, uint32_t capacity);

    // Children: sprites only
    void addChild(myCCNode* child) override;
    void addChild(myCCNode* child, int z) override;
    void addChild(myCCNode* child, int z, int tag) override;
    void removeChild(myCCNode* child, bool cleanup) override;
    using myCCNode::removeChild;
    void removeChildAtIndex(unsigned index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(myCCNode* child, int z) override;
    void sortAllChildren() override;
    void reorderBatch(bool reorder);

    // Atlas membership
    /// Puts the sprite's quads at the end of the atlas, leaving any other batch node first.
    void appendChild(myCCSprite* sprite);
    /// Puts the sprite at the position of the descendants list.
    void insertChild(myCCSprite* sprite, unsigned position);
    void removeSpriteFromAtlas(myCCSprite* sprite);
    void addMarkChild(myCCSprite* sprite);
    void removeMarkChild(myCCSprite* sprite);
    void cleanUpAllMarkChild();
    void cheanUpAllDescendants();
    /// Unmarks the sprite, makes it this node's and grows the atlas for its quads; false, leaving the sprite
    /// without a batch node, when the atlas cannot hold them.
    bool takeIntoAtlas(myCCSprite* sprite);
    void increaseAtlasCapacity(uint32_t quads);
    bool isMarked(const myCCSprite* sprite) const;

    // Indexes
    unsigned rebuildIndexInOrder(myCCSprite* sprite, unsigned index);
    unsigned highestAtlasIndexInChild(myCCSprite* sprite);
    unsigned lowestAtlasIndexInChild(myCCSprite* sprite);
    unsigned atlasIndexForChild(myCCSprite* sprite, int z);
    /// The list position, or -1.
    int getDescendantsIndexBySprite(const myCCSprite* sprite) const;
    myCCSprite* getDescendantsSpriteByIndex(unsigned position) const;
    unsigned getQuadIndexBySpriteIndex(unsigned position) const;
    void moveSpriteToIndex(myCCSprite* sprite, unsigned position);
    void updateAtlasIndex(myCCSprite* sprite, unsigned* position);
    void swap(int /*a*/, int /*b*/) {}
    const std::vector<myCCSprite*>& getDescendants() const { return m_descendants; }

    // Quads of other layers
    void insertQuadFromSprite(myCCSprite* sprite, unsigned index);
    void updateQuadFromSprite(myCCSprite* sprite, unsigned index);
    void addSpriteWithoutQuad(myCCSprite* sprite, unsigned index, int tag);

    // Looks
    virtual const ccColor3B& getColor() { return m_sColor; }
    virtual void setColor(const ccColor3B& color) { m_sColor = color; }
    virtual uint8_t getOpacity() { return m_nOpacity; }
    virtual void setOpacity(uint8_t opacity) { m_nOpacity = opacity; }
    virtual CCTexture2D* getTexture() { return m_pobTextureAtlas ? m_pobTextureAtlas->getTexture() : nullptr; }
    virtual void setTexture(CCTexture2D* texture);
    virtual void setBlendFunc(const ccBlendFunc& blend) { m_blendFunc = blend; }
    virtual ccBlendFunc getBlendFunc() { return m_blendFunc; }
    void updateBlendFunc();
    void setShaderProgram(CCObject* program) override;
    void setShaderPosColorAlpha();
    CCTextureAtlas* getTextureAtlas() { return m_pobTextureAtlas.get(); }
    /// Draws beneath the batch's quads.
    myCCNode* getEffectNode() { return m_pEffectNode.get(); }
    const std::string& getFilePath() const { return m_strFilePath; }

    CCObject* clone(CCObject* target) override;
    void visit() override;
    void draw() override;

private:
    /// Whether the sprite hangs below this node through sprites alone.
    bool isDescendant(const myCCSprite* sprite) const;
    void drawQuads(const kmMat4& modelView);
    /// Moves the atlas indexes of the listed sprites from `position` on by `delta` quads.
    void shiftAtlasIndexes(size_t position, int64_t delta);
    /// Grows the atlas a quad at a time until it has room for one more quad and `index` is within its capacity;
    /// false when it stops growing.
    bool growToHold(unsigned index);

    ccColor3B m_sColor = ccWHITE;
    uint8_t m_nOpacity = 255;
    Ref<CCTextureAtlas> m_pobTextureAtlas;
    ccBlendFunc m_blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    GLint m_nColorLocation = 0;
    std::vector<myCCSprite*> m_descendants;  // not retained; a sprite leaves before it dies
    std::vector<myCCSprite*> m_markedSprites;
    std::string m_strFilePath;
    CustomCommand m_drawCommand;
    kmMat4 m_modelView;
    Ref<myCCNode> m_pEffectNode;
};

}  // namespace quellix
