/*
 * Draws many sprites of one texture through a single queued command, by keeping their quads side
 * by side in one atlas. A sprite added as a child is first marked, and joins the atlas and the
 * descendants list once it has a texture. The list runs in atlas order, and a sprite's atlas index
 * is that of its first quad, so whatever changes the list has to move quads and indexes along with
 * it. Visiting the node sorts the list if needed and queues the command; when the command runs, it
 * updates the listed sprites' quads and draws the atlas.
 */
#include "quellix/sprites/sprite_batch_node.h"

#include <algorithm>

#include "foundation/log/log.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/object/create.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_program.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/scene/grid.h"
#include "quellix/scene/scene.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_cache.h"

namespace quellix {
namespace {

constexpr const char* kSameTexture = "CCSprite is not using the same texture id";
constexpr const char* kSpritesOnly = "CCSpriteBatchNode only supports CCSprites as children";

// Compares GL names, not pointers, so two texture objects over the same GL texture match. A null
// on either side never matches, not even another null.
bool sameName(CCTexture2D* a, CCTexture2D* b) { return a && b && a->getName() == b->getName(); }

/// The programs whose colour comes from the node's colour and opacity.
bool takesColourUniform(CCObject* program) {
    // Null is ruled out first, because a cache lookup that gave null would otherwise compare equal
    // to it.
    if (!program) return false;
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    return program == cache->programForKey("ShaderPositionTexture_uColor", false) ||
           program == cache->programForKey("ShaderChannelRenderAlpha", false);
}

}  // namespace

// The result of the load is not passed on: when the file gives no texture the caller still gets a
// node, one without an atlas, and the first textured sprite to join then supplies the texture.
myCCSpriteBatchNode* myCCSpriteBatchNode::create(const std::string& file, uint32_t capacity) {
    auto node = makeRef<myCCSpriteBatchNode>();
    node->initWithFile(file, capacity);
    return autoreleased(std::move(node));
}

// A null texture is allowed and leaves the node without an atlas until appendChild or insertChild
// starts one from a sprite's texture.
myCCSpriteBatchNode* myCCSpriteBatchNode::createWithTexture(CCTexture2D* texture, uint32_t capacity) {
    auto node = makeRef<myCCSpriteBatchNode>();
    if (texture) node->initWithTexture(texture, capacity);
    return autoreleased(std::move(node));
}

myCCSpriteBatchNode::myCCSpriteBatchNode() : m_pEffectNode(makeRef<myCCNode>()) {
    m_pTypeName = "CCSpriteBatchNode";
    // The command runs after draw has returned, so it reads the matrix that draw stored in the
    // node. It captures the node's address and is valid only as long as the node lives.
    m_drawCommand.func = [this] { drawQuads(m_modelView); };
}

// Sprites point back here without retaining the node, so both lists must let go of them before it
// goes; otherwise they would keep a dangling batch or mark pointer.
myCCSpriteBatchNode::~myCCSpriteBatchNode() {
    cleanUpAllMarkChild();
    cheanUpAllDescendants();
}

bool myCCSpriteBatchNode::initWithTexture(CCTexture2D* texture, uint32_t capacity) {
    // This has to come before updateBlendFunc, which only ever switches to the straight-alpha pair
    // and never back to this premultiplied one.
    m_blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    if (capacity == 0) capacity = kDefaultCapacity;
    // An atlas that exists already is kept and initialised again, so this may run a second time on
    // the same node, as it does when a sprite joins an atlas without a texture.
    if (!m_pobTextureAtlas) m_pobTextureAtlas = makeRef<CCTextureAtlas>();
    m_pobTextureAtlas->initWithTexture(texture, capacity);
    updateBlendFunc();
    m_children.reserve(capacity);
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureColor"));
    return true;
}

bool myCCSpriteBatchNode::initWithFile(const std::string& file, uint32_t capacity) {
    // The path is stored even if loading fails, since clone falls back on it when there is no
    // texture.
    m_strFilePath = file;
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(file);
    return texture && initWithTexture(texture, capacity);
}

// Children

void myCCSpriteBatchNode::addChild(myCCNode* child) { myCCNode::addChild(child); }
void myCCSpriteBatchNode::addChild(myCCNode* child, int z) { myCCNode::addChild(child, z); }

void myCCSpriteBatchNode::addChild(myCCNode* child, int z, int tag) {
    if (!checkThat(child, "child != NULL", "child should not be null")) return;
    auto* sprite = dynamic_cast<myCCSprite*>(child);
    if (!checkThat(sprite, "dynamic_cast<CCSprite*>(child) != NULL", kSpritesOnly)) return;
    // Marking comes first so that a sprite without a texture is remembered. If it has one,
    // appendChild takes the mark away again within this same call.
    addMarkChild(sprite);
    myCCNode::addChild(child, z, tag);
    if (sprite->getTexture()) appendChild(sprite);
}

// Works for nested sprites and for sprites of other layers too: they leave the atlas or the marks,
// but only a direct child is also taken out of the tree. The atlas part comes first, while the
// tree still holds the child.
void myCCSpriteBatchNode::removeChild(myCCNode* child, bool cleanup) {
    auto* sprite = dynamic_cast<myCCSprite*>(child);
    if (!sprite) return;
    // A child still waiting for its texture is only marked; it leaves all the same.
    if (getDescendantsIndexBySprite(sprite) >= 0) {
        removeSpriteFromAtlas(sprite);
    } else if (isMarked(sprite)) {
        removeMarkChild(sprite);
    } else {
        logFailedAssertion(
            "std::find(m_descendants_list.begin(), m_descendants_list.end(), pSprite)!=m_descendants_list.end()",
            "sprite batch node should contain the child");
    }
    if (sprite->getParent() == this) myCCNode::removeChild(child, cleanup);
}

void myCCSpriteBatchNode::removeChildAtIndex(unsigned index, bool cleanup) {
    // The temporary Ref keeps the child alive for the whole call, even when the children array
    // held the last reference to it.
    if (index < m_children.size()) removeChild(Ref<myCCNode>(m_children[index]).get(), cleanup);
}

void myCCSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // This empties the whole atlas, including quads of sprites that are not children here. Below,
    // only direct children lose their marks; a marked sprite of another layer goes on waiting.
    cheanUpAllDescendants();
    for (const Ref<myCCNode>& child : m_children) {
        if (auto* sprite = dynamic_cast<myCCSprite*>(child.get()); sprite && isMarked(sprite)) removeMarkChild(sprite);
    }
    myCCNode::removeAllChildrenWithCleanup(cleanup);
}

