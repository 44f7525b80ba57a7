/*
 * Drives the property sets and control factories through their shared managers, using text as an
 * editor or a layout file would. A property is found by type and exact name in a PropertySet,
 * which then reads or writes that property on a control made by the factory of the same type. The
 * tests pin down which names a set holds, what it tells an editor, how it refuses bad names and
 * duplicates, and what text comes back after a write. Both managers are shared objects, so a
 * change that one test makes to them can be seen by later code unless it is undone.
 */
#include <gmock/gmock.h>

#include <map>

#include "control_host.h"
#include "extensions/controls/layout/control_factory.h"
#include "extensions/controls/richtext/rich_label.h"
#include "extensions/properties/control_property_manager.h"
#include "extensions/properties/property.h"
#include "quellix/scene/node.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Properties : public ControlHost {
protected:
    void SetUp() override {
        ControlHost::SetUp();
        start("");
    }

    // Returns null for a type without a set. Most callers dereference the result directly, so they
    // pass registered types; the round-trip test checks for null first because its types come from
    // the factory manager.
    static PropertySet* setOf(GUIType type) { return ControlPropertyManager::sharePropManger()->getPropertySet(type); }
    // An unknown type yields an empty Ref instead of a null dereference. Otherwise the caller gets
    // a newly made control, and holding the Ref keeps it alive while properties are applied to it.
    static Ref<myCCNode> fresh(GUIType type) {
        CCControlFactory* factory = CCControlFactoryManager::shareCCControlFactoryMgr()->getFactory(type);
        return factory ? Ref<myCCNode>(factory->CreateControl()) : Ref<myCCNode>();
    }
};

