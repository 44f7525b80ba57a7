/*
 * Turns markup into child nodes, such as text labels, link buttons and images, and places them
 * line by line inside the label's content size. Setters only mark the layout as stale;
 * refreshRichlabel rebuilds it from update, or earlier when the render size is asked for or markup
 * is appended. doParseAndLayout works out a style for each text segment and calls the append
 * methods, which put nodes at the pen, raise m_lineHeight and move m_penX. nextLine then aligns
 * the finished line and moves m_penY down, towards smaller y. Appended markup is kept so that a
 * late image can trigger the same layout again.
 */
#include "extensions/controls/richtext/rich_label.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "extensions/controls/button.h"
#include "extensions/controls/font_size_util.h"
#include "extensions/controls/scale9_sprite_ui.h"
#include "foundation/geometry/text_forms.h"
#include "foundation/math/saturate.h"
#include "foundation/object/containers.h"
#include "foundation/text/conversion.h"
#include "foundation/text/strings.h"
#include "foundation/text/utf8.h"
#include "quellix/label/label_ftc.h"
#include "quellix/label/label_ttf.h"
#include "quellix/sprites/actions/res_sprite_animate.h"
#include "quellix/sprites/animation.h"
#include "quellix/sprites/csprite/res_csprite.h"
#include "quellix/sprites/csprite/res_csprite_manager.h"
#include "quellix/sprites/csprite/sprite_ui.h"
#include "quellix/sprites/font_util.h"
#include "quellix/sprites/sprite_frame.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {
namespace {

constexpr int kRegularStyle = 0;
constexpr int kBoldStyle = 1;

/// Truncates toward zero, saturating at the ends of the range. The pen's sums and differences go through it too: a
/// script's spacing, padding or size may lie at an end of int's range.
int whole(double value) { return saturate<int>(value); }

// The newline keeps pairs apart that would otherwise run together, such as a with bc and ab with
// c.
std::string imageKey(const std::string& resource, const std::string& image) { return resource + '\n' + image; }

size_t utf8Characters(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += utf8SequenceLength(text[i])) ++count;
    return count;
}

/// The bytes of the first `count` characters, never past the end.
size_t utf8Prefix(std::string_view text, size_t count) {
    size_t bytes = 0;
    for (; count > 0 && bytes < text.size(); --count) bytes += utf8SequenceLength(text[bytes]);
    return std::min(bytes, text.size());
}

/// A colour value without its leading marker, which stored markup always carries and nobody checks.
std::string withoutMarker(const std::string& value) { return value.empty() ? value : value.substr(1); }

/// The value of the first attribute of that name, or the fallback; whether there was one.
bool GetAtomListValue(const std::vector<myCCMiniHtmlParser::Attr>& attrs, std::string_view name, std::string& out,
                      std::string_view fallback = {}) {
    for (const auto& attr : attrs) {
        if (attr.name == name) {
            out = attr.value;
            return true;
        }
    }
    out = fallback;
    return false;
}

std::optional<std::string> attribute(const myCCMiniHtmlParser::Atom& atom, std::string_view name) {
    std::string value;
    if (!GetAtomListValue(atom.attrs, name, value)) return std::nullopt;
    return value;
}

std::string attributeOr(const myCCMiniHtmlParser::Atom& atom, std::string_view name) {
    std::string value;
    GetAtomListValue(atom.attrs, name, value);
    return value;
}

/// Sizes, widths and heights in points and scales: one past what any of them can be reads as no number does, 0.
constexpr float kMaxMarkupNumber = 65535;

float number(const myCCMiniHtmlParser::Atom& atom, std::string_view name) {
    const float value = myStrConv::parseReal(attributeOr(atom, name), 0);
    // A size of 70000 thus reads as 0, while 65535 and -12 pass unchanged.
    return std::isfinite(value) && std::fabs(value) <= kMaxMarkupNumber ? value : 0;
}

/// The style of one text segment, worked out anew from the tags around it.
struct SegmentStyle {
    // These defaults hold where no enclosing tag sets the field; doParseAndLayout replaces the
    // font name and size with the label's own.
    std::string colour = "FFFFFFFF";
    std::string fontName;
    float fontSize = 0;
    bool bold = false;
    bool glyphCache = false;
    int hAlign = RT_HORI_LEFT;
    int vAlign = VF_CENTER_ALIGNED;
    bool strokeOn = false;
    float strokeSize = 1.0f;
    std::string strokeColour = "FF000000";
    bool shadowOn = false;
    float shadowSize = 1.0f;
    float shadowOpacity = 1.0f;
    std::string shadowColour = "FF000000";
    std::string linkTarget;
    std::string linkBackground;
};

int horizontalAlignment(const std::string& value, int current) {
    if (value == "left") return RT_HORI_LEFT;
    if (value == "right") return RT_HORI_RIGHT;
    if (value == "center" || value == "centre") return RT_HORI_CENTER;
    return current;
}