void myCCSpriteBatchNode::reorderChild(myCCNode* child, int z) {
    if (!checkThat(child, "child != NULL", "the child should not be null")) return;
    if (!checkThat(!m_children.empty(), "m_pChildren != NULL", "there is none child")) return;
    const bool contained = std::any_of(m_children.begin(), m_children.end(),
                                       [child](const Ref<myCCNode>& existing) { return existing == child; });
    if (!checkThat(contained, "m_pChildren->containsObject(child)", "Child doesn't belong to Sprite")) return;
    if (z == child->getZOrder()) return;
    myCCNode::reorderChild(child, z);
}

// True requests a sort at the next visit and tells the running scene that its priorities changed.
// False just drops a pending sort.
void myCCSpriteBatchNode::reorderBatch(bool reorder) {
    m_bReorderChildDirty = reorder;
    if (!reorder) return;
    myCCDirector* director = myCCDirector::sharedDirector();
    if (myCCScene* scene = director ? director->getRunningScene() : nullptr) scene->setPriorityDirty(true);
}

void myCCSpriteBatchNode::sortAllChildren() {
    if (!m_bReorderChildDirty) return;
    // The children must be in z order, at this level and the next, before the walk below, which
    // takes their array order as the drawing order.
    myCCNode::sortAllChildren();
    for (const Ref<myCCNode>& child : m_children) child->sortAllChildren();
    // Counts list positions, not quads. Listed sprites that the walk does not reach end up behind
    // the others: with X from another layer, the list X, A, B becomes A, X, B and then A, B, X.
    unsigned position = 0;
    for (const Ref<myCCNode>& child : std::vector<Ref<myCCNode>>(m_children)) {
        if (auto* sprite = dynamic_cast<myCCSprite*>(child.get())) updateAtlasIndex(sprite, &position);
    }
    m_bReorderChildDirty = false;
}