TEST_F(Properties, EverySetHoldsItsBaseAndItsOwnPropertiesUnderExactNames) {
    ControlPropertyManager* manager = ControlPropertyManager::sharePropManger();
    EXPECT_EQ(ControlPropertyManager::sharePropManger(), manager);
    EXPECT_EQ(manager->getPropertySet(kGUINone), nullptr);
    // The cast makes a value for which no set is registered. The lookup has to answer null for it,
    // just as it does for kGUINone, and not index past what it has.
    EXPECT_EQ(manager->getPropertySet(static_cast<GUIType>(14)), nullptr);
    // These sizes count inherited and own properties together. Adding a property to a base set
    // changes the number for the types built on it too, and the total checked in the round-trip
    // test below.
    const std::map<GUIType, size_t> sizes{
        {kGUIControl, 23},      {kGUISprite, 18},      {kGUILabelTTF, 27},    {kGUIScale9Sprite, 17}, {kGUIButton, 57},
        {kGUISpriteButton, 57}, {kGUICheckButton, 45}, {kGUIRadioButton, 46}, {kGUIEditbox, 29},      {kGUISwitch, 24},
        {kGUISlider, 31},       {kGUIScrollView, 30},  {kGUIRichLabel, 15}};
    for (const auto& [type, size] : sizes) EXPECT_EQ(setOf(type)->getPropertyNameArray().size(), size) << type;

    // Sorted byte-wise, not in registration order.
    const std::vector<std::string> node = setOf(kGUISprite)->getPropertyNameArray();
    // Uppercase and lowercase letters compare by byte value, so "Color" comes before "ContentSize"
    // because 'l' is less than 'n'. Code that shows or saves the list can rely on this order.
    EXPECT_THAT(std::vector<std::string>(node.begin(), node.begin() + 4),
                ElementsAre("AnchorPoint", "Color", "ContentSize", "FlipX"));
    EXPECT_EQ(node.back(), "Zorder");
    // "Zorder" comes from the node level, so finding it in each of the listed sets shows that they
    // all reach down to that base. The lowercase spelling must miss, since lookup is
    // case-sensitive.
    for (const auto& [type, size] : sizes) {
        EXPECT_TRUE(setOf(type)->isPropertyPresent("Zorder"));
        EXPECT_FALSE(setOf(type)->isPropertyPresent("zorder"));
    }
    PropertySet* radio = setOf(kGUIRadioButton);
    // The suffix is part of the key here, and the help text is built around the same long name.
    // Shortening it to "GroupID" would break layouts that use the registered name.
    EXPECT_TRUE(radio->isPropertyPresent("GroupIDProperty"));
    EXPECT_FALSE(radio->isPropertyPresent("GroupID"));
    EXPECT_EQ(radio->getPropertyHelp("GroupIDProperty"), "Property to get/set control GroupIDProperty");
    // The names refused here and in the next lines are as much a part of the contract as those
    // found: adding one would also change the set's size above.
    EXPECT_FALSE(setOf(kGUIScale9Sprite)->isPropertyPresent("CapInsets"));
    EXPECT_FALSE(setOf(kGUIScrollView)->isPropertyPresent("Bounceable"));
    EXPECT_FALSE(setOf(kGUIRichLabel)->isPropertyPresent("Enabled")) << "the rich label's set builds on the node's";
    EXPECT_TRUE(setOf(kGUIEditbox)->isPropertyPresent("Enabled"));
    EXPECT_FALSE(setOf(kGUIScrollView)->isPropertyPresent("ClippingToBounds"));

    // What an editor reads.
    PropertySet* button = setOf(kGUIButton);
    // The flag belongs to the single property: in the same button set TouchPriority is kept out of
    // the XML while Enabled is written.
    EXPECT_FALSE(button->isPropertyWriteXml("TouchPriority"));
    EXPECT_TRUE(button->isPropertyWriteXml("Enabled"));
    EXPECT_EQ(button->getPropertyHelp("Enabled"), "Property to get/set control enabled");
    EXPECT_EQ(button->getPropertyHelp("AdjustSizeWithSprite"),
              "set true to keep button size same as the background sprites");
    // The two button sets carry separate texts for the same property name; they differ only in the
    // capital B, so one cannot be read as an alias of the other.
    EXPECT_EQ(setOf(kGUISpriteButton)->getPropertyHelp("AdjustSizeWithSprite"),
              "set true to keep Button size same as the background sprites");
    EXPECT_EQ(button->getPropertyHelp("StateDisabledTitleFontWeight"),
              "Property to get/set control StateDisabledTitleFontWeight");
    EXPECT_EQ(button->getPropertyDefault("StateSelectedTitleFontWeight"), "400");
    // The class type tells at which level a property was declared. In one button set, Zorder comes
    // from the node, Opacity from the control, and the highlighted sprite from the button itself.
    EXPECT_EQ(button->getPropertyByName("Zorder")->getClassType(), kClassNode);
    EXPECT_EQ(button->getPropertyByName("Opacity")->getClassType(), kClassControl);
    EXPECT_EQ(button->getPropertyByName("StateHighlightedBackgroundSprite")->getClassType(), kClassOwn);
    EXPECT_EQ(button->getPropertyByName("StateHighlightedBackgroundSprite")->getShowType(), kShowImage);
    // The way a value is shown depends on the set and not on the name alone: OpacityModifyRGB is
    // text for the scale-9 sprite and a boolean for the plain sprite.
    EXPECT_EQ(setOf(kGUIScale9Sprite)->getPropertyByName("OpacityModifyRGB")->getShowType(), kShowText);
    EXPECT_EQ(setOf(kGUISprite)->getPropertyByName("OpacityModifyRGB")->getShowType(), kShowBool);
    EXPECT_EQ(setOf(kGUILabelTTF)->getPropertyHelp("ShadowOpacity"), "shadow opacity");
    // The default is one space, not an empty string, so comparing against "" would wrongly call a
    // label changed.
    EXPECT_EQ(setOf(kGUILabelTTF)->getPropertyDefault("String"), " ");
    // The order of the options is checked along with their names, so sorting or reordering them
    // counts as a change.
    EXPECT_THAT(setOf(kGUIScrollView)->getPropertyByName("Direction")->getOptionSelect(),
                ElementsAre("kCCScrollViewDirectionHorizontal", "kCCScrollViewDirectionVertical",
                            "kCCScrollViewDirectionBoth"));
    EXPECT_THAT(button->getPropertyByName("TouchMode")->getOptionSelect(),
                ElementsAre("kCCTouchesAllAtOnce", "kCCTouchesOneByOne"));
    EXPECT_EQ(setOf(kGUIEditbox)->getPropertyByName("ReturnType")->getOptionSelect().size(), 5u);
}

