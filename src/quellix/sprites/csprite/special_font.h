#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "foundation/memory/pooled.h"
#include "foundation/object/ref.h"
#include "quellix/sprites/sprite_batch_node.h"

namespace quellix {

class myCCAction;
class myCCResCsprite;
class myResObj;

/// What the special font's load tells it.
class CCSpriteSpecial {
public:
    virtual void OnLoadComplete(myCCResCsprite* resource) = 0;
    virtual void OnTimeOut() = 0;

protected:
    ~CCSpriteSpecial() = default;
};

enum SpecialVerticalAlign : int32_t { kSpecialAlignTop = 0, kSpecialAlignCentre = 1, kSpecialAlignBottom = 2 };

/// A row of images (digits, symbols), each the first frame of a named animation of one csprite file, laid out with
/// a fixed spacing and placed into a parent once the file has loaded. GL thread only.
class myCCSpriteSpecialFont : public myCCSpriteBatchNode, public CCSpriteSpecial {
    QX_POOLED_AS(myCCSpriteSpecialFont, CCSpriteSpecialFont)
public:
    static constexpr uint16_t kLoadPriority = 65503;
    /// A prefix this long or longer adds no characters.
    static constexpr size_t kPrefixLimit = 256;

    struct _FontPosition {
        float x = 0;
        float y = 0;
        CCRect rect;
    };

    static myCCSpriteSpecialFont* create();

    myCCSpriteSpecialFont();
    ~myCCSpriteSpecialFont() override;

    void AddContent(const char* name);
    /// One name for each byte of the characters: the prefix followed by it.
    void AddContent(const char* characters, const char* prefix);
    /// Only 0, 1 and 2 are taken.
    void SetVerticalAlign(int alignment);
    /// Only the first call counts: loads the file, keeping the font, the parent and the action until it has.
    void RegisterTo(myCCNode* parent, const char* path, const CCPoint& position, myCCAction* action);
    void OnLoadComplete(myCCResCsprite* resource) override;
    void OnTimeOut() override { m_timedOut = true; }
    void removeFromParent() override;
    /// The rectangle of the first frame of the named animation.
    bool GetImageRect(myCCResCsprite* resource, const char* name, CCRect& rect);

    /// The load's end, whatever its outcome: everything held for it is given back once.
    void OnRequestEnded();

    int getSpacing() const { return m_spacing; }
    void setSpacing(int spacing) { m_spacing = spacing; }
    int GetVerticalAlign() const { return m_align; }
    int getContentWidth() const { return m_contentWidth; }
    int getContentHeight() const { return m_contentHeight; }
    bool isReady() const { return m_ready; }
    bool isContentFrozen() const { return m_frozen; }
    void setContentFrozen(bool frozen) { m_frozen = frozen; }
    const std::vector<_FontPosition>& getPositions() const { return m_positions; }
    const std::vector<std::string>& getContentNames() const { return m_names; }

private:
    void layOut(myCCResCsprite* resource);

    int32_t m_spacing = 10;
    int32_t m_align = kSpecialAlignTop;
    int32_t m_contentWidth = 0;
    int32_t m_contentHeight = 0;
    bool m_ready = false;
    bool m_frozen = false;
    std::string m_path;
    std::vector<_FontPosition> m_positions;
    std::string m_prefix;
    std::vector<std::string> m_names;
    Ref<myCCNode> m_parent;
    CCPoint m_position;
    Ref<myCCAction> m_action;
    bool m_timedOut = false;
    int32_t m_requestId = -1;
    Ref<myResObj> m_resource;
    bool m_registered = false;
    bool m_requestOpen = false;
};

}  // namespace quellix
