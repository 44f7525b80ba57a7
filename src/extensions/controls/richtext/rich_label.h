#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "extensions/controls/control.h"
#include "extensions/controls/richtext/mini_html_parser.h"
#include "extensions/controls/scissor_clip.h"
#include "foundation/object/ref.h"
#include "quellix/script/script_handler.h"
#include "quellix/sprites/csprite/ui_res_user.h"

namespace quellix {

class myCCSpriteFrame;
class CCControlButton;

enum RichLabelMode { RLM_ALL = 0, RLM_TEXT = 1 };
enum RichTextHoriAligned { RT_HORI_LEFT = 0, RT_HORI_RIGHT = 1, RT_HORI_CENTER = 2 };
enum RichTextVertAligned { VF_TOP_ALIGNED = 0, VF_BOTTOM_ALIGNED = 1, VF_CENTER_ALIGNED = 2 };
/// The kinds of a rich label's elements; the label never makes a split or a special one.
enum : int { RT_TEXT = 0, RT_LINK = 1, RT_SPRITE = 2, RT_ANIMSPRITE = 3, RT_SPLIT = 4, RT_SPECIAL = 5, RT_BUTTON = 6 };
enum : int { ST_NONE = 0, ST_FLY_BUTTON = 1 };

/// Shows a short HTML-like markup as a flow of child nodes within its content size: text runs, links, images,
/// frame animations and image buttons, placed left to right on lines that run down from the top. A click on a link
/// or a markup button calls one script function with the link's target.
///
/// A change only marks the label; it lays itself out again at most once a frame, while it is in a running scene,
/// or at once when its render size is asked for. All sizes are in points. GL thread only.
class CCControlRichLabel : public CCControl {
    QX_POOLED(CCControlRichLabel)
public:
    /// One laid-out element: a child node and what the line end needs to align it.
    struct SubCtrlInfo {
        SubCtrlInfo(int kind, std::shared_ptr<const std::string> run, myCCNode* node, int hAlign, int vAlign);
        /// Text runs and links: the whole run, also for each wrapped piece of it; empty for the others.
        const std::string& text() const;
        int kind;
        /// One copy for all the pieces of a run, which a long run wrapped on many lines would otherwise repeat.
        std::shared_ptr<const std::string> run;
        Ref<myCCNode> node;
        /// Links: the target as an engine string.
        Ref<CCObject> userObject;
        int hAlign;
        int vAlign;
        /// Animations and markup buttons: the scaled layout box.
        CCSize box;
    };

    static constexpr const char* kDefaultFontName = "黑体";
    static constexpr float kDefaultFontSize = 12.0f;
    static constexpr int kDefaultLineSpacing = 3;
    /// Links are cut 8 points short of the line at first, which leaves room for their margins.
    static constexpr int kLinkInset = 8;

    static CCControlRichLabel* create() { return createObject<CCControlRichLabel>(); }
    static CCControlRichLabel* create(const CCSize& size, const char* markup) {
        return createObject<CCControlRichLabel>(size, markup);
    }

    CCControlRichLabel();
    ~CCControlRichLabel() override;

    bool init() override { return init(CCSize(), ""); }
    /// Never fails. It leaves the control base's set-up out: only the label's links and buttons take touches.
    virtual bool init(const CCSize& size, const char* markup);
    /// Copies the markup and the default font; the copy lays itself out at its next update.
    CCObject* clone(CCObject* target) override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit() override;
    void setContentSize(const CCSize& size) override;
    void needsLayout() override;
    /// An image arrived: the next refresh lays out again what is shown now, the appended markup included.
    void onUISourceLoaded() override;

    /// Lays out again when marked: the stored markup from the top, after the appended markup when only an image
    /// arrival marked the label.
    void refreshRichlabel();
    /// Lays out more markup at once after what is shown; it is not stored.
    void appendString(const char* markup);
    /// (widest line + 4, height down to the current line's top + 4), after a refresh.
    virtual CCSize getRenderSize();

    virtual int getLineSpacing() { return m_lineSpacing; }
    virtual void setLineSpacing(int spacing) { m_lineSpacing = spacing; }
    virtual int getPadding() { return m_padding; }
    virtual void setPadding(int padding) { m_padding = padding; }
    virtual std::string getString() { return m_markup; }
    virtual void setString(const char* markup);
    virtual std::string getDefaultFontName() { return m_defaultFontName; }
    virtual void setDefaultFontName(const char* name) { setDefaultFontName(name, true); }
    void setDefaultFontName(const char* name, bool relayout);
    virtual float getDefaultFontSize() { return m_defaultFontSize; }
    virtual void setDefaultFontSize(float size) { setDefaultFontSize(size, true); }
    void setDefaultFontSize(float size, bool relayout);
    virtual RichLabelMode getShowMode() { return m_showMode; }
    virtual void setShowMode(RichLabelMode mode) { m_showMode = mode; }

    void setClipEnabled(bool clip) { m_clip = clip; }
    bool isClipEnabled() const { return m_clip; }
    void setGlyphCacheForced(bool forced) { m_glyphCache = forced; }
    bool isGlyphCacheForced() const { return m_glyphCache; }