// Lays out a sprite's subtree from the given position: children with negative z, the sprite
// itself, then the rest. With children at z -1, 0 and 2 and a position of 4, they take 4, 6 and 7
// and the sprite takes 5. The children must already be sorted by z.
void myCCSpriteBatchNode::updateAtlasIndex(myCCSprite* sprite, unsigned* position) {
    // Only sprites in the list take a place; marked ones have no quads yet.
    auto place = [this, position](myCCSprite* s) {
        if (getDescendantsIndexBySprite(s) < 0) return;
        s->setOrderOfArrival(0);
        moveSpriteToIndex(s, *position);
        ++*position;
    };
    std::vector<myCCSprite*> children;
    for (const Ref<myCCNode>& child : sprite->children()) {
        if (auto* s = dynamic_cast<myCCSprite*>(child.get())) children.push_back(s);
    }
    if (children.empty()) {
        place(sprite);
        return;
    }
    bool placed = false;
    if (children.front()->getZOrder() >= 0) {
        place(sprite);
        placed = true;
    }
    for (myCCSprite* child : children) {
        if (!placed && child->getZOrder() >= 0) {
            place(sprite);
            placed = true;
        }
        updateAtlasIndex(child, position);
    }
    // Reached with nothing placed when all the children have negative z, so the sprite is drawn
    // over them.
    if (!placed) place(sprite);
}

// Atlas membership

bool myCCSpriteBatchNode::isDescendant(const myCCSprite* sprite) const {
    for (myCCNode* parent = const_cast<myCCSprite*>(sprite)->getParent(); parent; parent = parent->getParent()) {
        if (parent == this) return true;
        // The chain up to this node must consist of sprites alone; a plain node in between means
        // the sprite does not count as a descendant.
        if (!dynamic_cast<myCCSprite*>(parent)) return false;
    }
    return false;
}

// Adds delta to the atlas index of each sprite from the position on. The sum is made in 64 signed
// bits, so that a negative delta, used on removal, works on the unsigned index.
void myCCSpriteBatchNode::shiftAtlasIndexes(size_t position, int64_t delta) {
    for (size_t i = position; i < m_descendants.size(); ++i) {
        m_descendants[i]->setAtlasIndex(static_cast<uint32_t>(m_descendants[i]->getAtlasIndex() + delta));
    }
}

// Puts the sprite's quads at the end of the atlas and leaves its proper place to the next sort.
// Refused are a sprite without a texture and one whose texture has another GL name than the
// atlas's.
void myCCSpriteBatchNode::appendChild(myCCSprite* sprite) {
    if (!sprite) return;
    if (!checkThat(sprite->getTexture(), "sprite->getTexture() != NULL", kSameTexture)) return;
    if (!m_pobTextureAtlas || !m_pobTextureAtlas->getTexture()) initWithTexture(sprite->getTexture(), kDefaultCapacity);
    if (!checkThat(sameName(sprite->getTexture(), m_pobTextureAtlas->getTexture()),
                   "sprite->getTexture()->getName() == m_pobTextureAtlas->getTexture()->getName()", kSameTexture))
        return;
    // A sprite listed twice would have its quads in the atlas twice, so one that is in already is
    // left as it is.
    if (getDescendantsIndexBySprite(sprite) >= 0) return;
    if (myCCSpriteBatchNode* other = sprite->getBatchNode(); other && other != this)
        other->removeSpriteFromAtlas(sprite);
    if (myCCSpriteBatchNode* other = sprite->getMarkBatchNode(); other && other != this) other->removeMarkChild(sprite);

    m_bReorderChildDirty = true;
    if (!takeIntoAtlas(sprite)) return;
    const uint32_t quads = sprite->getQuadCount();
    m_descendants.push_back(sprite);
    // The total before the insertion is the index of the sprite's first quad, so it must be read
    // before insertQuads raises it.
    sprite->setAtlasIndex(m_pobTextureAtlas->getTotalQuads());
    m_pobTextureAtlas->insertQuads(sprite->getQuadPtr(), m_pobTextureAtlas->getTotalQuads(), quads);

    // A sprite that merely joined from another layer comes alone; only for one in this node's own
    // tree do the sprite children follow.
    if (!isDescendant(sprite)) return;
    for (const Ref<myCCNode>& child : std::vector<Ref<myCCNode>>(sprite->children())) {
        auto* childSprite = dynamic_cast<myCCSprite*>(child.get());
        if (checkThat(childSprite, "dynamic_cast<CCSprite*>(pObj) != NULL", kSpritesOnly)) appendChild(childSprite);
    }
}