TEST_F(Properties, LogOnlyUnknownNamesAndRefusedRegistrations) {
    PropertySet* set = setOf(kGUIControl);
    Ref<myCCNode> control = fresh(kGUIControl);
    // Discards what setup and control creation logged, so that the next take shows only what the
    // refused write produces.
    capture.take();
    set->setProperty(control, "zorder", "3");
    EXPECT_THAT(capture.take(), HasSubstr("There is no Property named 'zorder' available in the set."));
    // An unknown name reads as an empty string, which is also a legal value of real properties
    // such as SelectedSprite. Callers that must tell the two apart need isPropertyPresent.
    EXPECT_EQ(set->getProperty(control, "nothing"), "");
    // A missing property is not reported as being at its default, so a false result does not prove
    // that a value was changed.
    EXPECT_FALSE(set->isPropertyDefault(control, "nothing"));
    capture.take();
    // Removing an unknown name has to be tolerated. No message is expected from it; the check
    // below looks only for the complaint about the null pointer.
    set->removeProperty("nothing");
    set->addProperty(nullptr);
    EXPECT_THAT(capture.take(), HasSubstr("The given Property object pointer is invalid."));
    // A second property of a name stays the caller's.
    Property* first = set->getPropertyByName("Visible");
    // This object lives on the stack while the set is shared and outlives the test. If the set
    // kept the pointer, it would dangle as soon as the test returned.
    DeclaredProperty second({"Visible", "", kShowText, {}}, kClassOwn);
    set->addProperty(&second);
    EXPECT_THAT(capture.take(), HasSubstr("A Property named 'Visible' already exists in the PropertySet."));
    // The lookup still returns the earlier pointer, so a refused registration neither replaces nor
    // removes the property that holds the name.
    EXPECT_EQ(set->getPropertyByName("Visible"), first);
    // The write of "3" to "zorder" at the start of the test must not have reached the real Zorder
    // property, so the node still has 0.
    EXPECT_EQ(control->getZOrder(), 0);
}

/// Writes back what it reads: every property of every set, on a fresh control of the set's type. Three options
/// are set by number and read by name, and the touch priority is set as one attribute and read as another.
TEST_F(Properties, EveryPropertyOfEverySetReadsBackWhatItWrites) {
    const std::vector<std::string> asymmetric{"InputFlag", "InputMode", "ReturnType", "TouchPriority"};
    int checked = 0;
    // The types come from the factory manager and not from a list in this test, so a newly
    // registered type is covered at once and must have a property set.
    for (GUIType type : CCControlFactoryManager::shareCCControlFactoryMgr()->getRegisterTypeArray()) {
        PropertySet* set = setOf(type);
        // Stops the test here, since the loop below would dereference the null set.
        ASSERT_NE(set, nullptr) << type;
        for (const std::string& name : set->getPropertyNameArray()) {
            // A new control for each property keeps writes apart. With a shared one, setting a
            // font could alter the size property that is read next.
            Ref<myCCNode> control = fresh(type);
            ASSERT_TRUE(control) << type;
            const std::string written = set->getProperty(control, name);
            // Has to be asked before the write. It ties isPropertyDefault to a plain text
            // comparison with the declared default, whichever way the result falls for a given
            // property.
            EXPECT_EQ(set->isPropertyDefault(control, name), written == set->getPropertyDefault(name))
                << type << " " << name;
            set->setProperty(control, name, written);
            // The asymmetric names are still read, written and counted; only the final comparison
            // is skipped. InputMode shows why: "2" reads back as kEditBoxInputModeNumeric, but
            // writing that name gives kEditBoxInputModeAny, because the setter expects a number.
            if (std::find(asymmetric.begin(), asymmetric.end(), name) == asymmetric.end()) {
                EXPECT_EQ(set->getProperty(control, name), written) << type << " " << name;
            }
            ++checked;
        }
    }
    // The sum of the sizes in the first test: 23 + 18 + 27 + 17 + 57 + 57 + 45 + 46 + 29 + 24 + 31
    // + 30 + 15 = 419. It proves that the loops did not skip a type or run over empty sets.
    EXPECT_EQ(checked, 419);
}