int verticalAlignment(const std::string& value, int current) {
    if (value == "top") return VF_TOP_ALIGNED;
    if (value == "bottom") return VF_BOTTOM_ALIGNED;
    if (value == "center" || value == "centre") return VF_CENTER_ALIGNED;
    return current;
}

/// Marks the label for layout when an image of its own arrives. The image's sprite is the label's child and owns
/// this, so it must not retain the label: it learns through the token whether the label is still there.
/// The first frame of a csprite image that is already in, shown elsewhere; null while it is not. A resource read one
/// animation at a time holds only the animations that have arrived.
myCCSpriteFrame* loadedFrameOf(const std::string& resource, const std::string& image) {
    myCCResCspriteManager* manager = myCCResCspriteManager::existingManager();
    auto* csprite = manager ? dynamic_cast<myCCResCsprite*>(manager->GetByName(resource)) : nullptr;
    if (!csprite || !csprite->IsOk()) return nullptr;
    myCCAnimation* animation = csprite->GetAnimationByName(image);
    myCCAnimationFrame* first = animation ? animation->getAnimFrameByIndex(0) : nullptr;
    // What the sprite's own load would show once the resource answered it.
    return first ? first->getSpriteFrame() : nullptr;
}

// Shares the label's token. The label's destructor writes null into it, so an image that arrives
// later finds no label and does nothing. Free deletes the object, so it has to come from new, as
// in appendSprite.
class RichImageCallback final : public UIResLoadCallback {
public:
    explicit RichImageCallback(std::shared_ptr<CCControlRichLabel*> label) : m_label(std::move(label)) {}
    void onSourceLoaded() override {
        if (*m_label) (*m_label)->onUISourceLoaded();
    }
    void Free() override { delete this; }

private:
    std::shared_ptr<CCControlRichLabel*> m_label;
};

/// Applies a tag that styles the segment's text. False for the tags that place an element of their own, and for
/// those the markup does not know.
bool applyStyleTag(const myCCMiniHtmlParser::Atom& atom, SegmentStyle& style, const std::string& defaultFontName) {
    // Called for the enclosing tags from the outermost inwards, so an inner tag overrides what an
    // outer one set. An attribute it leaves out keeps the outer value or the default, apart from
    // the font name and the two link fields.
    const std::string& tag = atom.name;
    if (tag == "b") {
        style.bold = true;
    } else if (tag == "shadow") {
        style.shadowOn = true;
        if (const std::optional<std::string> v = attribute(atom, "color")) style.shadowColour = withoutMarker(*v);
        // Testing for the attribute first keeps the size already set when none is given; one that
        // is present but unusable gives 0.
        if (attribute(atom, "size")) style.shadowSize = number(atom, "size");
        if (attribute(atom, "opacity")) style.shadowOpacity = number(atom, "opacity");
    } else if (tag == "stroke") {
        style.strokeOn = true;
        if (const std::optional<std::string> v = attribute(atom, "color")) style.strokeColour = withoutMarker(*v);
        if (attribute(atom, "size")) style.strokeSize = number(atom, "size");
    } else if (tag == "a") {
        // Both fields are replaced, so an inner a tag without an href clears the outer target and
        // its content is laid out as plain text.
        style.linkTarget = attributeOr(atom, "href");
        style.linkBackground = attributeOr(atom, "bg");
    } else if (tag == "font") {
        const std::optional<std::string> name = attribute(atom, "name");
        // Unlike colour and size, a missing name does not keep the outer font. Inside a font tag
        // naming A, one that gives only a size goes back to the label's default font.
        style.fontName = name ? *name : defaultFontName;
        if (const std::optional<std::string> v = attribute(atom, "color")) style.colour = withoutMarker(*v);
        if (attribute(atom, "size")) style.fontSize = number(atom, "size");
        if (const std::optional<std::string> v = attribute(atom, "ftc"))
            style.glyphCache = myStrConv::parseBool(*v, false);
    } else if (tag == "vert_alignment") {
        style.vAlign = verticalAlignment(attributeOr(atom, "value"), style.vAlign);
    } else if (tag == "hori_alignment") {
        style.hAlign = horizontalAlignment(attributeOr(atom, "value"), style.hAlign);
    } else {
        return false;
    }
    return true;
}

}  // namespace

CCControlRichLabel::SubCtrlInfo::SubCtrlInfo(int kind, std::shared_ptr<const std::string> run, myCCNode* node,
                                             int hAlign, int vAlign)
    : kind(kind), run(std::move(run)), node(node), hAlign(hAlign), vAlign(vAlign) {}

const std::string& CCControlRichLabel::SubCtrlInfo::text() const {
    static const std::string none;
    return run ? *run : none;
}

CCControlRichLabel::CCControlRichLabel() : m_scissor("CCControlRichLabel-before", "CCControlRichLabel-after") {
    m_pTypeName = "CCControlRichLabel";
}

