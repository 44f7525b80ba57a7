/*
 * Checks that sprites drawn through a batch node look as they do when drawn singly, and that the
 * node's list, its atlas and the sprites' own indexes agree. Tests change a tree and then call
 * render(), which visits a node and reads the pixels back; checks of sorted order, rebuilt quads
 * and uploads follow such a visit, because changes may wait for it. Sprites reach the atlas as
 * children, by direct insertion, or from another part of the scene, and those without a texture
 * wait marked until one arrives.
 */
#include "quellix/sprites/sprite_batch_node.h"

#include <gmock/gmock.h>

#include <random>

#include "foundation/object/autorelease_pool.h"
#include "quellix/base/director.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/sprites/sprite.h"
#include "sprite_textures.h"
#include "support/draw_fixture.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

/// A sprite that hands its batch node three quads, as labels do with their glyphs.
class TripleSprite : public myCCSprite {
public:
    static TripleSprite* create(CCTexture2D* texture) {
        return createObjectWith<TripleSprite>([&](TripleSprite& s) { return s.initWithTexture(texture); });
    }
    // Has to match the number of quads getQuadPtr hands out, since the indexes of the sprites
    // behind this one are counted from it.
    uint32_t getQuadCount() override { return 3; }
    // Copies the sprite's own quad afresh at each call, so all three follow its latest state. The
    // pointer is to a member and lasts as long as the sprite.
    ccV3F_C4B_T2F_Quad* getQuadPtr() override {
        for (ccV3F_C4B_T2F_Quad& quad : quads) quad = m_sQuad;
        return quads;
    }
    ccV3F_C4B_T2F_Quad quads[3];
};

class SpriteBatchNode : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test's body, so nothing below runs without a GL context.
        ASSERT_TRUE(draw.gl);
        texture = quartersTexture(8, 8);
    }
    void TearDown() override {
        // The director is shared by all tests, and one of them turns the switch off; without this
        // line a failure there would carry over into the next test.
        myCCDirector::sharedDirector()->SetBatchNodeEnabled(true);
        // Runs before the fixture's members are destroyed, so objects released by the pool and the
        // shader cache still find the GL context.
        CCPoolManager::sharedPoolManager()->pop();
        CCShaderCache::purgeSharedShaderCache();
    }

    std::vector<uint8_t> render(myCCNode* node) {
        draw.clear();
        // Forgetting the cached GL state makes each visit set up its own, so two renders can be
        // compared whatever was drawn before them.
        GLStateCache::invalidate();
        node->visit();
        draw.endFrame();
        return draw.gl.readPixels();
    }

    /// Every listed sprite's atlas index names its own first quad, and the quads follow the list without gaps.
    static void expectAtlasInOrder(myCCSpriteBatchNode* batch) {
        // The index expected for the next sprite is the sum of the quad counts before it: counts
        // of 3 and 1 give indexes 0 and 3 and a total of 4.
        uint32_t next = 0;
        for (myCCSprite* sprite : batch->getDescendants()) {
            // A fatal failure leaves only this helper; the calling test goes on.
            ASSERT_EQ(sprite->getAtlasIndex(), next);
            ASSERT_EQ(sprite->getBatchNode(), batch);
            next += sprite->getQuadCount();
        }
        EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), next);
    }

    DrawFixture draw{32, 32};
    // Declared after draw, so it is released before draw is destroyed.
    Ref<CCTexture2D> texture;
};

/// The same sprite tree twice: once under a batch node, once under a plain node.
struct Twins {
    Ref<myCCSpriteBatchNode> batch;
    Ref<myCCNode> plain;
    // The references keep removed sprites alive, so a later step may still pick them. Nothing is
    // erased, which keeps the indexes in late valid.
    std::vector<std::pair<Ref<myCCSprite>, Ref<myCCSprite>>> sprites;  // batched, plain
    std::vector<size_t> late;                                          // sprites still without texture
};

