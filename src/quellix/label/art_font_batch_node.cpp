/*
 * Collects art-font labels in one list and draws them from one shared atlas. Labels that join
 * early wait in m_labels until the loader's callback hands them the texture and frames; later ones
 * get their glyphs as they join. Every draw empties the atlas, renumbers the labels, lets them
 * write their quads again and issues a single draw call. A listed label points back to the batch,
 * and that pointer has to be cleared when the label leaves or the batch dies.
 */
#include "quellix/label/art_font_batch_node.h"

#include <algorithm>

#include "foundation/log/log.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/object/create.h"
#include "quellix/gl/gl_program.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/sprites/csprite/res_csprite.h"
#include "quellix/sprites/csprite/res_csprite_loader.h"

namespace quellix {
CCArtFontBatchNode* CCArtFontBatchNode::createWithSpriteFile(const char* file) {
    return createObjectWith<CCArtFontBatchNode>(&CCArtFontBatchNode::initWithSpriteFile, file);
}

CCArtFontBatchNode::CCArtFontBatchNode() {
    m_pTypeName = "CCArtFontBatchNode";
    // The atlas exists from the start, so that labels can join before the file has arrived.
    initWithTexture(nullptr, kCapacity);
    m_labels.reserve(8);
}

CCArtFontBatchNode::~CCArtFontBatchNode() {
    // A label may be retained elsewhere and outlive the batch, so its back pointer is cleared
    // here.
    for (const Ref<CCLabelArtFont>& label : m_labels) label->setArtBatchNode(nullptr);
}

bool CCArtFontBatchNode::initWithSpriteFile(const char* file) {
    if (!checkThat(file, "file != NULL", "CCArtFontBatchNode: no sprite file")) return false;
    // The callback captures a bare this, so the loader is owned by this node alone and goes when
    // the node does.
    m_pLoader = loadArtFontFile(file, [this](myCCResCsprite* csprite) { OnSpriteLoaded(csprite); });
    return true;
}

void CCArtFontBatchNode::OnSpriteLoaded(myCCResCsprite* csprite) {
    // After a failed load m_bNotLoaded stays true: labels can still join, but draw returns early.
    if (!csprite || !csprite->IsOk()) return;
    m_pCsprite = csprite;
    OnGlyphsLoaded(dynamic_cast<CCTexture2D*>(csprite->GetFirstTexture2D()), artFontFramesOf(csprite));
}

void CCArtFontBatchNode::OnGlyphsLoaded(CCTexture2D* texture, ArtFontFrames frames) {
    m_bNotLoaded = false;
    m_frameOf = frames;
    initWithTexture(texture, kCapacity);
    // Runs over a copy, so a label that changes m_labels while taking its glyphs cannot upset the
    // loop.
    for (const Ref<CCLabelArtFont>& label : std::vector<Ref<CCLabelArtFont>>(m_labels)) {
        label->OnGlyphsLoaded(texture, frames);
    }
}

void CCArtFontBatchNode::addChild(myCCNode* child) { addChild(child, child ? child->getZOrder() : 0); }

void CCArtFontBatchNode::addChild(myCCNode* child, int z) {
    addChild(child, z, child ? child->getTag() : kCCNodeTagInvalid);
}

void CCArtFontBatchNode::addChild(myCCNode* child, int z, int tag) {
    if (!checkThat(child, "child != NULL", "child should not be null")) return;
    auto* label = dynamic_cast<CCLabelArtFont*>(child);
    if (!checkThat(label, "dynamic_cast<CCLabelArtFont*>(child) != NULL",
                   "CCSpriteBatchNode only supports CCLabelArtFont as children")) {
        return;
    }
    // Calls myCCNode directly; joining the atlas is left to appendChild.
    myCCNode::addChild(child, z, tag);
    appendChild(label);
}

void CCArtFontBatchNode::appendChild(CCLabelArtFont* label) {
    if (std::ranges::any_of(m_labels, [&](const Ref<CCLabelArtFont>& held) { return held.get() == label; })) return;
    label->setArtBatchNode(this);
    label->setDirty(true);
    label->setAtlasIndex(getTextureAtlas() ? getTextureAtlas()->getTotalQuads() : 0);
    m_labels.emplace_back(label);
    if (!m_bNotLoaded && !label->isLoaded()) label->OnGlyphsLoaded(getTexture(), m_frameOf);
    UpdateArtFontQuadsNum(label);
    // The labels nested in it are drawn with the batch too, right after it.
    for (size_t i = 0; i < label->children().size(); ++i) {
        // The recursion lists a label before its nested ones, depth first: A holding B and C, with
        // D inside B, gives A, B, D, C.
        if (auto* nested = dynamic_cast<CCLabelArtFont*>(label->children()[i].get())) appendChild(nested);
    }
}

void CCArtFontBatchNode::UpdateArtFontQuadsNum(CCLabelArtFont* /*label*/) {
    // The atlas is written afresh at every draw; here the labels' places and the capacity follow their counts.
    uint32_t index = 0;
    // Places are running sums: counts 3, 0 and 5 give indices 0, 3 and 3 and a total of 8. The
    // atlas only grows here, to exactly the total: 40 quads take a capacity of 32 to 40.
    for (const Ref<CCLabelArtFont>& held : m_labels) {
        held->myCCSprite::setAtlasIndex(index);
        index += held->getQuadCount();
    }
    CCTextureAtlas* atlas = getTextureAtlas();
    if (atlas && index > atlas->getCapacity()) atlas->resizeCapacity(index);
}

void CCArtFontBatchNode::removeChild(myCCNode* child, bool cleanup) {
    if (!child) return;
    const auto held = std::ranges::find_if(m_labels, [&](const Ref<CCLabelArtFont>& l) { return l.get() == child; });
    if (held != m_labels.end()) {
        // Erasing drops the list's reference; this one keeps the label alive through the calls
        // below.
        const Ref<CCLabelArtFont> label = *held;
        m_labels.erase(held);
        label->setArtBatchNode(nullptr);
        label->myCCSprite::setAtlasIndex(myCCSprite::kNoAtlasIndex);
        UpdateArtFontQuadsNum(nullptr);
    }
    myCCNode::removeChild(child, cleanup);
}

void CCArtFontBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    for (const Ref<CCLabelArtFont>& label : m_labels) {
        label->setArtBatchNode(nullptr);
        label->myCCSprite::setAtlasIndex(myCCSprite::kNoAtlasIndex);
    }
    m_labels.clear();
    myCCNode::removeAllChildrenWithCleanup(cleanup);
}

void CCArtFontBatchNode::draw() {
    CCTextureAtlas* atlas = getTextureAtlas();
    if (m_bNotLoaded || !atlas) return;
    auto* program = dynamic_cast<CCGLProgram*>(getShaderProgram());
    if (!program) return;
    // At once, beneath everything queued in this frame; every label writes its quads afresh, so new glyphs,
    // looks and places show at once.
    atlas->removeAllQuads();
    // Must come before the labels write, because it makes room for their quads.
    UpdateArtFontQuadsNum(nullptr);
    // Each child writes its quads and then its nested labels'.
    for (const Ref<CCLabelArtFont>& label : std::vector<Ref<CCLabelArtFont>>(m_labels)) {
        // Nested labels are in m_labels too, but their parent writes them; updating them here as
        // well would write their quads twice.
        if (label->getParent() == this) label->updateTransform();
    }
    if (atlas->getTotalQuads() == 0) return;
    program->use();
    program->setUniformsForBuiltins(kmGLGetMatrix(KM_GL_MODELVIEW));
    const ccBlendFunc blend = getBlendFunc();
    GLStateCache::blendFunc(blend.src, blend.dst);
    atlas->drawQuads();
}

}  // namespace quellix