    /// Null when out of range.
    myCCNode* getSubControlByIndex(int index);
    /// The first element whose text is exactly the name; images, animations and buttons have none.
    myCCNode* getSubControlByName(const char* name);
    /// The whole run of element `index`; null when out of range.
    const char* getTextByIndex(int index);
    size_t getElementCount() const { return m_elements.size(); }
    const SubCtrlInfo* getElement(size_t index) const {
        return index < m_elements.size() ? m_elements[index].get() : nullptr;
    }
    std::vector<std::string> getLinkTargets() const;
    /// The work of the layouts since the last refresh: the parser's steps, and the characters measured and drawn.
    size_t getLayoutSteps() const { return m_layoutSteps; }
    /// Removes every element; the pen is left where it is.
    void clear();

    /// The function is called with the target of a clicked link or button.
    void addLinkTouchEventHandler(int handler) { m_linkHandler.reset(handler); }
    void removeTouchLinkEventHandler() { m_linkHandler.reset(); }
    /// A link's or a markup button's touch up inside; the sender's tag is its place in the link targets.
    void linkTouched(CCObject* sender, unsigned event);

    // The line flow, all in points.
    void nextLine();
    CCSize appendLineBreak();
    CCSize appendText(const char* text, const char* colour, bool bold, const char* fontName, float fontSize, int hAlign,
                      int vAlign, bool strokeOn, float strokeSize, const char* strokeColour, bool shadowOn,
                      float shadowSize, const char* shadowColour, float shadowOpacity, bool glyphCache);
    CCSize appendLink(const char* text, const char* target, const char* colour, const char* fontName, float fontSize,
                      int hAlign, int vAlign, bool strokeOn, float strokeSize, const char* strokeColour, bool shadowOn,
                      float shadowSize, const char* shadowColour, float shadowOpacity, const char* background);
    CCSize appendSprite(const char* resource, const char* image, int hAlign, int vAlign, float width, float height);
    CCSize appendAnimSprite(const char* resource, const char* animation, float width, float height, int hAlign,
                            int vAlign, float scaleX, float scaleY);
    CCSize appendButton(const char* background, const char* target, float width, float height, int hAlign, int vAlign,
                        float scaleX, float scaleY);
    /// Parses the markup and hands its runs and elements to the builders.
    void doParseAndLayout(const char* markup);

private:
    /// The image, animation or button that a tag places; other tags place nothing.
    void appendInlineElement(const myCCMiniHtmlParser::Atom& atom, int hAlign, int vAlign);
    /// Adds the element's node as a child at the label's z-order and keeps its record.
    SubCtrlInfo& addElement(std::unique_ptr<SubCtrlInfo> element);
    /// Gives a link or markup button its place in the link targets and its click.
    void addLinkTarget(CCControlButton* button, std::shared_ptr<const std::string> target);
    void setBackground(CCControlButton* button, const char* background, bool zoom);
    /// The shared loop of text runs and links: pieces cut to the room left on each line.
    template <class MakePiece>
    void flowRun(const std::string& text, const std::string& fontName, float fontSize, int firstInset,
                 MakePiece&& makePiece);
    /// Keeps the frames of the images shown, so that a rebuild puts them on its new sprites at once.
    void keepArrivedImages();
    int roomLeft();

    int m_lineSpacing = kDefaultLineSpacing;
    int m_padding = 0;
    bool m_needsLayout = false;
    /// A relayout that a caller asked for drops the appended markup; an image's arrival keeps it.
    bool m_dropAppended = false;
    std::string m_markup;
    std::string m_defaultFontName = kDefaultFontName;
    float m_defaultFontSize = kDefaultFontSize;
    RichLabelMode m_showMode = RLM_ALL;
    int m_lineHeight = 0;
    int m_widest = 0;
    int m_penX = 0;
    int m_penY = 0;
    bool m_clip = false;
    bool m_glyphCache = false;
    bool m_appendMode = true;
    bool m_restartAtTop = true;
    std::vector<std::unique_ptr<SubCtrlInfo>> m_elements;
    size_t m_lineStart = 0;
    size_t m_layoutSteps = 0;
    /// Each piece of a link has its place here, and the pieces of one link share its target.
    std::vector<std::shared_ptr<const std::string>> m_linkTargets;
    ScriptHandler m_linkHandler;
    /// Whether the stored markup was last laid out to continue, leaving its last line open.
    bool m_storedInAppendMode = true;
    /// What `appendString` added since the stored markup was laid out, in order.
    std::vector<std::string> m_appended;
    /// Resource and image name to the frame that arrived for them.
    std::map<std::string, Ref<myCCSpriteFrame>> m_arrivedImages;
    ScissorClip m_scissor;
    /// What the callbacks of the label's images hold instead of the label, which owns their sprites.
    std::shared_ptr<CCControlRichLabel*> m_self = std::make_shared<CCControlRichLabel*>(this);
};

}  // namespace quellix