TEST_F(SpriteBatchNode, ABatchedSceneEqualsTheUnbatchedOneAfterRandomChanges) {
    Twins twins{myCCSpriteBatchNode::createWithTexture(texture), myCCNode::create(), {}, {}};
    // A fixed seed repeats the same steps in every run with the same standard library; how a
    // distribution maps the numbers may differ between libraries.
    std::mt19937 random(7);
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    auto rectOf = [&] {
        // Offsets are 0, 2 or 4, and with the height of 4 the rectangle ends at 8 at most, inside
        // the texture.
        const float x = static_cast<float>(pick(0, 2) * 2), y = static_cast<float>(pick(0, 2) * 2);
        // The width shrinks as x grows: x = 0 allows 4, 6 or 8, x = 2 allows 4 or 6, and x = 4
        // only 4, so the right edge stays within 8.
        return CCRect(x, y, static_cast<float>(pick(2, 4 - static_cast<int>(x) / 2) * 2 - 0), 4);
    };
    auto each = [&](auto&& f) {
        for (auto& [batched, plain] : twins.sprites) f(batched.get(), plain.get());
    };

    for (int step = 0; step < 120; ++step) {
        // The first step has to add. After that 0 and 1 add, 2 reorders, 3 removes, 4 supplies a
        // missing texture and 5 moves; when the condition of 2, 3 or 4 does not hold, the step
        // moves a sprite instead.
        const int action = twins.sprites.empty() ? 0 : pick(0, 5);
        if (action <= 1) {
            // Every random value is drawn before make runs, because make is called twice and a
            // draw inside it would give the twins different sprites.
            const CCRect rect = rectOf();
            const bool late = pick(0, 3) == 0;
            const CCPoint position(static_cast<float>(pick(-12, 12)), static_cast<float>(pick(-12, 12)));
            const int z = pick(-3, 3);
            const bool flip = pick(0, 1) == 1;
            auto make = [&] {
                Ref<myCCSprite> sprite = late ? myCCSprite::create() : myCCSprite::createWithTexture(texture, rect);
                sprite->setPosition(position);
                sprite->setFlipX(flip);
                return sprite;
            };
            Ref<myCCSprite> batched = make(), plain = make();
            // Now and then a child of a sprite that is already shown.
            const size_t parent =
                twins.sprites.empty() ? 0 : static_cast<size_t>(pick(0, int(twins.sprites.size()) - 1));
            // The decision is read from the batched twin and applied to both, so the two trees
            // keep the same shape. A parent that was removed or has no texture yet is passed over,
            // and the new sprite goes under the root.
            if (!late && action == 1 && !twins.sprites.empty() && twins.sprites[parent].first->getTexture() &&
                twins.sprites[parent].first->getBatchNode()) {
                twins.sprites[parent].first->addChild(batched, z);
                twins.sprites[parent].second->addChild(plain, z);
            } else {
                twins.batch->addChild(batched, z);
                twins.plain->addChild(plain, z);
            }
            // The size before the append is the index the new pair is about to get, so this has to
            // come before emplace_back.
            if (late) twins.late.push_back(twins.sprites.size());
            twins.sprites.emplace_back(batched, plain);
        } else {
            const size_t i = static_cast<size_t>(pick(0, int(twins.sprites.size()) - 1));
            auto& [batched, plain] = twins.sprites[i];
            // A removed sprite has no parent and is moved instead. A child of a removed sprite
            // still has one and is reordered inside the detached tree.
            if (action == 2 && batched->getParent()) {
                const int z = pick(-3, 3);
                batched->getParent()->reorderChild(batched, z);
                plain->getParent()->reorderChild(plain, z);
            } else if (action == 3 && batched->getParent()) {
                batched->removeFromParentAndCleanup(true);
                plain->removeFromParentAndCleanup(true);
            } else if (action == 4 && !twins.late.empty()) {
                // Takes the sprite that began waiting last, not the one picked above; it may have
                // been removed in the meantime. Both twins go through the same call, so whatever
                // it resets is reset in both.
                const size_t j = twins.late.back();
                twins.late.pop_back();
                const CCRect rect = rectOf();
                twins.sprites[j].first->initWithTexture(texture, rect);
                twins.sprites[j].second->initWithTexture(texture, rect);
            } else {
                const CCPoint moved(static_cast<float>(pick(-12, 12)), static_cast<float>(pick(-12, 12)));
                batched->setPosition(moved);
                plain->setPosition(moved);
            }
        }
        // Rendering after every sixth step, 20 times in all, lets several changes pile up before
        // the batch node has to sort and rebuild.
        if (step % 6 != 5) continue;
        SCOPED_TRACE(step);
        const uint32_t draws = GLStateCache::draws();
        const std::vector<uint8_t> batchedPixels = render(twins.batch);
        // An empty atlas is left out of the count. The check has to come before the plain tree is
        // rendered, whose own draws would add to it.
        if (twins.batch->getTextureAtlas() && twins.batch->getTextureAtlas()->getTotalQuads() > 0) {
            EXPECT_EQ(GLStateCache::draws(), draws + 1);
        }
        // Stops at the first difference, since every later step would build on it.
        ASSERT_EQ(batchedPixels, render(twins.plain));
        expectAtlasInOrder(twins.batch);
        each([&](myCCSprite* batched, myCCSprite*) {
            if (batched->getBatchNode()) {
                // The order check compares only indexes; this one compares content, so a quad left
                // behind when its sprite changed place would show up here.
                EXPECT_EQ(twins.batch->getTextureAtlas()->getQuads()[batched->getAtlasIndex()], batched->getQuad());
            }
        });
    }
}

