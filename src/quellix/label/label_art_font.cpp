/*
 * Turns a list of glyph names into a row of textured quads, taking each picture from the first
 * frame of a csprite animation. Names may be added before the file has arrived; the load callback
 * then installs the frame lookup, and having that lookup is what counts as loaded. Changes only
 * mark the quads out of date, and BuildVertices renews them at the next draw or updateTransform. A
 * label without a batch node draws its own atlas, while one with a batch node skips draw and
 * appends its quads, moved into batch space, to the batch's atlas.
 */
#include "quellix/label/label_art_font.h"

#include <cmath>

#include "foundation/log/log.h"
#include "foundation/math/matrix_stack.h"
#include "foundation/object/containers.h"
#include "foundation/object/create.h"
#include "quellix/gl/gl_program.h"
#include "quellix/gl/gl_state_cache.h"
#include "quellix/gl/shader_cache.h"
#include "quellix/label/art_font_batch_node.h"
#include "quellix/sprites/animation.h"
#include "quellix/sprites/csprite/res_csprite.h"
#include "quellix/sprites/csprite/res_csprite_loader.h"
#include "quellix/sprites/sprite_frame.h"

namespace quellix {
namespace {

/// Passes a usable csprite on to its label or batch node; a failed load leaves it empty.
class ArtFontLoadCallback final : public myResObj::Listner {
public:
    explicit ArtFontLoadCallback(std::function<void(myCCResCsprite*)> loaded) : m_loaded(std::move(loaded)) {}
    void OnPreparedCompleted(myResObj* resource) override {
        if (resource && resource->IsOk()) m_loaded(static_cast<myCCResCsprite*>(resource));
    }
    // The object deletes itself here, so it must come from new and must not be touched after this
    // call.
    void Free() override { delete this; }

private:
    std::function<void(myCCResCsprite*)> m_loaded;
};

}  // namespace

std::unique_ptr<myCCResCspriteLoader> loadArtFontFile(const char* file, std::function<void(myCCResCsprite*)> loaded) {
    return std::make_unique<myCCResCspriteLoader>(file, new ArtFontLoadCallback(std::move(loaded)),
                                                  CCLabelArtFont::kLoadPriority);
}

ArtFontFrames artFontFramesOf(myCCResCsprite* csprite) {
    // The lookup holds its own reference to the csprite, so the frames can be asked for as long as
    // the function lives. An unknown name falls through the casts as null.
    return [csprite = Ref<myCCResCsprite>(csprite)](const std::string& name) -> myCCSpriteFrame* {
        auto* animation = dynamic_cast<myCCAnimation*>(csprite->GetAnimationByName(name));
        CCArray* frames = animation ? animation->getFrames() : nullptr;
        auto* first = frames ? dynamic_cast<myCCAnimationFrame*>(frames->objectAtIndex(0)) : nullptr;
        return first ? first->getSpriteFrame() : nullptr;
    };
}

CCLabelArtFont* CCLabelArtFont::create() { return createObject<CCLabelArtFont>(); }

CCLabelArtFont* CCLabelArtFont::createWithSpriteFile(const char* file) {
    return createObjectWith<CCLabelArtFont>(&CCLabelArtFont::initWithSpriteFile, file);
}

CCLabelArtFont::CCLabelArtFont() : m_pAtlas(makeRef<CCTextureAtlas>()) {
    m_pTypeName = "CCLabelArtFont";
    // The atlas exists from the start, without a texture and with room for one quad, so getQuadPtr
    // can reach it before anything is loaded.
    m_pAtlas->initWithTexture(nullptr, 1);
    setAnchorPoint(CCPoint(0, 0));
}

CCLabelArtFont::~CCLabelArtFont() = default;

bool CCLabelArtFont::initWithSpriteFile(const char* file) {
    // Dropped first, so that an earlier loader is gone before the new one is made, and also when
    // the file name is null.
    m_pLoader.reset();
    if (!checkThat(file, "file != NULL", "CCLabelArtFont: no sprite file")) return false;
    // The callback holds a bare this and does not keep the label alive; the loader belongs to the
    // label and goes with it.
    m_pLoader = loadArtFontFile(file, [this](myCCResCsprite* csprite) { OnSpriteLoaded(csprite); });
    return true;
}

// For changes in the number of glyphs. The batch node has to hear of them because getQuadCount
// answers with the number of names; changes of colour, spacing or alignment only set the flag.
void CCLabelArtFont::markChanged() {
    m_bVerticesDirty = true;
    if (m_pArtBatch) m_pArtBatch->UpdateArtFontQuadsNum(this);
}

void CCLabelArtFont::AddContent(const char* prefix, const char* text) {
    if (!text || !*text) return;
    const std::string head = prefix ? prefix : "";
    // Adds to the names already there. Prefix "n_" with text "12" gives "n_1" and "n_2"; a
    // character of several UTF-8 bytes gives one name for each byte.
    for (const char* byte = text; *byte; ++byte) m_glyphNames.push_back(head + *byte);
    markChanged();
    // Before loading there are no frames to measure; OnGlyphsLoaded does it later for all names.
    if (isLoaded()) UpdateContentSizeAndOffset();
}

void CCLabelArtFont::AddContent(const char* name) {
    // Only null is refused: an empty name is stored and counts as a glyph.
    if (!name) return;
    m_glyphNames.emplace_back(name);
    markChanged();
    if (isLoaded()) UpdateContentSizeAndOffset();
}

void CCLabelArtFont::SetAlignType(int type) {
    if (type == m_eAlignType) return;
    m_eAlignType = type;
    m_bVerticesDirty = true;
}

bool CCLabelArtFont::SetHorzSpace(int space) {
    if (std::fabs(m_fHorzSpace - float(space)) <= 0.001f) return false;
    m_fHorzSpace = float(space);
    m_bVerticesDirty = true;
    return true;
}

// The y of a glyph's upper edge; the lower edge is this less the height. For height 25, top
// alignment spans 0 to -25, centre 12 to -13 because the half is cut to a whole number, and bottom
// 25 to 0. An unknown type is treated as bottom.
float CCLabelArtFont::GetTop(float height) const {
    switch (m_eAlignType) {
    case kAlignTop: return 0;
    case kAlignCenter: return std::trunc(height * 0.5f);
    default: return height;
    }
}

void CCLabelArtFont::OnSpriteLoaded(myCCResCsprite* csprite) {
    if (!csprite || !csprite->IsOk()) return;
    m_pCsprite = csprite;
    OnGlyphsLoaded(dynamic_cast<CCTexture2D*>(csprite->GetFirstTexture2D()), artFontFramesOf(csprite));
}

void CCLabelArtFont::OnGlyphsLoaded(CCTexture2D* texture, ArtFontFrames frames) {
    // Must come before the measuring below, since glyphFrames finds nothing without the lookup.
    m_frameOf = std::move(frames);
    m_pAtlas->initWithTexture(texture, std::max<uint32_t>(1, static_cast<uint32_t>(m_glyphNames.size())));
    setTexture(texture);
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureColor"));
    setBlendFunc({GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    m_bVerticesDirty = true;
    UpdateContentSizeAndOffset();
}

// Looks the names up anew on each call. The result can be shorter than m_glyphNames, so its
// indices need not match, and the pointers are not retained.
std::vector<myCCSpriteFrame*> CCLabelArtFont::glyphFrames() const {
    std::vector<myCCSpriteFrame*> frames;
    if (!m_frameOf) return frames;
    for (const std::string& name : m_glyphNames) {
        if (myCCSpriteFrame* frame = m_frameOf(name)) frames.push_back(frame);
    }
    return frames;
}

void CCLabelArtFont::UpdateContentSizeAndOffset() {
    float width = 0, height = 0;
    for (myCCSpriteFrame* frame : glyphFrames()) {
        // The space also follows the last glyph. Widths 20 and 30 with space 2 give 54, and
        // heights 40 and 36 give 40, so centre alignment puts the offset at (-27, -20).
        width += frame->getRect().size.width + m_fHorzSpace;
        height = std::max(height, frame->getRect().size.height);
    }
    setContentSize(CCSize(width, height));
    switch (m_eAlignType) {
    case kAlignTop: m_obOffsetPosition = CCPoint(-width / 2, -height); break;
    case kAlignCenter: m_obOffsetPosition = CCPoint(-width / 2, -height / 2); break;
    case kAlignBottom: m_obOffsetPosition = CCPoint(-width / 2, 0); break;
    default: break;
    }
}

void CCLabelArtFont::BuildVertices() {
    // While nothing is loaded the flag stays set, so the quads are built once the glyphs are
    // there.
    if (!isLoaded() || !m_bVerticesDirty) return;
    m_pAtlas->removeAllQuads();
    const auto names = static_cast<uint32_t>(m_glyphNames.size());
    // Room for every name, which covers the frames found, as they can only be fewer.
    if (m_pAtlas->getCapacity() < names) m_pAtlas->resizeCapacity(names);
    const std::vector<myCCSpriteFrame*> frames = glyphFrames();
    float advance = 0;
    for (myCCSpriteFrame* frame : frames) advance += frame->getRect().size.width + m_fHorzSpace;

    CCTexture2D* texture = m_pAtlas->getTexture();
    // Without a texture the divisor is 1, which keeps the divisions below defined.
    const float textureWidth = texture ? float(texture->getPixelsWide()) : 1;
    const float textureHeight = texture ? float(texture->getPixelsHigh()) : 1;
    // Drawn with (GL_ONE, GL_ONE_MINUS_SRC_ALPHA): the opacity scales the colour too, or nothing would fade.
    const auto faded = [this](uint8_t channel) { return static_cast<uint8_t>(channel * m_nOpacity / 255); };
    const ccColor3B base = m_bOpacityModifyRGB ? ccColor3B{faded(m_sColorUnmodified.r), faded(m_sColorUnmodified.g),
                                                           faded(m_sColorUnmodified.b)}
                                               : m_sColor;
    const ccColor4B colour{base.r, base.g, base.b, m_nOpacity};
    // The same sum as the content width, so a row of 54 starts at -27 and is centred on the
    // origin.
    float x = -advance / 2;
    for (myCCSpriteFrame* frame : frames) {
        const CCRect& rect = frame->getRect();
        const float w = rect.size.width, h = rect.size.height;
        const float top = GetTop(h), bottom = top - h;
        // Pixels become fractions of the texture: a frame at x 64, 32 wide, in a texture of 256
        // runs from 0.25 to 0.375.
        const float left = rect.origin.x / textureWidth, right = (rect.origin.x + w) / textureWidth;
        const float texTop = rect.origin.y / textureHeight, texBottom = (rect.origin.y + h) / textureHeight;
        ccV3F_C4B_T2F_Quad quad;
        quad.tl = {{x, top, 0}, colour, {left, texTop}};
        quad.bl = {{x, bottom, 0}, colour, {left, texBottom}};
        quad.tr = {{x + w, top, 0}, colour, {right, texTop}};
        quad.br = {{x + w, bottom, 0}, colour, {right, texBottom}};
        m_pAtlas->insertQuad(quad, m_pAtlas->getTotalQuads());
        x += w + m_fHorzSpace;
    }
    // An untransformed copy for batching. updateTransform starts from it every time, so repeated
    // transforms do not add up.
    m_localQuads.assign(m_pAtlas->getQuads(), m_pAtlas->getQuads() + m_pAtlas->getTotalQuads());
    m_bVerticesDirty = false;
}

// Opacity and colour are written into the corners of each quad, so a change of either needs new
// quads.
void CCLabelArtFont::setOpacity(uint8_t opacity) {
    if (opacity == m_nOpacity) return;
    myCCSprite::setOpacity(opacity);
    m_bVerticesDirty = true;
}

void CCLabelArtFont::setColor(const ccColor3B& color) {
    if (color == getColor()) return;
    myCCSprite::setColor(color);
    m_bVerticesDirty = true;
}

void CCLabelArtFont::setAtlasIndex(uint32_t index) {
    myCCSprite::setAtlasIndex(index);
    m_bVerticesDirty = true;
}

void CCLabelArtFont::draw() {
    if (!isLoaded() || m_pArtBatch) return;
    BuildVertices();
    auto* program = dynamic_cast<CCGLProgram*>(getShaderProgram());
    if (!program || m_pAtlas->getTotalQuads() == 0) return;
    // At once, beneath everything queued in this frame.
    program->use();
    // Takes the modelview matrix as it stands now, so the node's transform must already be
    // applied.
    program->setUniformsForBuiltins(kmGLGetMatrix(KM_GL_MODELVIEW));
    GLStateCache::blendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    m_pAtlas->drawQuads();
}

void CCLabelArtFont::updateTransform() {
    if (!checkThat(m_pArtBatch, "m_pobBatchNode",
                   "updateTransform is only valid when CCSprite is being rendered using an CCSpriteBatchNode")) {
        return;
    }
    // Brings m_localQuads up to date before they are copied into the batch.
    BuildVertices();
    CCTextureAtlas* batchAtlas = m_pArtBatch->getTextureAtlas();
    if (!batchAtlas) return;
    // A label nested under a batched label builds on its parent's place in the batch.
    const bool underBatch = !m_pParent || m_pParent == m_pArtBatch;
    auto* parentSprite = dynamic_cast<myCCSprite*>(m_pParent);
    const bool shown = isVisible() && (underBatch || !parentSprite || !parentSprite->isHidden());
    m_transformToBatch = nodeToParentTransform();
    if (shown && !underBatch &&
        checkThat(parentSprite, "dynamic_cast<CCSprite*>(m_pParent)",
                  "Logic error in CCSprite. Parent must be a CCSprite")) {
        m_transformToBatch = CCAffineTransformConcat(m_transformToBatch, parentSprite->getTransformToBatch());
    }
    const CCAffineTransform& transform = m_transformToBatch;
    // Set together with m_transformToBatch before the children are updated, because a nested label
    // reads both from its parent.
    m_bHidden = !shown;
    // Goes by names, to match getQuadCount. With three names and two pictures, the two quads come
    // first and the last slot is empty, whichever name lacks its picture.
    for (size_t i = 0; i < m_glyphNames.size(); ++i) {
        // A name without a picture keeps its place with an empty quad.
        ccV3F_C4B_T2F_Quad quad = i < m_localQuads.size() ? m_localQuads[i] : ccV3F_C4B_T2F_Quad{};
        for (ccV3F_C4B_T2F* corner : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
            // All four corners at one point cover no pixels, yet the quad still takes its slot.
            if (!shown || i >= m_localQuads.size()) {
                corner->vertices = {0, 0, 0};
                continue;
            }
            const CCPoint at = CCPointApplyAffineTransform(CCPoint(corner->vertices.x, corner->vertices.y), transform);
            corner->vertices = {at.x, at.y, corner->vertices.z};
        }
        // Always appended, so the batch atlas must be emptied before its labels are walked again,
        // and the order of the walk is the order of the quads.
        batchAtlas->insertQuad(quad, batchAtlas->getTotalQuads());
    }
    countQuadChange();
    setDirty(false);
    myCCNode::updateTransform();
}

}  // namespace quellix