void myCCSpriteBatchNode::insertChild(myCCSprite* sprite, unsigned position) {
    if (!sprite) return;
    if (!checkThat(sprite->getTexture(), "pSprite->getTexture() != NULL", kSameTexture)) return;
    if (!m_pobTextureAtlas || !m_pobTextureAtlas->getTexture()) initWithTexture(sprite->getTexture(), kDefaultCapacity);
    checkThat(sameName(sprite->getTexture(), m_pobTextureAtlas->getTexture()),
              "pSprite->getTexture()->getName() == m_pobTextureAtlas->getTexture()->getName()", kSameTexture);
    // This includes the node itself: a sprite already listed here is taken out first, so it is not
    // listed twice.
    if (myCCSpriteBatchNode* other = sprite->getBatchNode()) other->removeSpriteFromAtlas(sprite);
    if (myCCSpriteBatchNode* other = sprite->getMarkBatchNode(); other && other != this) other->removeMarkChild(sprite);

    if (!takeIntoAtlas(sprite)) return;
    const uint32_t quads = sprite->getQuadCount();
    // Clamped only now, because taking the sprite out above may have shortened the list.
    position = std::min<unsigned>(position, static_cast<unsigned>(m_descendants.size()));
    const unsigned quadIndex = getQuadIndexBySpriteIndex(position);
    sprite->setAtlasIndex(quadIndex);
    m_descendants.insert(m_descendants.begin() + position, sprite);
    m_pobTextureAtlas->insertQuads(sprite->getQuadPtr(), quadIndex, quads);
    // The sprite has its index already, so the shift starts behind it. With sprites of 1, 2 and 1
    // quads at 0, 1 and 3, a sprite of 2 quads inserted at position 1 gets index 1, and the ones
    // behind it move to 3 and 5.
    shiftAtlasIndexes(position + 1, quads);

    if (sprite->getParent() != this) return;
    for (const Ref<myCCNode>& child : std::vector<Ref<myCCNode>>(sprite->children())) {
        if (auto* childSprite = dynamic_cast<myCCSprite*>(child.get())) {
            insertChild(childSprite, atlasIndexForChild(childSprite, childSprite->getZOrder()));
        }
    }
}

// Takes out the quads, the list entry, the batch pointer and the mark, then does the same for
// sprite children batched here. It relies on getQuadCount giving the number that was inserted;
// another number would shift every later index wrongly.
void myCCSpriteBatchNode::removeSpriteFromAtlas(myCCSprite* sprite) {
    if (!sprite) return;
    if (const int position = getDescendantsIndexBySprite(sprite); position >= 0) {
        const uint32_t quads = sprite->getQuadCount();
        m_pobTextureAtlas->removeQuadsAtIndex(sprite->getAtlasIndex(), quads);
        m_descendants.erase(m_descendants.begin() + position);
        // After the erase, the position names the first sprite behind the gap. Taking the middle
        // one out of sprites with 1, 2 and 1 quads moves the last from index 3 to 1.
        shiftAtlasIndexes(static_cast<size_t>(position), -static_cast<int64_t>(quads));
    }
    if (sprite->getBatchNode() == this) sprite->setBatchNode(nullptr);
    removeMarkChild(sprite);
    // Its sprite children were joined with it and leave with it.
    for (const Ref<myCCNode>& child : std::vector<Ref<myCCNode>>(sprite->children())) {
        auto* childSprite = dynamic_cast<myCCSprite*>(child.get());
        if (childSprite && childSprite->getBatchNode() == this) removeSpriteFromAtlas(childSprite);
    }
}

bool myCCSpriteBatchNode::isMarked(const myCCSprite* sprite) const {
    return std::find(m_markedSprites.begin(), m_markedSprites.end(), sprite) != m_markedSprites.end();
}