TEST_F(SpriteBatchNode, OnlyDirtyQuadsAreRewrittenAndSentInOneDraw) {
    Ref<myCCSpriteBatchNode> batch = myCCSpriteBatchNode::createWithTexture(texture);
    std::vector<myCCSprite*> sprites;
    for (int i = 0; i < 10; ++i) {
        myCCSprite* sprite = myCCSprite::createWithTexture(texture);
        sprite->setPosition(CCPoint(static_cast<float>(i * 2 - 10), 0));
        batch->addChild(sprite);
        sprites.push_back(sprite);
    }
    render(batch);
    // The count is that of the last visit and not a running total: 10, then 1, then 0 in this
    // test.
    EXPECT_EQ(batch->getTextureAtlas()->getQuadsUploaded(), 10u);
    std::vector<int> changes;
    // Taken after the first render, so that only rebuilds caused by the moves below are counted.
    for (myCCSprite* sprite : sprites) changes.push_back(sprite->getQuadChangeCount());

    // Moved twice, rebuilt once.
    sprites[4]->setPosition(CCPoint(0, 8));
    sprites[4]->setPosition(CCPoint(0, 10));
    const uint32_t draws = GLStateCache::draws();
    render(batch);
    EXPECT_EQ(GLStateCache::draws(), draws + 1);
    EXPECT_EQ(batch->getTextureAtlas()->getQuadsUploaded(), 1u);
    for (size_t i = 0; i < sprites.size(); ++i) {
        // Sprite 4 has exactly one change more than before, the others none, although all share
        // one atlas.
        EXPECT_EQ(sprites[i]->getQuadChangeCount(), changes[i] + (i == 4 ? 1 : 0)) << i;
    }
    // At y = 10 the sprite covers 6 to 14, above the row of the others, which ends at 4. The point
    // lies in its red top left quarter.
    EXPECT_EQ(draw.pixelAt(-3, 13), kRed);
    render(batch);
    EXPECT_EQ(batch->getTextureAtlas()->getQuadsUploaded(), 0u);
}

TEST_F(SpriteBatchNode, TheBatchClipShowsPartOfTheImageAsOftenAsItIsRebuilt) {
    Ref<myCCSpriteBatchNode> batch = myCCSpriteBatchNode::createWithTexture(texture);
    myCCSprite* sprite = myCCSprite::createWithTexture(texture);
    batch->addChild(sprite);
    // The left half: red over blue, nothing of the right half.
    sprite->setBatchNodeClip(true, CCRect(-4, -4, 4, 8));
    // Repeated rebuilds have to give the same cut. If one worked on texture coordinates that were
    // already cut, u would not stay at 0.5.
    for (int rebuild = 0; rebuild < 3; ++rebuild) {
        SCOPED_TRACE(rebuild);
        sprite->setPosition(CCPoint(0, 0));
        // Asks for the rebuild outright, as the position is the same as before.
        sprite->setDirty(true);
        render(batch);
        EXPECT_EQ(draw.pixelAt(-3, 3), kRed);
        EXPECT_EQ(draw.pixelAt(-1, -1), kBlue);
        EXPECT_EQ(draw.pixelAt(1, 1), kBlack);
        // The uncut sprite covers -4 to 4, so the cut moves its right edge to 0 and, in step with
        // that, u from 1 to the middle of the image.
        EXPECT_EQ(sprite->getQuad().br.vertices.x, 0);
        EXPECT_FLOAT_EQ(sprite->getQuad().br.texCoords.u, 0.5f);
    }
    // Wholly outside: a point at the origin, not hidden. Turned: not clipped at all.
    sprite->setPosition(CCPoint(20, 0));
    render(batch);
    EXPECT_EQ(sprite->getQuad().tr.vertices.x, 0);
    EXPECT_FALSE(sprite->isHidden());
    sprite->setPosition(CCPoint(0, 0));
    sprite->setRotation(90);
    render(batch);
    // A quarter turn clockwise brings the red quarter to the top right. The point lies outside the
    // clip, so seeing red there means that no clip was applied.
    EXPECT_EQ(draw.pixelAt(2, 2), kRed);
    // Mirrored by its scale, the left half shows the image's right half.
    sprite->setRotation(0);
    sprite->setScaleX(-1);
    render(batch);
    EXPECT_EQ(draw.pixelAt(-3, 3), kGreen);
    EXPECT_EQ(draw.pixelAt(-1, -1), kWhite);
    EXPECT_EQ(draw.pixelAt(1, 1), kBlack);
}