// The node's own destruction lets the children go; removing them here would retain the label as it dies.
CCControlRichLabel::~CCControlRichLabel() { *m_self = nullptr; }

bool CCControlRichLabel::init(const CCSize& size, const char* markup) {
    setContentSize(size);
    if (markup && *markup) setString(markup);
    return true;
}

CCObject* CCControlRichLabel::clone(CCObject* target) {
    Ref<CCControlRichLabel> copy = dynamic_cast<CCControlRichLabel*>(target);
    if (!copy) copy = create();
    if (!copy) return nullptr;
    CCControl::clone(copy);
    copy->setDefaultFontName(m_defaultFontName.c_str());
    copy->setDefaultFontSize(m_defaultFontSize);
    // Only the stored markup is copied; what appendString added to this label is not. setString
    // just marks the copy, whose nodes are made at its first refresh.
    copy->setString(m_markup.c_str());
    return copy.get();
}

// The scheduler retains what it updates and a node's clean-up unschedules it, so the update lives exactly as long
// as the label is in a running scene: a label never shown is freed, and one added again lays out again.
void CCControlRichLabel::onEnter() {
    CCControl::onEnter();
    scheduleUpdate();
}

void CCControlRichLabel::onExit() {
    unscheduleUpdate();
    CCControl::onExit();
}

void CCControlRichLabel::update(float) { refreshRichlabel(); }

void CCControlRichLabel::visit() {
    if (!m_clip || !isVisible()) {
        CCControl::visit();
        return;
    }
    // Drawing the children may run code that lets the label go. Holding it keeps m_scissor alive
    // until end has matched begin.
    const Ref<CCControlRichLabel> held = this;
    m_scissor.begin(this, getContentSize());
    CCControl::visit();
    m_scissor.end();
}

void CCControlRichLabel::setContentSize(const CCSize& size) {
    CCControl::setContentSize(size);
    needsLayout();
}

// For changes that start the content over, such as a new string or size: the next refresh also
// forgets the appended markup.
void CCControlRichLabel::needsLayout() {
    m_needsLayout = true;
    m_dropAppended = true;
}

// Leaves m_dropAppended alone, so appended markup survives a layout that is caused only by an
// image arriving.
void CCControlRichLabel::onUISourceLoaded() { m_needsLayout = true; }

void CCControlRichLabel::setString(const char* markup) {
    m_penX = m_padding;
    m_appendMode = false;
    m_markup = markup ? markup : "";
    needsLayout();
}

// A null name is ignored. Without relayout, nodes already placed keep their font and the new one
// applies from the next layout or append.
void CCControlRichLabel::setDefaultFontName(const char* name, bool relayout) {
    if (!name || m_defaultFontName == name) return;
    m_defaultFontName = name;
    if (relayout) needsLayout();
}

void CCControlRichLabel::setDefaultFontSize(float size, bool relayout) {
    if (m_defaultFontSize == size) return;
    m_defaultFontSize = size;
    if (relayout) needsLayout();
}

void CCControlRichLabel::refreshRichlabel() {
    if (!m_needsLayout) return;
    // Cleared before the work, so that an image arriving while the layout runs can ask for another
    // one.
    m_needsLayout = false;
    if (std::exchange(m_dropAppended, false)) m_appended.clear();
    // Must come before clear, since the frames are read from the sprites that clear removes.
    keepArrivedImages();
    clear();
    m_layoutSteps = 0;
    // A refresh starts on an empty line at the top, whatever the pen was.
    m_penX = m_padding;
    m_lineHeight = 0;
    m_restartAtTop = true;
    if (m_appended.empty()) {
        // Remembers the mode of this pass, because a later replay must end the stored markup's
        // last line the same way, closed or left open.
        m_storedInAppendMode = m_appendMode;
        doParseAndLayout(m_markup.c_str());
        return;
    }
    // An image arrived: lay out again what was shown, the stored markup as it was laid out, then each append.
    const std::vector<std::string> appended = m_appended;
    m_appendMode = m_storedInAppendMode;
    doParseAndLayout(m_markup.c_str());
    m_appendMode = true;
    for (const std::string& markup : appended) doParseAndLayout(markup.c_str());
}

void CCControlRichLabel::appendString(const char* markup) {
    // A pending relayout would wipe what is appended now.
    refreshRichlabel();
    m_appendMode = true;
    m_appended.emplace_back(markup ? markup : "");
    doParseAndLayout(m_appended.back().c_str());
}

CCSize CCControlRichLabel::getRenderSize() {
    refreshRichlabel();
    // The label's height keeps its fraction.
    return CCSize(static_cast<float>(m_widest) + 4, getContentSize().height - static_cast<float>(m_penY) + 4);
}

// Answers from the last layout without refreshing, so after setString it still sees the old
// elements until the next refresh. A wrapped run has one element for each piece.
myCCNode* CCControlRichLabel::getSubControlByIndex(int index) {
    return index >= 0 && static_cast<size_t>(index) < m_elements.size() ? m_elements[index]->node.get() : nullptr;
}