void myCCSpriteBatchNode::addMarkChild(myCCSprite* sprite) {
    if (!sprite) return;
    if (myCCSpriteBatchNode* other = sprite->getMarkBatchNode(); other && other != this) other->removeMarkChild(sprite);
    sprite->setMarkBatchNode(this);
    if (!isMarked(sprite)) m_markedSprites.push_back(sprite);
}

void myCCSpriteBatchNode::removeMarkChild(myCCSprite* sprite) {
    if (!sprite) return;
    // A mark that belongs to another batch node is left alone. For a sprite not marked here the
    // whole call does nothing.
    if (sprite->getMarkBatchNode() == this) sprite->setMarkBatchNode(nullptr);
    std::erase(m_markedSprites, sprite);
}

void myCCSpriteBatchNode::cleanUpAllMarkChild() {
    for (myCCSprite* sprite : std::exchange(m_markedSprites, {})) {
        if (sprite->getMarkBatchNode() == this) sprite->setMarkBatchNode(nullptr);
    }
}

void myCCSpriteBatchNode::cheanUpAllDescendants() {
    // The member list is emptied before the sprites are told, so anything that setBatchNode sets
    // off finds no entries left to work on.
    for (myCCSprite* sprite : std::exchange(m_descendants, {})) {
        if (sprite->getBatchNode() == this) sprite->setBatchNode(nullptr);
    }
    if (m_pobTextureAtlas) m_pobTextureAtlas->removeAllQuads();
}

// Ties the sprite to this node and makes room for its quads, but neither lists it nor inserts
// them; that is the caller's part. On false the batch pointer is null again and the caller must
// stop.
bool myCCSpriteBatchNode::takeIntoAtlas(myCCSprite* sprite) {
    removeMarkChild(sprite);
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    const uint32_t quads = sprite->getQuadCount();
    if (m_pobTextureAtlas->getCapacity() < m_pobTextureAtlas->getTotalQuads() + quads) increaseAtlasCapacity(quads);
    // Checked again because growing can fail, and then the capacity is unchanged.
    if (m_pobTextureAtlas->getCapacity() >= m_pobTextureAtlas->getTotalQuads() + quads) return true;
    sprite->setBatchNode(nullptr);
    return false;
}

void myCCSpriteBatchNode::increaseAtlasCapacity(uint32_t quads) {
    if (!m_pobTextureAtlas) return;
    // Grows by a third beyond what is needed, so that adding sprites one by one does not resize
    // each time: 1 quad on a capacity of 29 gives 40. Rounding down still leaves room for the
    // quads, as 1 on 3 gives 5.
    const uint32_t capacity = (quads + m_pobTextureAtlas->getCapacity()) * 4 / 3;
    if (!m_pobTextureAtlas->resizeCapacity(capacity)) {
        CCLog(kLogWarning, "vandrel: WARNING: Not enough memory to resize the atlas");
        logFailedAssertion("false", "Not enough memory to resize the atlas");
    }
}

// Indexes

int myCCSpriteBatchNode::getDescendantsIndexBySprite(const myCCSprite* sprite) const {
    auto found = std::find(m_descendants.begin(), m_descendants.end(), sprite);
    return found == m_descendants.end() ? -1 : static_cast<int>(found - m_descendants.begin());
}

myCCSprite* myCCSpriteBatchNode::getDescendantsSpriteByIndex(unsigned position) const {
    return position < m_descendants.size() ? m_descendants[position] : nullptr;
}

// The atlas index at which a sprite inserted at this list position would start, found from the end
// of the sprite before it. Positions past the end count as the end: after sprites of 1 and 3 quads
// at 0 and 1, position 2 gives 4.
unsigned myCCSpriteBatchNode::getQuadIndexBySpriteIndex(unsigned position) const {
    position = std::min<unsigned>(position, static_cast<unsigned>(m_descendants.size()));
    if (position == 0) return 0;
    myCCSprite* before = m_descendants[position - 1];
    return before->getAtlasIndex() + before->getQuadCount();
}