TEST_F(SpriteBatchNode, HiddenParentsCollapseTheirChildren) {
    Ref<myCCSpriteBatchNode> batch = myCCSpriteBatchNode::createWithTexture(texture);
    // Held by references because the sprites are looked at again after they have left the tree.
    const Ref<myCCSprite> parent = myCCSprite::createWithTexture(texture);
    const Ref<myCCSprite> child = myCCSprite::createWithTexture(texture);
    const Ref<myCCSprite> grandchild = myCCSprite::createWithTexture(texture);
    batch->addChild(parent);
    parent->addChild(child);
    child->addChild(grandchild);
    // The list holds the whole subtree, not just the node's direct child.
    EXPECT_EQ(batch->getDescendants().size(), 3u);
    parent->setVisible(false);
    render(batch);
    // Only the parent was made invisible; the state reaches the lower levels during the visit.
    EXPECT_TRUE(child->isHidden());
    EXPECT_TRUE(grandchild->isHidden());
    EXPECT_EQ(grandchild->getQuad().tr.vertices.x, 0);
    EXPECT_EQ(draw.pixelAt(0, 0), kBlack);

    // Leaving with the parent takes the whole subtree out of the atlas.
    batch->removeChild(parent, false);
    EXPECT_TRUE(batch->getDescendants().empty());
    EXPECT_EQ(grandchild->getBatchNode(), nullptr);
}

TEST_F(SpriteBatchNode, ChildrenAddedOrReorderedBelowSpritesSortIntoTheAtlas) {
    Ref<myCCSpriteBatchNode> batch = myCCSpriteBatchNode::createWithTexture(texture);
    myCCSprite* top = myCCSprite::createWithTexture(texture);
    myCCSprite* middle = myCCSprite::createWithTexture(texture);
    myCCSprite* upper = myCCSprite::createWithTexture(texture);
    batch->addChild(top);
    top->addChild(middle);
    middle->addChild(upper);
    render(batch);

    // Two levels down, a child below the sprite is placed before it.
    myCCSprite* lower = myCCSprite::createWithTexture(texture);
    // A negative z puts the child before its own parent but still inside the subtree of top, hence
    // after top in the list.
    middle->addChild(lower, -1);
    render(batch);
    EXPECT_THAT(batch->getDescendants(), testing::ElementsAre(top, lower, middle, upper));
    expectAtlasInOrder(batch);

    // A child still waiting for its texture does not hold back a reorder of the others.
    middle->addChild(myCCSprite::create());
    // With z 5 it passes upper, which has z 0. The child without texture has no place in the list.
    middle->reorderChild(lower, 5);
    render(batch);
    EXPECT_THAT(batch->getDescendants(), testing::ElementsAre(top, middle, upper, lower));
    expectAtlasInOrder(batch);
}

TEST_F(SpriteBatchNode, ASpriteLeavingItsBatchNodeMayGoWithIt) {
    Ref<myCCSpriteBatchNode> batch = myCCSpriteBatchNode::createWithTexture(texture);
    auto held = makeRef<myCCSprite>();
    held->initWithTexture(texture);
    batch->addChild(held);
    // The raw pointer is taken before the test gives up its reference; from then on the node's
    // side keeps the sprite alive.
    myCCSprite* sprite = held.get();
    held = nullptr;
    // The sprite may be destroyed during its own call, so the checks below look only at the batch
    // node.
    sprite->removeFromBatchNode();
    EXPECT_TRUE(batch->getDescendants().empty());
    EXPECT_EQ(batch->getChildrenCount(), 0u);
}