myCCNode* CCControlRichLabel::getSubControlByName(const char* name) {
    if (!name) return nullptr;
    for (const auto& element : m_elements) {
        // Each piece carries the whole run's text, so a wrapped run is found by its full text and
        // yields its first piece.
        if (element->text() == name) return element->node.get();
    }
    return nullptr;
}

const char* CCControlRichLabel::getTextByIndex(int index) {
    // An index out of range gives null, an element without text an empty string. For text and
    // links the pointer belongs to the element's run, so copy it before the label is laid out
    // again.
    return index >= 0 && static_cast<size_t>(index) < m_elements.size() ? m_elements[index]->text().c_str() : nullptr;
}

void CCControlRichLabel::clear() {
    // Taken out first: removing a node may run code that looks at the label.
    std::vector<std::unique_ptr<SubCtrlInfo>> elements = std::move(m_elements);
    m_elements.clear();
    // Link tags are indexes into this list, so it is emptied together with the elements.
    m_linkTargets.clear();
    for (const auto& element : elements) {
        if (element->node) element->node->removeFromParentAndCleanup(true);
    }
}

void CCControlRichLabel::linkTouched(CCObject* sender, unsigned) {
    auto* node = dynamic_cast<myCCNode*>(sender);
    if (!m_linkHandler || !node) return;
    const int index = node->getTag();
    // The tag was set by addLinkTarget. A button that outlived a clear may hold an index past the
    // new list, which ends here.
    if (index < 0 || static_cast<size_t>(index) >= m_linkTargets.size()) return;
    // The handler may clear the label or let it go.
    const Ref<CCControlRichLabel> held = this;
    const std::string target = *m_linkTargets[index];
    m_linkHandler.invoke("CCControlRichLabel::linkTouched", target.c_str());
}

void CCControlRichLabel::keepArrivedImages() {
    std::map<std::string, Ref<myCCSpriteFrame>> arrived;
    for (const auto& element : m_elements) {
        auto* sprite = element->kind == RT_SPRITE ? dynamic_cast<myCCSpriteUI*>(element->node.get()) : nullptr;
        if (sprite && sprite->isUISourceLoaded() && sprite->displayFrame()) {
            // The key comes from the sprite's own names, as in appendSprite, so both sides match.
            // The reference keeps the frame alive once clear has removed the sprite; when an image
            // appears twice the first frame stays.
            arrived.emplace(imageKey(sprite->getResName(), sprite->getImageName()), sprite->displayFrame());
        }
    }
    m_arrivedImages = std::move(arrived);
}

// ---------------------------------------------------------------------------------------------------------------
// The line flow

int CCControlRichLabel::roomLeft() { return whole(getContentSize().width - m_penX); }

CCControlRichLabel::SubCtrlInfo& CCControlRichLabel::addElement(std::unique_ptr<SubCtrlInfo> element) {
    element->node->setZOrder(getZOrder());
    addChild(element->node.get());
    m_elements.push_back(std::move(element));
    return *m_elements.back();
}

// Closes the line that runs from m_lineStart to the last element. The append methods placed its
// nodes from the left; only here are all its widths and the final height known, so alignment is
// applied now.
void CCControlRichLabel::nextLine() {
    const size_t count = m_elements.size();
    const size_t first = std::min(m_lineStart, count);
    float sum = 0;
    for (size_t i = first; i < count; ++i) sum += m_elements[i]->node->getContentSize().width;
    float offset = 0;
    if (first < count) {
        const float room = (getContentSize().width - sum) - 2.0f * static_cast<float>(m_padding);
        // The first element's alignment decides for the whole line. With width 200, padding 10 and
        // elements 80 wide in total, room is 200 - 80 - 20 = 100: right moves them by 100, centre
        // by 50. An overfull line gives a negative offset, which is ignored.
        if (m_elements[first]->hAlign == RT_HORI_RIGHT) offset = room;
        if (m_elements[first]->hAlign == RT_HORI_CENTER) offset = room * 0.5f;
    }
    for (size_t i = first; i < count; ++i) {
        SubCtrlInfo& element = *m_elements[i];
        CCPoint position = element.node->getPosition();
        if (offset > 0) position.x += offset;
        if (element.vAlign == VF_BOTTOM_ALIGNED) {
            position.y -= static_cast<float>(m_lineHeight) - element.node->getContentSize().height;
        } else if (element.vAlign == VF_CENTER_ALIGNED) {
            const int height = element.kind == RT_ANIMSPRITE ? whole(element.box.height)
                                                             : whole(element.node->getContentSize().height);
            position.y -= static_cast<float>(whole((static_cast<double>(m_lineHeight) - height) / 2));
        }
        element.node->setPosition(position);
    }
    m_widest = std::max(m_widest, m_penX);
    m_penX = m_padding;
    // Spacings 4 to 7 pull the lines together: scripts' windows are sized to that.
    m_penY = whole(static_cast<double>(m_penY) - m_lineHeight - (m_lineSpacing > 3 ? m_lineSpacing - 8 : 0));
    if (m_lineHeight <= 0) m_penY = whole(static_cast<double>(m_penY) - m_lineSpacing);
    m_lineHeight = 0;
    m_lineStart = count;
}