// Moves a sprite to another list position, and its quads with it. Only sprites between the two
// positions get new indexes, since the range holds the same quads before and after. Does nothing
// for an unlisted sprite or a position past the end.
void myCCSpriteBatchNode::moveSpriteToIndex(myCCSprite* sprite, unsigned to) {
    const int listed = getDescendantsIndexBySprite(sprite);
    if (listed < 0 || to >= m_descendants.size()) return;
    const auto from = static_cast<unsigned>(listed);
    if (to == from) return;
    const uint32_t quads = sprite->getQuadCount();
    const unsigned low = std::min(from, to), high = std::max(from, to);
    // The range's first quad stays where it is; the sprites in it are laid out again behind it.
    const uint32_t rangeStart = m_descendants[low]->getAtlasIndex();
    uint32_t newIndex = rangeStart;
    // Moving back, the sprite must end where the target sprite ended. With B of 2 quads at 1 and C
    // of 1 quad at 3, moving B to C's position gives 3 + 1 - 2 = 2; C then starts at 1.
    if (to > from) newIndex = m_descendants[to]->getAtlasIndex() + m_descendants[to]->getQuadCount() - quads;
    m_pobTextureAtlas->moveQuadsFromIndex(sprite->getAtlasIndex(), quads, newIndex);
    if (to < from) {
        std::rotate(m_descendants.begin() + to, m_descendants.begin() + from, m_descendants.begin() + from + 1);
    } else {
        std::rotate(m_descendants.begin() + from, m_descendants.begin() + from + 1, m_descendants.begin() + to + 1);
    }
    uint32_t index = rangeStart;
    for (unsigned i = low; i <= high; ++i) {
        m_descendants[i]->setAtlasIndex(index);
        index += m_descendants[i]->getQuadCount();
    }
}

unsigned myCCSpriteBatchNode::highestAtlasIndexInChild(myCCSprite* sprite) {
    for (;;) {
        myCCSprite* last = nullptr;
        for (auto child = sprite->children().rbegin(); child != sprite->children().rend() && !last; ++child)
            last = dynamic_cast<myCCSprite*>(child->get());
        if (!last) return sprite->getAtlasIndex();
        sprite = last;
    }
}

unsigned myCCSpriteBatchNode::lowestAtlasIndexInChild(myCCSprite* sprite) {
    for (;;) {
        myCCSprite* first = nullptr;
        for (auto child = sprite->children().begin(); child != sprite->children().end() && !first; ++child)
            first = dynamic_cast<myCCSprite*>(child->get());
        if (!first) return sprite->getAtlasIndex();
        sprite = first;
    }
}

unsigned myCCSpriteBatchNode::atlasIndexForChild(myCCSprite* sprite, int z) {
    myCCNode* parent = sprite->getParent();
    if (!parent) return 0;
    const auto& siblings = parent->children();
    const auto found = std::find_if(siblings.begin(), siblings.end(),
                                    [sprite](const Ref<myCCNode>& sibling) { return sibling == sprite; });
    const size_t i = static_cast<size_t>(found - siblings.begin());
    // If the sprite is not among its siblings, i equals their number and the last one counts as
    // the previous.
    auto* previous = i > 0 && i <= siblings.size() ? dynamic_cast<myCCSprite*>(siblings[i - 1].get()) : nullptr;
    if (parent == this) return previous ? highestAtlasIndexInChild(previous) + 1 : 0;
    auto* parentSprite = dynamic_cast<myCCSprite*>(parent);
    if (!parentSprite) return 0;
    if (!previous) return z < 0 ? parentSprite->getAtlasIndex() : parentSprite->getAtlasIndex() + 1;
    // Both lie on the same side of the parent, so the sprite follows the previous sibling's
    // subtree. Otherwise it is the first one in front of the parent and comes right after it: with
    // the parent at 4, it gets 5.
    if ((previous->getZOrder() < 0) == (z < 0)) return highestAtlasIndexInChild(previous) + 1;
    return parentSprite->getAtlasIndex() + 1;
}

// Numbers a subtree one index per sprite, negative z first, and returns the next free index. From
// 5, with children at z -1 and 1, they get 5 and 7, the sprite 6, and 8 is returned. Neither quads
// nor list entries move.
unsigned myCCSpriteBatchNode::rebuildIndexInOrder(myCCSprite* sprite, unsigned index) {
    for (const Ref<myCCNode>& child : sprite->children()) {
        auto* s = dynamic_cast<myCCSprite*>(child.get());
        if (s && s->getZOrder() < 0) index = rebuildIndexInOrder(s, index);
    }
    sprite->setAtlasIndex(index++);
    for (const Ref<myCCNode>& child : sprite->children()) {
        auto* s = dynamic_cast<myCCSprite*>(child.get());
        if (s && s->getZOrder() >= 0) index = rebuildIndexInOrder(s, index);
    }
    return index;
}