TEST_F(SpriteBatchNode, ChildrenWithoutTextureWaitMarkedAndRejoinAfterLeaving) {
    Ref<myCCSpriteBatchNode> batch = myCCSpriteBatchNode::createWithTexture(nullptr);
    EXPECT_EQ(batch->getTextureAtlas(), nullptr);
    myCCSprite* waiting = myCCSprite::create();
    batch->addChild(waiting);
    EXPECT_EQ(waiting->getMarkBatchNode(), batch.get());
    // A waiting sprite leaves no trace: the picture equals that of an empty node.
    EXPECT_EQ(render(batch), render(myCCNode::create()));

    // The first texture that arrives gives the node its atlas.
    waiting->initWithTexture(texture);
    // The mark and the membership take turns: on joining, the sprite gets its batch node and loses
    // the mark, and on losing its image the reverse happens.
    EXPECT_EQ(waiting->getBatchNode(), batch.get());
    EXPECT_EQ(waiting->getMarkBatchNode(), nullptr);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), myCCSpriteBatchNode::kDefaultCapacity);

    // A null frame takes it out; its next image brings it back.
    waiting->setDisplayFrame(nullptr);
    EXPECT_TRUE(batch->getDescendants().empty());
    EXPECT_EQ(waiting->getMarkBatchNode(), batch.get());
    waiting->setDisplayFrame(myCCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 8, 8)));
    EXPECT_EQ(waiting->getBatchNode(), batch.get());
    render(batch);
    EXPECT_EQ(draw.pixelAt(-3, 3), kRed);

    // Re-initialised, it leaves and joins again at once.
    waiting->initWithTexture(texture, CCRect(4, 0, 4, 8));
    EXPECT_EQ(batch->getDescendants().size(), 1u);
    render(batch);
    EXPECT_EQ(draw.pixelAt(-1, 3), kGreen);

    // So does a child of a batched sprite.
    myCCSprite* inner = myCCSprite::create();
    LogCapture log;
    waiting->addChild(inner);
    inner->initWithTexture(texture);
    EXPECT_EQ(inner->getBatchNode(), batch.get());
    EXPECT_EQ(batch->getDescendants().size(), 2u);
    waiting->removeChild(inner, true);
    EXPECT_EQ(batch->getDescendants().size(), 1u);

    // A marked child can be removed like any other.
    const Ref<myCCSprite> marked = myCCSprite::create();
    batch->addChild(marked);
    // The mark has to go with the parent, as it is what lets a sprite join once a texture arrives.
    batch->removeChild(marked, true);
    EXPECT_EQ(marked->getParent(), nullptr);
    EXPECT_EQ(marked->getMarkBatchNode(), nullptr);
    const Ref<myCCSprite> another = myCCSprite::create();
    batch->addChild(another);
    // Clearing the node takes the marks off waiting children as well as emptying the list.
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(another->getMarkBatchNode(), nullptr);
    EXPECT_EQ(batch->getChildrenCount(), 0u);
}

TEST_F(SpriteBatchNode, ASpriteIsListedOnceInOneNode) {
    Ref<myCCSpriteBatchNode> first = myCCSpriteBatchNode::createWithTexture(texture);
    Ref<myCCSpriteBatchNode> second = myCCSpriteBatchNode::createWithTexture(texture);
    Ref<myCCSprite> sprite = myCCSprite::createWithTexture(texture);
    first->appendChild(sprite);
    // The second call changes nothing: a sprite already listed here takes no further quad.
    first->appendChild(sprite);
    EXPECT_EQ(first->getTextureAtlas()->getTotalQuads(), 1u);
    // Joining another node takes the sprite out of the first, quad included, so no two nodes draw
    // it.
    second->appendChild(sprite);
    EXPECT_TRUE(first->getDescendants().empty());
    EXPECT_EQ(first->getTextureAtlas()->getTotalQuads(), 0u);
    EXPECT_EQ(sprite->getBatchNode(), second.get());

    Ref<myCCSprite> stranger = myCCSprite::createWithTexture(texture);
    // Removing a sprite that is in no node must leave the lists and atlases alone.
    first->removeSpriteFromAtlas(stranger);
    EXPECT_EQ(second->getTextureAtlas()->getTotalQuads(), 1u);

    // A texture of another GL name is refused, logged.
    LogCapture log;
    Ref<myCCSprite> other = myCCSprite::createWithTexture(quartersTexture(8, 8, "/assets/ui/other.png"));
    second->appendChild(other);
    EXPECT_EQ(other->getBatchNode(), nullptr);
    EXPECT_THAT(log.take(), testing::HasSubstr("CCSprite is not using the same texture id"));
    // While it is batched, the sprite also refuses a texture that the atlas could not draw, and
    // keeps its old one.
    sprite->setTexture(other->getTexture());
    EXPECT_EQ(sprite->getTexture(), texture.get());
}