CCSize CCControlRichLabel::appendLineBreak() {
    nextLine();
    return CCSize();
}

template <class MakePiece>
void CCControlRichLabel::flowRun(const std::string& text, const std::string& fontName, float fontSize, int firstInset,
                                 MakePiece&& makePiece) {
    // Splits the run into pieces that fit the line. Each round measures the rest, lets makePiece
    // build and place a node, and drops the bytes it reports as taken. firstInset is held back
    // from the room at the start and again after a wrap that placed nothing.
    int available = whole(static_cast<double>(roomLeft()) - firstInset);
    bool justWrapped = false;
    std::string_view rest = text;
    while (!rest.empty()) {
        bool broke = false;
        const int fit =
            FontSizeUtil::stringLenInWidthWithFontAndSize(broke, available, rest.data(), static_cast<int>(rest.size()),
                                                          fontName.c_str(), whole(fontSize), kRegularStyle);
        m_layoutSteps += static_cast<size_t>(std::max(fit, 0)) + 1;
        if (fit == 0) {
            nextLine();
            // Not even one character fits on a fresh line: the rest of the run is not shown.
            if (justWrapped) return;
            available = whole(static_cast<double>(roomLeft()) - firstInset);
            justWrapped = true;
            continue;
        }
        if (fit < 0) return;
        // The piece may take fewer bytes than measured; what it leaves is measured again in the
        // next round. It must report at least one byte, or the loop would repeat without getting
        // on.
        const size_t taken = makePiece(rest, static_cast<size_t>(std::min<size_t>(fit, rest.size())), available);
        m_layoutSteps += taken;
        rest.remove_prefix(std::min(taken, rest.size()));
        if (broke) nextLine();
        available = roomLeft();
        // A break also leaves a fresh line, so a fit of 0 right after it ends the run.
        justWrapped = broke;
    }
}

CCSize CCControlRichLabel::appendText(const char* text, const char* colour, bool bold, const char* fontName,
                                      float fontSize, int hAlign, int vAlign, bool strokeOn, float strokeSize,
                                      const char* strokeColour, bool shadowOn, float shadowSize,
                                      const char* shadowColour, float shadowOpacity, bool glyphCache) {
    if (!text || !*text) return CCSize();
    // Shared by the elements of all pieces, so each can answer with the full text even after
    // wrapping.
    const auto run = std::make_shared<const std::string>(text);
    const std::string font = fontName ? fontName : m_defaultFontName;
    const int weight = bold ? CCFontUtil::fontWeightOfStyle(kBoldStyle) : 0;
    const bool cached = glyphCache || m_glyphCache;
    auto makeLabel = [&](std::string_view piece) -> myCCNode* {
        const std::string bytes(piece);
        if (cached) return CCLabelFTC::create(bytes.c_str(), font.c_str(), fontSize, weight);
        return CCLabelTTF::create(bytes.c_str(), font.c_str(), fontSize, weight);
    };
    flowRun(*run, font, fontSize, 0, [&](std::string_view rest, size_t n, int available) -> size_t {
        Ref<myCCNode> label = makeLabel(rest.substr(0, n));
        // Reporting the bytes as taken skips text whose label could not be made and lets the loop
        // go on.
        if (!label) return n;
        // The label may come out wider than the measured characters: cut it back by their average width.
        const float width = label->getContentSize().width;
        if (static_cast<float>(available) < width) {
            const size_t characters = utf8Characters(rest.substr(0, n));
            // With 12 characters 120 wide and 100 available, the average is 10 and the overshoot
            // of 20 cuts 2, leaving 10. An overshoot below one average character cuts nothing, and
            // a cut that would leave no character is not made.
            const int cut = whole((width - static_cast<float>(available)) / (width / static_cast<float>(characters)));
            if (cut > 0 && static_cast<size_t>(cut) < characters) {
                // The characters cut here stay in the run, so they begin the next piece.
                n = utf8Prefix(rest, characters - static_cast<size_t>(cut));
                label = makeLabel(rest.substr(0, n));
                if (!label) return n;
            }
        }
        CCSize size;
        // Colour, stroke and shadow are set before the size is read, since they may change it.
        if (auto* ftc = dynamic_cast<CCLabelFTC*>(label.get())) {
            ftc->setColor(CCColor3BFromString(colour ? colour : ""));
            ftc->setOpacity(255);
            if (strokeOn)
                ftc->enableStroke(CCColor3BFromString(strokeColour ? strokeColour : ""), strokeSize, true);
            else
                ftc->disableStroke(true);
            if (shadowOn) {
                ftc->enableShadow(CCColor3BFromString(shadowColour ? shadowColour : ""), shadowSize, shadowOpacity,
                                  true);
            } else {
                ftc->disableShadow(true);
            }
            size = ftc->getContentSize();
        } else if (auto* ttf = dynamic_cast<CCLabelTTF*>(label.get())) {
            ttf->setColor(CCColor3BFromString(colour ? colour : ""));
            if (strokeOn)
                ttf->enableStroke(CCColor3BFromString(strokeColour ? strokeColour : ""), strokeSize, true);
            else
                ttf->disableStroke(true);
            if (shadowOn) {
                ttf->enableShadow(CCColor3BFromString(shadowColour ? shadowColour : ""), shadowSize, shadowOpacity,
                                  true);
            } else {
                ttf->disableShadow(true);
            }
            size = ttf->getTexture() ? ttf->getTexture()->getContentSize() : ttf->getContentSize();
        }
        // Makes the position below mean the lower left corner, hence the pen's y minus the height.
        label->ignoreAnchorPointForPosition(true);
        addElement(std::make_unique<SubCtrlInfo>(RT_TEXT, run, label.get(), hAlign, vAlign));
        label->setPosition(CCPoint(static_cast<float>(m_penX), static_cast<float>(m_penY) - size.height));
        // nextLine needs the tallest height of the line. The pen keeps whole units: from 10, a
        // width of 45.7 leads to 55.
        m_lineHeight = std::max(m_lineHeight, whole(size.height));
        m_penX = whole(m_penX + size.width);
        return n;
    });
    return CCSize();
}