// Quads of other layers

bool myCCSpriteBatchNode::growToHold(unsigned index) {
    // Two things are needed: the index must lie within the capacity, and one slot must be free for
    // an insertion. For index 6, a capacity of 3 grows to 5 and then to 8.
    while (index >= m_pobTextureAtlas->getCapacity() ||
           m_pobTextureAtlas->getCapacity() == m_pobTextureAtlas->getTotalQuads()) {
        const uint32_t before = m_pobTextureAtlas->getCapacity();
        increaseAtlasCapacity(1);
        // An unchanged capacity means the resize failed; without this exit the loop would never
        // end.
        if (m_pobTextureAtlas->getCapacity() == before) return false;
    }
    return true;
}

void myCCSpriteBatchNode::insertQuadFromSprite(myCCSprite* sprite, unsigned index) {
    if (!checkThat(sprite, "sprite != NULL", "Argument must be non-NULL") ||
        !checkThat(sprite, "dynamic_cast<CCSprite*>(sprite)", kSpritesOnly) || !m_pobTextureAtlas)
        return;
    if (!growToHold(index)) return;
    // The atlas has no gaps, so a quad can go at most directly behind the last one.
    if (!checkThat(index <= m_pobTextureAtlas->getTotalQuads(), "index <= m_uTotalQuads")) return;
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    m_pobTextureAtlas->insertQuad(*sprite->getQuadPtr(), index);
    sprite->setDirty(true);
    // The sprite is not entered in the descendants list, so drawQuads will not update it; its
    // transform has to be brought up to date here.
    sprite->updateTransform();
}