TEST_F(SpriteBatchNode, AtlasIndexesFollowQuadCountsThroughInsertsRemovalsAndSorting) {
    Ref<myCCSpriteBatchNode> batch = myCCSpriteBatchNode::createWithTexture(texture);
    TripleSprite* triple = TripleSprite::create(texture);
    myCCSprite* single = myCCSprite::createWithTexture(texture);
    batch->addChild(triple, 1);
    batch->addChild(single, 2);
    // The triple takes indexes 0 to 2, so the next sprite starts at 3.
    EXPECT_EQ(single->getAtlasIndex(), 3u);

    const Ref<myCCSprite> front = myCCSprite::createWithTexture(texture);
    // One quad at the front shifts all later ones by 1: the triple goes from 0 to 1, the single
    // from 3 to 4.
    batch->insertChild(front, 0);
    EXPECT_EQ(front->getAtlasIndex(), 0u);
    EXPECT_EQ(triple->getAtlasIndex(), 1u);
    EXPECT_EQ(single->getAtlasIndex(), 4u);
    batch->removeSpriteFromAtlas(triple);
    // Removal closes the gap by the sprite's whole quad count: 4 - 3 = 1.
    EXPECT_EQ(single->getAtlasIndex(), 1u);
    batch->appendChild(triple);

    // The children sort by z; marked children take no place.
    batch->addChild(myCCSprite::create(), -5);
    batch->reorderChild(single, -1);
    batch->reorderChild(triple, 0);
    render(batch);
    ASSERT_EQ(batch->getDescendants().size(), 3u);
    // By z the single, -1, comes before the triple, 0. That leaves the third place to front, which
    // was not given to addChild.
    EXPECT_EQ(batch->getDescendants()[0], single);
    EXPECT_EQ(batch->getDescendants()[1], triple);
    expectAtlasInOrder(batch);
    batch->reorderChild(single, 5);
    render(batch);
    EXPECT_EQ(batch->getDescendants()[0], triple);
    expectAtlasInOrder(batch);
    // Sorting has to move the quads together with the list; the index alone could be right over a
    // stale quad.
    EXPECT_EQ(batch->getTextureAtlas()->getQuads()[single->getAtlasIndex()], single->getQuad());
}

TEST_F(SpriteBatchNode, LayersPlacingTheirOwnQuadsKeepTheListInAtlasOrder) {
    Ref<myCCSpriteBatchNode> batch = myCCSpriteBatchNode::createWithTexture(texture);
    const Ref<myCCSprite> first = myCCSprite::createWithTexture(texture), last = myCCSprite::createWithTexture(texture);
    const Ref<myCCSprite> middle = myCCSprite::createWithTexture(texture);
    batch->insertQuadFromSprite(first, 0);
    batch->insertQuadFromSprite(last, 1);
    // Inserting at 1 pushes the quad of last on to 2.
    batch->insertQuadFromSprite(middle, 1);
    for (myCCSprite* sprite : {first.get(), middle.get(), last.get()}) batch->addSpriteWithoutQuad(sprite, 0, 0);
    // Listing a sprite again moves it to the given place instead of adding it twice: 2 and 1 are
    // the places of the quads, and the list still has three entries.
    batch->addSpriteWithoutQuad(last, 2, 0);
    batch->addSpriteWithoutQuad(middle, 1, 0);
    ASSERT_EQ(batch->getDescendants().size(), 3u);
    EXPECT_EQ(batch->getDescendants()[1], middle.get());
    EXPECT_EQ(batch->getDescendants()[2], last.get());

    // Leaving, a sprite of resource scale 2 gets its quad back at the rectangle's full size.
    middle->setResScale(2);
    batch->removeSpriteFromAtlas(middle);
    // The texture is 8 wide, so the quad has to span 8 whatever the resource scale.
    EXPECT_EQ(middle->getQuad().tr.vertices.x - middle->getQuad().bl.vertices.x, 8);
    EXPECT_EQ(batch->getDescendants().size(), 2u);
}