void CCControlRichLabel::setBackground(CCControlButton* button, const char* background, bool zoom) {
    // Expects the resource and the image joined by one colon. Without exactly two parts nothing is
    // changed, zoom included.
    const std::vector<std::string> parts = myStrUtil::split(background ? background : "", ":");
    if (parts.size() != 2) return;
    if (CCScale9SpriteUI* sprite = CCScale9SpriteUI::createWithResCSpriteLoader(parts[0].c_str(), parts[1].c_str())) {
        button->setBackgroundSpriteForState(sprite, CCControlStateNormal);
    }
    if (zoom) button->setZoomOnTouchDown(true);
}

// Lists one target for each link piece or button placed, in tag order: a link wrapped over three
// lines appears three times.
std::vector<std::string> CCControlRichLabel::getLinkTargets() const {
    std::vector<std::string> targets;
    for (const auto& target : m_linkTargets) targets.push_back(*target);
    return targets;
}

void CCControlRichLabel::addLinkTarget(CCControlButton* button, std::shared_ptr<const std::string> target) {
    button->setTag(static_cast<int>(m_linkTargets.size()));
    m_linkTargets.push_back(std::move(target));
    button->addTargetWithActionForControlEvents(
        this, static_cast<SEL_CCControlHandler>(&CCControlRichLabel::linkTouched), CCControlEventTouchUpInside);
}

CCSize CCControlRichLabel::appendLink(const char* text, const char* target, const char* colour, const char* fontName,
                                      float fontSize, int hAlign, int vAlign, bool strokeOn, float strokeSize,
                                      const char* strokeColour, bool shadowOn, float shadowSize,
                                      const char* shadowColour, float shadowOpacity, const char* background) {
    if (!text || !*text) return CCSize();
    const auto run = std::make_shared<const std::string>(text);
    const std::string font = fontName ? fontName : m_defaultFontName;
    // One target string serves all pieces of the link, so each part of a wrapped link reports the
    // same target.
    const auto linkTarget = std::make_shared<const std::string>(target ? target : "");
    const Ref<CCObject> targetObject = CCString::create(*linkTarget);
    flowRun(*run, font, fontSize, kLinkInset, [&](std::string_view rest, size_t n, int) -> size_t {
        Ref<CCControlButton> button = CCControlButton::create(std::string(rest.substr(0, n)), font.c_str(), fontSize);
        if (!button) return n;
        button->setTitleColorForState(CCColor3BFromString(colour ? colour : ""), CCControlStateNormal, true);
        // Turned off first; setBackground turns zoom on again for a link whose background has its
        // two parts.
        button->setZoomOnTouchDown(false);
        button->setMargins(4, 2);
        addLinkTarget(button.get(), linkTarget);
        setBackground(button.get(), background, true);
        if (strokeOn) {
            button->setIsTitleStroke(true);
            button->setTitleStrokeColor(CCColor3BFromString(strokeColour ? strokeColour : ""));
            // The button is given whole sizes, so a stroke of 1.5 becomes 1 here, while appendText
            // passes the fraction on.
            button->setTitleStrokeSize(whole(strokeSize));
        } else {
            button->setIsTitleStroke(false);
        }
        if (shadowOn) {
            button->setIsTitleShadow(true);
            button->setTitleShadowColor(CCColor3BFromString(shadowColour ? shadowColour : ""));
            button->setTitleShadoweSize(whole(shadowSize));
            button->setTitleShadowOpacity(shadowOpacity);
        } else {
            button->setIsTitleShadow(false);
        }
        button->ignoreAnchorPointForPosition(true);
        SubCtrlInfo& element = addElement(std::make_unique<SubCtrlInfo>(RT_LINK, run, button.get(), hAlign, vAlign));
        element.userObject = targetObject;
        // Read only after title, margins, background and effects are set, since they may change
        // the button's size.
        const CCSize size = button->getContentSize();
        button->setPosition(CCPoint(static_cast<float>(m_penX), static_cast<float>(m_penY) - size.height));
        m_lineHeight = std::max(m_lineHeight, whole(size.height));
        m_penX = whole(m_penX + size.width);
        return n;
    });
    return CCSize();
}