/// Values as layout files give them: each row sets its values in order on a fresh control of the type and reads
/// one property back.
TEST_F(Properties, ApplyValueTextsAsLayoutFilesGiveThem) {
    struct Row {
        GUIType type;
        // Applied from first to last, and the order can matter. On a button, a title size of 24
        // followed by a font reads 12.000000, while the font followed by 24 keeps 24.000000. An
        // empty list reads the control as it was made.
        std::vector<std::pair<std::string, std::string>> values;
        // May name another property than the ones written, to show side effects: a slider whose
        // MinimumValue becomes 5 reads 6.000000 as its MaximumValue, and a normal button title
        // also shows as the selected title.
        std::string read;
        // The exact text, not a numeric value. Floating-point values carry six decimals, and
        // colors are eight uppercase hex digits with the alpha first, so "ffffff" is expected back
        // as "FFFFFFFF".
        std::string expected;
    };
    // Unreadable text has two outcomes. Numbers, points and colors are overwritten with zero:
    // Position "{3, 4}" and then "12.5, -4" without braces reads as zeros, and a bad color becomes
    // FF000000. Some choices keep their earlier value instead: HorizontalAlignment stays
    // right-aligned after "right", and Direction stays as it was after "both". Opacity keeps the
    // low byte of a number that fits its parser, so 300 gives 300 - 256 = 44, -1 gives 255 and 256
    // gives 0.
    const Row rows[] = {
        {kGUIControl, {{"Zorder", "3"}}, "Zorder", "3"},
        {kGUIControl, {{"Zorder", "x"}}, "Zorder", "0"},
        {kGUIControl, {{"ScaleX", "2"}}, "ScaleX", "2.000000"},
        {kGUIControl, {{"ScaleX", "1.0004"}}, "ScaleX", "1.000000"},
        // A number past its type or not finite is no number.
        {kGUIControl, {{"Zorder", "3000000000"}}, "Zorder", "0"},
        {kGUIControl, {{"Zorder", "-0"}}, "Zorder", "0"},
        {kGUIControl, {{"ScaleX", "nan"}}, "ScaleX", "0.000000"},
        {kGUIControl, {{"ScaleX", "1e39"}}, "ScaleX", "0.000000"},
        {kGUIControl, {{"ScaleX", "0x10"}}, "ScaleX", "0.000000"},
        {kGUIControl, {{"Position", "{nan, -1e39}"}}, "Position", "{0.000000, 0.000000}"},
        {kGUIControl, {{"Opacity", "4294967296"}}, "Opacity", "0"},
        {kGUISlider, {{"Value", "0.5"}, {"Value", "-inf"}}, "Value", "0.000000"},
        {kGUIScrollView, {{"CellNum", "4294967295"}}, "CellNum", "0"},
        // A negative count would be four billion cells: it is held to what a list lays out.
        {kGUIScrollView, {{"CellNum", "-1"}}, "CellNum", "1048576"},
        {kGUIControl, {{"Position", "{12.5, -4}"}}, "Position", "{12.500000, -4.000000}"},
        {kGUIControl, {{"Position", "{3, 4}"}, {"Position", "12.5, -4"}}, "Position", "{0.000000, 0.000000}"},
        {kGUIControl, {{"AnchorPoint", "pos{0,1}"}}, "AnchorPoint", "{0.000000, 1.000000}"},
        {kGUIControl, {{"Visible", "hidden"}}, "Visible", "false"},
        {kGUIControl, {{"Visible", "no"}, {"Visible", "Yes"}}, "Visible", "true"},
        {kGUIControl, {{"TouchMode", "anything"}}, "TouchMode", "kCCTouchesOneByOne"},
        {kGUIControl, {{"TouchMode", ""}, {"TouchMode", "kCCTouchesAllAtOnce"}}, "TouchMode", "kCCTouchesAllAtOnce"},
        {kGUIControl, {{"Opacity", "300"}}, "Opacity", "44"},
        {kGUIControl, {{"Opacity", "-1"}}, "Opacity", "255"},
        {kGUIControl, {{"Color", "FF00FF00"}}, "Color", "FF00FF00"},
        {kGUIControl, {{"Color", "ffffff"}, {"Color", "#00FF00"}}, "Color", "FF000000"},
        {kGUIControl, {{"Color", "ffffff"}}, "Color", "FFFFFFFF"},
        // Digits only: no prefix and no sign.
        {kGUIControl, {{"Color", "ffffff"}, {"Color", "0xFF0000"}}, "Color", "FF000000"},
        {kGUIControl, {{"Color", "ffffff"}, {"Color", "-1"}}, "Color", "FF000000"},
        {kGUIControl, {{"Color", "ffffff"}, {"Color", "+FF"}}, "Color", "FF000000"},
        {kGUIControl, {{"Color", " \t00FF00"}}, "Color", "FF00FF00"},
        {kGUIControl, {{"Enabled", "maybe"}}, "Enabled", "false"},
        {kGUISprite, {{"FlipX", "yes"}}, "FlipX", "true"},
        {kGUISprite, {{"Opacity", "128"}}, "Opacity", "128"},
        {kGUISprite, {}, "Image", ":"},
        {kGUISprite, {{"Image", "ui_main:icon_gold"}}, "Image", "ui_main:icon_gold"},
        {kGUISprite, {{"Image", "ui::btn"}}, "Image", "ui:btn"},
        {kGUISprite, {{"Image", "ui"}, {"Image", "a:b:c"}, {"Image", ""}}, "Image", ":"},
        {kGUILabelTTF, {{"String", "Hello"}}, "String", "Hello"},
        {kGUILabelTTF,
         {{"HorizontalAlignment", "kCCTextAlignmentRight"}},
         "HorizontalAlignment",
         "kCCTextAlignmentRight"},
        {kGUILabelTTF,
         {{"HorizontalAlignment", "kCCTextAlignmentRight"}, {"HorizontalAlignment", "right"}},
         "HorizontalAlignment",
         "kCCTextAlignmentRight"},
        {kGUILabelTTF,
         {{"VerticalAlignment", "kCCVerticalTextAlignmentBottom"}},
         "VerticalAlignment",
         "kCCVerticalTextAlignmentBottom"},
        {kGUILabelTTF, {{"ShadowOpacity", "abc"}}, "ShadowOpacity", "0.000000"},
        {kGUILabelTTF, {{"ShadowColor", "FF102030"}}, "ShadowColor", "FF102030"},
        {kGUILabelTTF, {{"FontColor", "FF0000"}}, "FontColor", "FFFF0000"},
        {kGUILabelTTF, {{"FontColor", "#FF0000"}}, "FontColor", "FF000000"},
        {kGUILabelTTF, {{"Dimensions", "{200, 0}"}}, "Dimensions", "{200.000000, 0.000000}"},
        {kGUILabelTTF, {{"FontWeight", "700"}}, "FontWeight", "700"},
        {kGUIScale9Sprite, {{"PreferredSize", "{120, 40}"}}, "PreferredSize", "{120.000000, 40.000000}"},
        {kGUIScale9Sprite, {{"Opacity", "256"}}, "Opacity", "0"},
        {kGUIButton, {{"HorizontalMargin", "20"}}, "VerticalMargin", "2"},
        {kGUIButton, {{"HorizontalMargin", "20"}, {"VerticalMargin", "6"}}, "HorizontalMargin", "20"},
        {kGUIButton, {{"StateHighlightedTitle", "Go"}}, "StateHighlightedTitle", "Go"},
        {kGUIButton, {{"StateHighlightedTitle", "Go"}}, "StateDisabledTitle", ""},
        {kGUIButton, {{"StateNormalTitle", "Ok"}}, "StateSelectedTitle", "Ok"},
        {kGUIButton, {{"StateSelectedTitleColor", "FF0000FF"}}, "StateSelectedTitleColor", "FF0000FF"},
        {kGUIButton, {}, "StateNormalTitleColor", "FFFFFFFF"},
        {kGUIButton, {{"ButtonTitleStrokeSize", "3"}, {"ButtonTitleStrokeSize", "0"}}, "ButtonTitleStrokeSize", "3"},
        {kGUIButton, {}, "StateNormalBackgroundSprite", ""},
        {kGUIButton, {{"StateNormalBackgroundSprite", "ui:btn_red"}}, "StateNormalBackgroundSprite", "ui:btn_red"},
        {kGUIScale9Sprite, {{"Image", "ui:frame"}}, "Image", "ui:frame"},
        {kGUIButton,
         {{"StateNormalTitleSize", "24"}, {"StateNormalTitleFont", "Arial"}},
         "StateNormalTitleSize",
         "12.000000"},
        {kGUIButton,
         {{"StateNormalTitleFont", "Arial"}, {"StateNormalTitleSize", "24"}},
         "StateNormalTitleSize",
         "24.000000"},
        {kGUIButton,
         {{"PreferredSize", "{120, 40}"}, {"AdjustBackgroundImage", "true"}},
         "AdjustBackgroundImage",
         "true"},
        {kGUISpriteButton, {{"HorizontalMargin", "20"}}, "HorizontalMargin", "20"},
        {kGUISpriteButton, {}, "StateNormalBackgroundSprite", ""},
        {kGUISpriteButton,
         {{"StateNormalBackgroundSprite", "ui:btn_blue"}},
         "StateNormalBackgroundSprite",
         "ui:btn_blue"},
        {kGUISpriteButton,
         {{"StateNormalBackgroundSprite", "ui:btn_blue"}},
         "StateDisabledBackgroundSprite",
         "ui:btn_blue"},
        {kGUICheckButton, {{"TextInterval", "8"}, {"TextInterval", "abc"}}, "TextInterval", "0"},
        {kGUICheckButton, {{"StateSelectedTitleColor", "#00FF00"}}, "StateSelectedTitleColor", "FF000000"},
        {kGUICheckButton, {}, "SelectedSprite", ""},
        {kGUICheckButton, {{"SelectedSprite", "ui_common:tick"}}, "SelectedSprite", "ui_common:tick"},
        {kGUICheckButton,
         {{"StateHighlightedBackgroundSprite", "ui_common:box_on"}, {"StateHighlightedBackgroundSprite", "box_on"}},
         "StateHighlightedBackgroundSprite",
         "ui_common:box_on"},
        {kGUIRadioButton, {{"GroupIDProperty", "3"}}, "GroupIDProperty", "3"},
        {kGUIEditbox, {{"InputMode", "2"}}, "InputMode", "kEditBoxInputModeNumeric"},
        {kGUIEditbox, {{"InputMode", "kEditBoxInputModeNumeric"}}, "InputMode", "kEditBoxInputModeAny"},
        {kGUIEditbox, {{"InputFlag", "password"}}, "InputFlag", "kEditBoxInputFlagPassword"},
        {kGUIEditbox, {{"InputFlag", "9"}}, "InputFlag", ""},
        {kGUIEditbox, {{"ReturnType", " 3"}}, "ReturnType", "kKeyboardReturnTypeSearch"},
        {kGUIEditbox, {{"MaxLength", "16"}}, "MaxLength", "16"},
        {kGUIEditbox, {{"Text", "abc"}, {"PlaceHolder", "name"}}, "Text", "abc"},
        {kGUISwitch, {{"On", "false"}}, "On", "false"},
        {kGUISlider, {{"MinimumValue", "5"}}, "MaximumValue", "6.000000"},
        {kGUISlider, {{"MinimumValue", "5"}}, "Value", "5.000000"},
        {kGUISlider, {{"Value", "0.5"}}, "Value", "0.500000"},
        {kGUISlider, {{"Value", "7"}}, "Value", "1.000000"},
        {kGUISlider, {{"MinimumAllowedValue", "0.2"}, {"MinimumValue", "0"}}, "MinimumAllowedValue", "0.000000"},
        {kGUIScrollView,
         {{"Direction", "kCCScrollViewDirectionBoth"}, {"Direction", "both"}},
         "Direction",
         "kCCScrollViewDirectionBoth"},
        {kGUIScrollView, {{"CellNum", "12"}}, "CellNum", "12"},
        {kGUIScrollView, {{"CellNum", "12"}, {"CellNum", "abc"}}, "CellNum", "0"},
        {kGUIScrollView,
         {{"VerticalFillOrder", "kCCTableViewFillBottomUp"}},
         "VerticalFillOrder",
         "kCCTableViewFillBottomUp"},
        {kGUIScrollView, {{"ViewSize", "{80, 60}"}}, "ViewSize", "{80.000000, 60.000000}"},
        {kGUIRichLabel, {{"DefaultFontSize", "12.5"}}, "DefaultFontSize", "12.000000"},
        {kGUIRichLabel, {{"DefaultFontSize", "abc"}}, "DefaultFontSize", "0.000000"},
        {kGUIRichLabel, {{"DefaultFontName", "Arial"}}, "DefaultFontName", "Arial"},
        {kGUIRichLabel, {{"String", "<b>hi</b>"}}, "String", "<b>hi</b>"},
    };
    for (const Row& row : rows) {
        // Each row starts from its own control, so rows can be added, removed or moved without
        // affecting the others.
        Ref<myCCNode> control = fresh(row.type);
        PropertySet* set = setOf(row.type);
        for (const auto& [name, value] : row.values) set->setProperty(control, name, value);
        // A mismatch does not stop the loop. The message names the last value written, and the
        // check for an empty list is needed because back() on an empty vector is undefined.
        EXPECT_EQ(set->getProperty(control, row.read), row.expected)
            << row.type << " " << (row.values.empty() ? "" : row.values.back().first + "=" + row.values.back().second);
    }
    // A write to an unknown name only logs, so a misspelt name in a row could still read back the
    // expected text and pass. Searching the collected log catches that.
    EXPECT_EQ(capture.take().find("There is no Property"), std::string::npos) << "every name of the table exists";
}