TEST_F(SpriteBatchNode, ALayersOwnSpriteShowsItsChangedQuadOnceItIsUpdated) {
    // Not a child: the batch node never rewrites its quad by itself, only when its layer asks.
    Ref<myCCSpriteBatchNode> batch = myCCSpriteBatchNode::createWithTexture(texture);
    const Ref<myCCSprite> sprite = myCCSprite::createWithTexture(texture);
    sprite->setPosition(CCPoint(8, 8));  // over 4 to 12 both ways
    batch->insertQuadFromSprite(sprite, 0);
    // The four quarters, and a point of the top left one that stays inside the quad once it is cut to 4 by 4.
    const auto probes = [&](myCCNode* node) {
        // Renders first, since the points are read from the frame just drawn.
        render(node);
        return std::vector<uint32_t>{draw.pixelAt(5, 11), draw.pixelAt(11, 11), draw.pixelAt(5, 5), draw.pixelAt(11, 5),
                                     draw.pixelAt(7, 9)};
    };
    // What the points show with nothing drawn, used below for those that the smaller quad no
    // longer covers.
    const std::vector<uint32_t> empty = probes(myCCNode::create());
    EXPECT_THAT(probes(batch), testing::ElementsAre(kRed, kGreen, kBlue, kWhite, kRed));

    // Each change is kept into the next. A flip and a new rectangle show only after the update; a colour is written
    // into the atlas at once.
    const struct {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(myCCSprite&);
        // True if the change stays unseen until updateQuadFromSprite is called.
        bool waits;
        // The expected colours, in the order in which probes reads its points.
        std::vector<uint32_t> shown;
    } changes[] = {
        {"flipped", [](myCCSprite& s) { s.setFlipX(true); }, true, {kGreen, kRed, kWhite, kBlue, kGreen}},
        {"tinted", [](myCCSprite& s) { s.setColor(ccc3(255, 0, 0)); }, false, {kBlack, kRed, kRed, kBlack, kBlack}},
        // The red quarter alone, flipped and tinted, at its own size about the same centre.
        {"cut",
         [](myCCSprite& s) { s.setTextureRect(CCRect(0, 0, 4, 4)); },
         true,
         {empty[0], empty[1], empty[2], empty[3], kRed}},
    };
    std::vector<uint32_t> shown = probes(batch);
    // The tint multiplies what the flip left: green, red, white, blue and green times red give
    // black, red, red, black and black. The cut quad covers 6 to 10, so only the last point, (7,
    // 9), is still inside.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change(*sprite);
        // Until the update, a waiting change must leave the picture of the round before.
        if (c.waits) {
            EXPECT_EQ(probes(batch), shown);
        }
        batch->updateQuadFromSprite(sprite, 0);
        // Becomes the picture that the next round starts from.
        shown = probes(batch);
        EXPECT_EQ(shown, c.shown);
    }

    // An index past the atlas's room grows it to hold the index, also one that a step of growth reaches exactly.
    const uint32_t capacity = batch->getTextureAtlas()->getCapacity();
    // A fresh node each time starts from the same capacity, so every index in the range is reached
    // by growth from there.
    for (uint32_t index = capacity; index <= capacity + 20; ++index) {
        Ref<myCCSpriteBatchNode> grown = myCCSpriteBatchNode::createWithTexture(texture);
        const Ref<myCCSprite> far = myCCSprite::createWithTexture(texture);
        grown->updateQuadFromSprite(far, index);
        // Strictly greater, because a capacity of n holds the indexes 0 to n - 1.
        EXPECT_GT(grown->getTextureAtlas()->getCapacity(), index);
        EXPECT_EQ(far->getBatchNode(), grown.get());
        EXPECT_EQ(far->getAtlasIndex(), index);
    }
}

TEST_F(SpriteBatchNode, CapacityGrowsByAThird) {
    Ref<myCCSpriteBatchNode> batch = myCCSpriteBatchNode::createWithTexture(texture);
    for (int i = 0; i < 30; ++i) batch->appendChild(myCCSprite::createWithTexture(texture));
    // 30 and a third more make 40. The growth must also leave the quads already stored in their
    // places.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40u);
    expectAtlasInOrder(batch);
}

TEST_F(SpriteBatchNode, SpritesElsewhereJoinByTheSwitchInWorldSpace) {
    Ref<myCCSpriteBatchNode> batch = myCCSpriteBatchNode::createWithTexture(texture);
    Ref<myCCNode> layer = myCCNode::create();
    layer->setPosition(CCPoint(6, 6));
    myCCSprite* sprite = myCCSprite::createWithTexture(texture);
    layer->addChild(sprite);

    myCCDirector::sharedDirector()->SetBatchNodeEnabled(false);
    sprite->addToBatchNode(batch);
    // With the switch off the call does nothing at all: the sprite neither joins nor waits.
    EXPECT_EQ(sprite->getBatchNode(), nullptr);
    EXPECT_EQ(sprite->getMarkBatchNode(), nullptr);

    myCCDirector::sharedDirector()->SetBatchNodeEnabled(true);
    sprite->addToBatchNode(batch);
    EXPECT_EQ(sprite->getBatchNode(), batch.get());
    // The sprite is still a child of the layer, but the layer's visit no longer draws it.
    EXPECT_EQ(render(layer), render(myCCNode::create()));
    render(batch);
    // The layer's offset of 6 is part of the quad: the sprite covers 2 to 10, with red at its top
    // left and white at its bottom right.
    EXPECT_EQ(draw.pixelAt(3, 9), kRed);
    EXPECT_EQ(draw.pixelAt(9, 3), kWhite);

    // Moved while hidden, it collapses once, not in every frame, and shows at its new place again.
    layer->setVisible(false);
    layer->setPosition(CCPoint(-6, -6));
    render(batch);
    EXPECT_TRUE(sprite->isHidden());
    // Read after the collapse, so any further rebuild in the next frame would raise it.
    const int changes = sprite->getQuadChangeCount();
    render(batch);
    EXPECT_EQ(sprite->getQuadChangeCount(), changes);
    EXPECT_EQ(batch->getTextureAtlas()->getQuadsUploaded(), 0u);
    layer->setVisible(true);
    render(batch);
    // From its new place the sprite covers -10 to -2. It was moved while hidden, so showing it
    // again has to bring a rebuild.
    EXPECT_EQ(draw.pixelAt(-9, -3), kRed);
    sprite->removeFromBatchNode();
    EXPECT_TRUE(batch->getDescendants().empty());

    // One that is still loading waits marked.
    myCCSprite* loading = myCCSprite::create();
    layer->addChild(loading);
    // The switch is on again here, so a sprite without texture is marked and joins when its
    // texture arrives.
    loading->addToBatchNode(batch);
    EXPECT_EQ(loading->getMarkBatchNode(), batch.get());
    loading->initWithTexture(texture);
    EXPECT_EQ(loading->getBatchNode(), batch.get());
}