CCSize CCControlRichLabel::appendSprite(const char* resource, const char* image, int hAlign, int vAlign, float width,
                                        float height) {
    Ref<myCCSpriteUI> sprite = myCCSpriteUI::createWithResCSpriteLoader(resource, image);
    if (!sprite) return CCSize();
    // An image that an earlier layout already showed, or that is already in for others, goes on at once, so the
    // line is aligned by its real size and nothing asks for another layout.
    const auto arrived = m_arrivedImages.find(imageKey(sprite->getResName(), sprite->getImageName()));
    // Frames from the previous layout come first. They also keep layouts from repeating: once an
    // image has arrived, the next layout shows it directly and registers no callback.
    myCCSpriteFrame* frame = arrived != m_arrivedImages.end()
                                 ? arrived->second.get()
                                 : loadedFrameOf(sprite->getResName(), sprite->getImageName());
    if (frame) {
        sprite->initWithSpriteFrame(frame);
        sprite->onUISourceLoaded();
    } else {
        sprite->registerUserCallback(new RichImageCallback(m_self));
    }
    sprite->ignoreAnchorPointForPosition(true);
    addElement(std::make_unique<SubCtrlInfo>(RT_SPRITE, nullptr, sprite.get(), hAlign, vAlign));
    // The pen and the line height go by the markup's width and height, not by the image's size, so
    // the same room is reserved before and after the image arrives.
    const CCSize box(width, height);
    // Starts a new line when the box is wider than the room left. With width 200 and the pen at
    // 150, a box 60 wide wraps and one 50 wide stays.
    if (box.width > getContentSize().width - static_cast<float>(m_penX)) nextLine();
    sprite->setPosition(CCPoint(static_cast<float>(m_penX), static_cast<float>(m_penY) - box.height));
    m_lineHeight = std::max(m_lineHeight, whole(box.height));
    m_penX = whole(m_penX + box.width);
    return sprite->getContentSize();
}

CCSize CCControlRichLabel::appendAnimSprite(const char* resource, const char* animation, float width, float height,
                                            int hAlign, int vAlign, float scaleX, float scaleY) {
    // number gives 0 for a value it cannot use. Taken as a scale that would leave the node without
    // size, so 0 means unscaled.
    if (scaleX == 0) scaleX = 1;
    if (scaleY == 0) scaleY = 1;
    const CCSize box(scaleX * width, scaleY * height);
    Ref<myCCSprite> node = myCCSprite::create();
    if (!node) return CCSize();
    if (myCCResSpriteAnimate* animate =
            myCCResSpriteAnimate::create(resource ? resource : "", animation ? animation : "", false)) {
        node->runAction(animate);
    }
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);
    node->setAnchorPoint(CCPoint(0, 0));
    node->setContentSize(box);
    // The box is kept with the element because nextLine centres an animation by it and not by the
    // node's content size.
    addElement(std::make_unique<SubCtrlInfo>(RT_ANIMSPRITE, nullptr, node.get(), hAlign, vAlign)).box = box;
    if (box.width > getContentSize().width - static_cast<float>(m_penX)) nextLine();
    node->setPosition(CCPoint(static_cast<float>(m_penX), static_cast<float>(m_penY) - box.height));
    m_lineHeight = std::max(m_lineHeight, whole(box.height));
    m_penX = whole(m_penX + box.width);
    return node->getContentSize();
}