TEST_F(Properties, FindFactoriesByTheirExactNames) {
    CCControlFactoryManager* factories = CCControlFactoryManager::shareCCControlFactoryMgr();
    EXPECT_EQ(CCControlFactoryManager::shareCCControlFactoryMgr(), factories);
    EXPECT_EQ(factories->getTypeByName("CCSwitch"), kGUISwitch);
    EXPECT_EQ(factories->getTypeByName("CCSlider"), kGUISlider);
    EXPECT_EQ(factories->getTypeByName("CCEditbox"), kGUIEditbox);
    // Near misses: a different class name, a different letter case, an empty name and a null
    // pointer. The cast gives null the type const char*, without which the list's element type
    // could not be deduced.
    for (const char* name : {"CCControlButton", "CCEditBox", "ccbutton", "", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(factories->getTypeByName(name), kGUINone) << (name ? name : "null");
    }
    EXPECT_EQ(factories->getFactory(kGUINone), nullptr);
    EXPECT_EQ(factories->getFactory(static_cast<GUIType>(14)), nullptr);

    CCControlFactory* button = factories->getFactory(kGUIButton);
    // Exists only to have an address of its own. It creates nothing, since the manager is expected
    // never to take it.
    class Other final : public CCControlFactory {
    public:
        Other() : CCControlFactory("Other") {}
        myCCNode* CreateControl() override { return nullptr; }
    } other;
    // The first factory registered for a type wins. Because `other` is a local object, a manager
    // that accepted it would hold a dangling pointer once the test ended.
    factories->AddFactory(kGUIButton, &other);
    EXPECT_EQ(factories->getFactory(kGUIButton), button);

    factories->RemoveFactory(kGUIScrollView);
    EXPECT_EQ(factories->getTypeByName("CCScrollView"), kGUINone);
    // Removing the same type twice has to be harmless: this time there is no entry left to find.
    factories->RemoveFactory(kGUIScrollView);
    // Drops the changed manager, so that the next share call builds a full one. The list below
    // includes kGUIScrollView again, which undoes the removal for later tests. The pointers taken
    // earlier are not used past this point.
    factories->release();
    CCControlFactoryManager* again = CCControlFactoryManager::shareCCControlFactoryMgr();
    EXPECT_THAT(again->getRegisterTypeArray(),
                ElementsAre(kGUIControl, kGUISprite, kGUILabelTTF, kGUIScale9Sprite, kGUIButton, kGUISpriteButton,
                            kGUICheckButton, kGUIRadioButton, kGUIEditbox, kGUISwitch, kGUISlider, kGUIScrollView,
                            kGUIRichLabel));

    // Made without a parent, removed with clean-up from one.
    Ref<myCCNode> parent = myCCNode::create();
    Ref<myCCNode> child = again->getFactory(kGUIControl)->CreateControl();
    // Without a parent there is nothing to detach from. The Ref held in `child` keeps the control
    // alive through this call, so the same object can be added to a parent next.
    again->getFactory(kGUIControl)->DestroyControl(child);
    parent->addChild(child);
    again->getFactory(kGUIControl)->DestroyControl(child);
    EXPECT_EQ(child->getParent(), nullptr);

    // A layout's rich label without markup of its own shows the sample text, unclipped.
    Ref<CCControlRichLabel> label = dynamic_cast<CCControlRichLabel*>(fresh(kGUIRichLabel).get());
    // The cast gives null if the factory made nothing or made another class. Stopping here
    // protects the dereferences below.
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getContentSize().width, 100);
    EXPECT_EQ(label->getContentSize().height, 100);
    EXPECT_EQ(label->getString(), "<b>Test</b>");
    EXPECT_FALSE(label->isClipEnabled());
}

}  // namespace
}  // namespace quellix