TEST_F(SpriteBatchNode, ChildrenOfSpritesElsewhereKeepWorldSpaceQuads) {
    // A new rectangle dirties the child alone; it is rebuilt in world space all the same.
    Ref<myCCSpriteBatchNode> batch = myCCSpriteBatchNode::createWithTexture(texture);
    Ref<myCCNode> layer = myCCNode::create();
    layer->setPosition(CCPoint(-8, -8));
    myCCSprite* parent = myCCSprite::createWithTexture(texture);
    layer->addChild(parent);
    parent->addToBatchNode(batch);
    myCCSprite* child = myCCSprite::createWithTexture(texture, CCRect(4, 0, 4, 4));
    child->setPosition(CCPoint(10, 10));
    parent->addChild(child);
    // The child joins through its parent, without a call of its own to addToBatchNode.
    ASSERT_EQ(child->getBatchNode(), batch.get());
    render(batch);
    child->setTextureRect(CCRect(0, 0, 4, 4));
    render(batch);
    // The child's position counts from the parent's lower left corner: -8 - 4 + 10 = -2. Built
    // without the layer and the parent, the quad would lie around (10, 10).
    EXPECT_EQ(draw.pixelAt(-2, -2), kRed);
    EXPECT_EQ(draw.pixelAt(10, 10), kBlack);

    // A child that another batch node draws is left to that node by its parent's.
    Ref<myCCNode> root = myCCNode::create();
    myCCSpriteBatchNode* first = myCCSpriteBatchNode::createWithTexture(texture);
    myCCSpriteBatchNode* second = myCCSpriteBatchNode::createWithTexture(texture);
    root->addChild(first);
    root->addChild(second);
    first->setPosition(CCPoint(6, 6));
    myCCSprite* top = myCCSprite::createWithTexture(texture);
    first->addChild(top);
    myCCSprite* drawnElsewhere = myCCSprite::createWithTexture(texture, CCRect(4, 0, 4, 4));
    drawnElsewhere->setPosition(CCPoint(-6, 4));
    top->addChild(drawnElsewhere);
    // As a child of top it belonged to the first node; this call hands it over to the second.
    drawnElsewhere->addToBatchNode(second);
    ASSERT_EQ(drawnElsewhere->getBatchNode(), second);
    render(root);
    drawnElsewhere->setTextureRect(CCRect(0, 0, 4, 4));
    render(root);
    // In world space the child lies at 6 - 4 - 6 = -4 and 6 - 4 + 4 = 6. Rebuilt by the first node
    // in its own space it would miss the offset of 6 and appear at (-10, 0).
    EXPECT_EQ(draw.pixelAt(-4, 6), kRed);
    EXPECT_EQ(draw.pixelAt(-10, 0), kBlack);
}

TEST_F(SpriteBatchNode, ClonesCopyTheSpriteChildren) {
    Ref<myCCSpriteBatchNode> batch = myCCSpriteBatchNode::createWithTexture(texture);
    batch->addChild(myCCSprite::createWithTexture(texture));
    batch->addChild(myCCSprite::createWithTexture(texture));
    Ref<myCCSpriteBatchNode> copy = static_cast<myCCSpriteBatchNode*>(batch->clone(nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getChildrenCount(), 2u);
    // The copied sprites are listed in the copy's own atlas, not merely attached as children.
    EXPECT_EQ(copy->getDescendants().size(), 2u);
    // Cloning into a node that is passed in gives null; only a null argument yields a copy.
    EXPECT_EQ(batch->clone(myCCSpriteBatchNode::createWithTexture(texture)), nullptr);
}

}  // namespace
}  // namespace quellix