CCSize CCControlRichLabel::appendButton(const char* background, const char* target, float width, float height,
                                        int hAlign, int vAlign, float scaleX, float scaleY) {
    if (scaleX == 0) scaleX = 1;
    if (scaleY == 0) scaleY = 1;
    const CCSize box(scaleX * width, scaleY * height);
    Ref<CCControlButton> button = CCControlButton::create();
    if (!button) return CCSize();
    // The content size stays unscaled because the scale is set on the node; only box holds the
    // scaled size.
    button->setContentSize(CCSize(width, height));
    button->setScaleX(scaleX);
    button->setScaleY(scaleY);
    setBackground(button.get(), background, false);
    addLinkTarget(button.get(), std::make_shared<const std::string>(target ? target : ""));
    addElement(std::make_unique<SubCtrlInfo>(RT_BUTTON, nullptr, button.get(), hAlign, vAlign)).box = box;
    if (box.width > getContentSize().width - static_cast<float>(m_penX)) nextLine();
    // Raised before the position is computed, since the button rests on the line's lower edge.
    // With the pen at y 100, a line height of 20 and a box 30 high, the height becomes 30 and the
    // middle lands at 70 + 15 = 85.
    m_lineHeight = std::max(m_lineHeight, whole(box.height));
    // Given as the middle of the box, unlike the other elements, which are placed by their lower
    // left corner.
    button->setPosition(
        CCPoint(static_cast<float>(m_penX) + box.width * 0.5f,
                static_cast<float>(whole(static_cast<double>(m_penY) - m_lineHeight)) + box.height * 0.5f));
    m_penX = whole(m_penX + box.width);
    return button->getContentSize();
}

// ---------------------------------------------------------------------------------------------------------------
// The markup

void CCControlRichLabel::appendInlineElement(const myCCMiniHtmlParser::Atom& atom, int hAlign, int vAlign) {
    // An unknown tag places nothing here; text inside it is still laid out by the caller as part
    // of the segment.
    const std::string& tag = atom.name;
    if (tag == "img" || tag == "sprite") {
        appendSprite(attributeOr(atom, "name").c_str(), attributeOr(atom, "image").c_str(), hAlign, vAlign,
                     number(atom, "width"), number(atom, "height"));
    } else if (tag == "animation") {
        appendAnimSprite(attributeOr(atom, "name").c_str(), attributeOr(atom, "anim").c_str(), number(atom, "width"),
                         number(atom, "height"), hAlign, vAlign, number(atom, "scale_x"), number(atom, "scale_y"));
    } else if (tag == "button") {
        appendButton(attributeOr(atom, "bg").c_str(), attributeOr(atom, "href").c_str(), number(atom, "width"),
                     number(atom, "height"), hAlign, vAlign, number(atom, "scale_x"), number(atom, "scale_y"));
    }
}

void CCControlRichLabel::doParseAndLayout(const char* markup) {
    // The first line starts 3 above the padded height: height 100 and padding 10 give 93.
    const int top = whole(getContentSize().height - static_cast<float>(m_padding) + 3.0);
    m_widest = m_padding;
    if (!m_appendMode || m_restartAtTop) {
        // Only an append continues the open line; every other pass begins on a fresh one at the top.
        m_restartAtTop = !m_appendMode;
        m_penY = top;
        // Elements from earlier passes belong to finished lines and are not aligned again.
        m_lineStart = m_elements.size();
    }

    myCCMiniHtmlParser parser;
    // The segments point into the parser, which therefore has to live until the loop ends.
    const std::vector<myCCMiniHtmlParser::Data>& segments = parser.Parse(markup ? markup : "");
    m_layoutSteps += parser.Steps();
    for (const myCCMiniHtmlParser::Data& segment : segments) {
        if (segment.isBreak) {
            appendLineBreak();
            continue;
        }
        SegmentStyle style;
        style.fontName = m_defaultFontName;
        style.fontSize = m_defaultFontSize;
        // Runs from the outermost tag inwards, so an image takes the alignment set by tags around
        // it but not by tags within it. A placing tag that encloses several text segments places
        // its element for each of them.
        for (const myCCMiniHtmlParser::Atom& atom : segment.atoms) {
            if (!applyStyleTag(atom, style, m_defaultFontName)) appendInlineElement(atom, style.hAlign, style.vAlign);
        }
        if (style.linkTarget.empty()) {
            // Newline characters in plain text are dropped, so apart from wrapping only a br tag
            // starts a new line. Link text is passed on unchanged.
            std::string text = segment.text;
            std::erase(text, '\n');
            appendText(text.c_str(), style.colour.c_str(), style.bold, style.fontName.c_str(), style.fontSize,
                       style.hAlign, style.vAlign, style.strokeOn, style.strokeSize, style.strokeColour.c_str(),
                       style.shadowOn, style.shadowSize, style.shadowColour.c_str(), style.shadowOpacity,
                       style.glyphCache);
        } else {
            appendLink(segment.text.c_str(), style.linkTarget.c_str(), style.colour.c_str(), style.fontName.c_str(),
                       style.fontSize, style.hAlign, style.vAlign, style.strokeOn, style.strokeSize,
                       style.strokeColour.c_str(), style.shadowOn, style.shadowSize, style.shadowColour.c_str(),
                       style.shadowOpacity, style.linkBackground.c_str());
        }
    }
    // An append leaves its last line open for the next one to continue, so that line is aligned
    // only once a later break or wrap closes it.
    if (!m_appendMode) {
        nextLine();
        // The first append after this pass goes below what it placed, at the top only when it placed nothing.
        m_restartAtTop = m_elements.empty();
    }
}

}  // namespace quellix