void myCCSpriteBatchNode::updateQuadFromSprite(myCCSprite* sprite, unsigned index) {
    if (!checkThat(sprite, "sprite != NULL", "Argument must be non-nil") ||
        !checkThat(sprite, "dynamic_cast<CCSprite*>(sprite) != NULL", kSpritesOnly) || !m_pobTextureAtlas)
        return;
    if (!growToHold(index)) return;
    // No quad is inserted: the sprite takes over the slot at this index.
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

void myCCSpriteBatchNode::addSpriteWithoutQuad(myCCSprite* sprite, unsigned index, int tag) {
    if (!sprite) return;
    if (myCCSpriteBatchNode* other = sprite->getBatchNode(); other && other != this)
        other->removeSpriteFromAtlas(sprite);
    if (const int listed = getDescendantsIndexBySprite(sprite); listed >= 0)
        m_descendants.erase(m_descendants.begin() + listed);
    sprite->setAtlasIndex(index);
    // The list stays in atlas order: the sprite goes after every sprite whose quads come before its own.
    const auto position = std::count_if(m_descendants.begin(), m_descendants.end(),
                                        [index](const myCCSprite* s) { return s->getAtlasIndex() < index; });
    // With sprites at 0, 1 and 3, one given index 2 goes to position 2. At an equal index the new
    // sprite goes in front.
    m_descendants.insert(m_descendants.begin() + position, sprite);
    if (sprite->getBatchNode() != this) {
        sprite->setBatchNode(this);
        // Written again so that the given index holds whatever setBatchNode did to it.
        sprite->setAtlasIndex(index);
    }
    // The base class's addChild is called directly, because this class's own would mark the sprite
    // and append its quads. The index serves as the z order.
    if (sprite->getParent() != this) myCCNode::addChild(sprite, static_cast<int>(index), tag);
    // Comes last to drop any pending sort, which would move the sprite away from the index the
    // caller chose.
    reorderBatch(false);
}

// Looks

void myCCSpriteBatchNode::setTexture(CCTexture2D* texture) {
    if (!m_pobTextureAtlas) return;
    m_pobTextureAtlas->setTexture(texture);
    updateBlendFunc();
}

void myCCSpriteBatchNode::updateBlendFunc() {
    CCTexture2D* texture = getTexture();
    if (texture && !texture->hasPremultipliedAlpha()) m_blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void myCCSpriteBatchNode::setShaderProgram(CCObject* program) {
    myCCNode::setShaderProgram(program);
    auto* glProgram = dynamic_cast<CCGLProgram*>(program);
    // Looked up once for each program instead of at every draw; -1 tells drawQuads that there is
    // no colour to set.
    m_nColorLocation = glProgram && takesColourUniform(program) ? glProgram->getUniformLocationForName("u_color") : -1;
}

void myCCSpriteBatchNode::setShaderPosColorAlpha() {
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionColorAlpha"));
}

CCObject* myCCSpriteBatchNode::clone(CCObject* target) {
    // Copying into an existing object is not supported and gives null.
    if (target) return nullptr;
    CCTexture2D* texture = getTexture();
    myCCSpriteBatchNode* copy =
        texture ? createWithTexture(texture, kDefaultCapacity) : create(m_strFilePath, kDefaultCapacity);
    if (!texture) return copy;
    for (const Ref<myCCNode>& child : std::vector<Ref<myCCNode>>(m_children)) {
        auto* sprite = dynamic_cast<myCCSprite*>(child->clone(nullptr));
        if (!sprite) continue;
        // Must precede addChild, which appends a textured sprite at once and accepts only the
        // atlas's own texture.
        sprite->setTexture(copy->getTexture());
        copy->addChild(sprite);
    }
    return copy;
}

// Drawing

void myCCSpriteBatchNode::visit() {
    if (!m_bVisible) return;
    const MatrixScope matrix;
    const bool gridActive = m_pGrid && m_pGrid->isActive();
    if (gridActive) {
        m_pGrid->beforeDraw();
        transformAncestors();
    }
    sortAllChildren();
    transform();
    m_pEffectNode->visit();
    draw();
    // The grid pointer is tested again because it may have been dropped since beforeDraw.
    if (gridActive && m_pGrid) m_pGrid->afterDraw(this);
    m_uOrderOfArrival = 0;
}

void myCCSpriteBatchNode::draw() {
    if (!m_pobTextureAtlas || m_pobTextureAtlas->getTotalQuads() == 0) return;
    // Kept for the queued command, since the matrix stack will have moved on by the time it runs.
    m_modelView = kmGLGetMatrix(KM_GL_MODELVIEW);
    CCTexture2D* texture = m_pobTextureAtlas->getTexture();
    static const std::string kNoName;
    const std::string& textureName = texture ? texture->GetTextureName() : kNoName;
    constexpr std::string_view kPrefix = "CCSpriteBatchNode-";
    const std::string& current = m_drawCommand.getName();
    // Avoids building a new string each frame. The suffix alone would not do: a name ending in
    // ba.png also ends in a.png, and the length tells them apart.
    if (current.size() != kPrefix.size() + textureName.size() || !current.ends_with(textureName)) {
        m_drawCommand.setName(std::string(kPrefix) + textureName);
    }
    m_drawCommand.setGlobalOrder(0);
    myCCDirector::sharedDirector()->addCommand(&m_drawCommand);
}

void myCCSpriteBatchNode::drawQuads(const kmMat4& modelView) {
    auto* program = dynamic_cast<CCGLProgram*>(getShaderProgram());
    if (!program || !m_pobTextureAtlas) return;
    // Must come before the uniforms, because glUniform4f writes to the program in use.
    program->use();
    program->setUniformsForBuiltins(modelView);
    if (m_nColorLocation >= 0) {
        glUniform4f(m_nColorLocation, m_sColor.r / 255.f, m_sColor.g / 255.f, m_sColor.b / 255.f, m_nOpacity / 255.f);
    }
    // A sprite's update may move others in the list; walk it by position.
    for (size_t i = 0; i < m_descendants.size(); ++i) {
        myCCSprite* sprite = m_descendants[i];
        // Direct children are placed in this node's space; every other listed sprite, a nested one
        // included, goes through the absolute update. All this happens before the atlas is drawn,
        // so the quads are those of this frame.
        if (sprite->getParent() == this) {
            sprite->updateTransform();
        } else {
            sprite->updateAbsoluteTransform();
        }
    }
    GLStateCache::blendFunc(m_blendFunc.src, m_blendFunc.dst);
    m_pobTextureAtlas->drawQuads();
}

}  // namespace quellix
