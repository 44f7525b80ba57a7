#pragma once

#include <map>
#include <string>
#include <vector>

#include "extensions/controls/control.h"
#include "extensions/controls/state_tables.h"

namespace quellix {

class myCCSprite;

/// A check box: a box sprite for each state, a mark shown while selected, and a title to the right of the box.
/// A touch toggles it and reports ValueChanged; only the box takes touches.
class CCControlCheckButton : public CCControl {
    QX_POOLED(CCControlCheckButton)
public:
    static CCControlCheckButton* create() { return createObject<CCControlCheckButton>(); }
    static CCControlCheckButton* create(myCCNode* label, myCCSprite* box, myCCSprite* mark);

    CCControlCheckButton();
    ~CCControlCheckButton() override;
    /// An empty title in the default font, an empty box and an empty mark.
    bool init() override;
    /// A null label, box or mark is logged and left out.
    virtual bool initWithLabelAndBackgroundSprite(myCCNode* label, myCCSprite* box, myCCSprite* mark);

    virtual CCString* getCurrentTitle() { return m_currentTitle; }
    virtual const ccColor3B& getCurrentTitleColor() { return m_currentTitleColor; }
    virtual myCCNode* getTitleLabel() { return m_titleLabel; }
    virtual void setTitleLabel(myCCNode* label) { m_titleLabel = label; }
    virtual myCCSprite* getBackgroundSprite() { return m_backgroundSprite; }
    virtual void setBackgroundSprite(myCCSprite* box) { m_backgroundSprite = box; }
    virtual myCCSprite* getSelectedSprite() { return m_selectedSprite; }
    /// Only holds the mark: it is not made a child.
    virtual void setSelectedSprite(myCCSprite* mark) { m_selectedSprite = mark; }
    virtual int getTextInterval() { return m_textInterval; }
    virtual void setTextInterval(int interval);

    virtual CCString* getTitleForState(int state);
    virtual void setTitleForState(CCString* title, int state);
    void setTitleForState(const char* title, int state) {
        setTitleForState(title ? CCString::create(title) : nullptr, state);
    }
    virtual ccColor3B getTitleColorForState(int state);
    virtual void setTitleColorForState(const ccColor3B& color, int state);
    virtual myCCNode* getTitleLabelForState(int state);
    virtual void setTitleLabelForState(myCCNode* label, int state);
    virtual void setTitleTTFForState(const char* fontName, int state);
    virtual const char* getTitleTTFForState(int state);
    virtual void setTitleTTFSizeForState(float size, int state);
    virtual float getTitleTTFSizeForState(int state);
    virtual void setTitleBMFontForState(const char* fontFile, int state);
    virtual const char* getTitleBMFontForState(int state);
    virtual myCCSprite* getBackgroundSpriteForState(int state);
    virtual void setBackgroundSpriteForState(myCCSprite* box, int state);
    /// The per-state tables as dictionaries, each entry under its state's number. Setting one applies each entry
    /// as the per-state setter does; the states it leaves out keep what they have.
    virtual CCDictionary* getTitleDispatchTable();
    virtual void setTitleDispatchTable(CCDictionary* table);
    virtual CCDictionary* getTitleColorDispatchTable();
    virtual void setTitleColorDispatchTable(CCDictionary* table);
    virtual CCDictionary* getTitleLabelDispatchTable();
    virtual void setTitleLabelDispatchTable(CCDictionary* table);
    virtual CCDictionary* getBackgroundSpriteDispatchTable();
    virtual void setBackgroundSpriteDispatchTable(CCDictionary* table);

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setOpacity(uint8_t opacity) override;
    void needsLayout() override;
    CCObject* clone(CCObject* target) override;

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch*, CCEvent*) override {}
    void ccTouchEnded(CCTouch*, CCEvent*) override {}
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

protected:
    /// Copies the states, the box and the mark into a check button made by the caller.
    void cloneCheckInto(CCControlCheckButton* copy);

    Ref<CCString> m_currentTitle;
    ccColor3B m_currentTitleColor{255, 255, 255};
    Ref<myCCNode> m_titleLabel;
    Ref<myCCSprite> m_backgroundSprite;
    Ref<myCCSprite> m_selectedSprite;
    int m_textInterval = 2;
    bool m_parentInited = false;
    friend struct StateTables;
    std::map<int, Ref<CCString>> m_titles;
    std::map<int, ccColor3B> m_titleColors;
    std::map<int, Ref<myCCNode>> m_titleLabels;
    std::map<int, Ref<myCCSprite>> m_backgrounds;
};

/// What a radio button adds to a check button: its group.
class CCControlRadioProtocal {
public:
    virtual void setGroupID(int group) = 0;
    virtual int getGroupID() = 0;
    virtual void resetRadioButton() = 0;

protected:
    ~CCControlRadioProtocal() = default;
};

/// A check button of a numbered group: a touch only selects it, and selecting it deselects the selected buttons of
/// its group that have the same parent.
class CCControlRadioButton : public CCControlCheckButton, public CCControlRadioProtocal {
    QX_POOLED(CCControlRadioButton)
public:
    static CCControlRadioButton* create() { return createObject<CCControlRadioButton>(); }
    static CCControlRadioButton* create(myCCNode* label, myCCSprite* box, myCCSprite* mark);

    CCControlRadioButton();
    ~CCControlRadioButton() override;
    bool initWithLabelAndBackgroundSprite(myCCNode* label, myCCSprite* box, myCCSprite* mark) override;

    int getGroupID() override { return m_groupId; }
    void setGroupID(int group) override;
    void resetRadioButton() override { setSelected(false); }

    void setSelected(bool selected) override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    /// The copy is in group 1.
    CCObject* clone(CCObject* target) override;

private:
    int m_groupId = 1;
    bool m_registered = false;
};

/// Keeps the radio buttons of each group in the order they registered. It does not hold them: each leaves its
/// group when it is destroyed.
class CCControlRadioButtonManager : public CCObject {
    QX_POOLED(CCControlRadioButtonManager)
public:
    static CCControlRadioButtonManager* sharedRadioManager();
    /// Frees the instance, if there is one; the next use makes an empty one.
    static void purgeSharedRadioManager();
    ~CCControlRadioButtonManager() override;
    bool init() { return true; }

    void registerRadioButton(int group, CCControl* control);
    void removeRadioButton(int group, CCControl* control);
    /// Deselects the other selected radio buttons of the group under the same parent; their handlers may destroy or
    /// regroup any of them meanwhile.
    void selectRadioButton(int group, CCControl* control);

private:
    std::map<int, std::vector<CCControl*>> m_groups;  // not retained
};

/// A plain touch area that reports the control base's touch events, drags included after the move threshold.
class CCControlPanel : public CCControl {
    QX_POOLED(CCControlPanel)
public:
    static CCControlPanel* create() { return createObject<CCControlPanel>(); }

    CCControlPanel();
    bool init() override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    CCObject* clone(CCObject* target) override;
};

}  // namespace quellix
