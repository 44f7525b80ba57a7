/*
 * Builds control trees from XML layouts and checks the controls, their names, types, parents and
 * properties, and in one test the pixels they draw. Layouts reach the loader in two ways: parse
 * hands plain text straight to it and has the result at once, while put writes a deflated file
 * that a script loads by path and that arrives some frames later. In the second way the holder is
 * returned empty and filled afterwards, so those tests wait with waitFor before they look inside.
 * Both ways share the language table that SetUp fills.
 */
#include "extensions/controls/layout/layout_auxiliary.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "control_host.h"
#include "extensions/controls/button.h"
#include "extensions/controls/edit_box.h"
#include "extensions/controls/layout/language_manager.h"
#include "foundation/io/whole_file.h"
#include "quellix/label/label_ttf.h"
#include "resources/service/res_service.h"
#include "support/deflated_text.h"

namespace quellix {
namespace {

/// Every control type, inside a wrapper element, with a title from the language table.
constexpr const char* kEveryType = R"(<?xml version="1.0" encoding="UTF-8"?>
<Layout>
  <Window Type="CCControl" Name="root">
    <Property Name="ContentSize" Value="{400, 300}"/>
    <Window Type="CCLabelTTF" Name="label">
      <Property Name="String" Value="HHHH"/>
      <Property Name="FontSize" Value="40"/>
      <Property Name="FontColor" Value="FF0000"/>
      <Property Name="Position" Value="{-200, 0}"/>
    </Window>
    <Window Type="CCSprite" Name="sprite"><Property Name="Image" Value="ui_main:icon_gold"/></Window>
    <Window Type="CCScale9Sprite" Name="nine"><Property Name="PreferredSize" Value="{120, 40}"/></Window>
    <Window Type="CCButton" Name="ok"><Property Name="StateNormalTitle" Value="#key:title_ok#"/></Window>
    <Window Type="CCSpriteButton" Name="go"><Property Name="HorizontalMargin" Value="20"/></Window>
    <Window Type="CCCheckButton" Name="check"><Property Name="TextInterval" Value="8"/></Window>
    <Window Type="CCRadioButton" Name="radio"><Property Name="GroupIDProperty" Value="3"/></Window>
    <Window Type="CCEditbox" Name="edit"><Property Name="Text" Value="abc"/></Window>
    <Window Type="CCSwitch" Name="switch"><Property Name="On" Value="false"/></Window>
    <Window Type="CCSlider" Name="slider"><Property Name="Value" Value="0.5"/></Window>
    <Window Type="CCScrollView" Name="list"><Property Name="CellNum" Value="3"/></Window>
    <Window Type="CCControlRichLabel" Name="chat">
      <Property Name="DefaultFontSize" Value="18"/><Property Name="String" Value="&lt;b&gt;hi&lt;/b&gt; there"/>
    </Window>
  </Window>
</Layout>)";

// The host supplies the Lua state, the window and the frames; this class adds a resource folder, a
// language key and the helpers for both ways of loading.
class Layouts : public ControlHost {
protected:
    void SetUp() override {
        ControlHost::SetUp();
        start("");
        myResService* service = myResService::sharedResService();
        // The root has to be this test's directory before the pack is added below it and before a
        // file is asked for.
        service->SetGameRootPath(directory.path() + "/");
        // A pack of its own: the host's keeps the root it was made under. The engine's service outlives the test, so
        // the tests that read files run one to a process, as ctest runs them.
        service->AddDevelopFilePack(m_folder, "layouts");
        CCLanguageManager::sharedInstance()->updateStringForKey("title_ok", "好的");
    }
    void TearDown() override {
        // Drops the language table with its key, so a later test starts without it.
        CCLanguageManager::Free();
        ControlHost::TearDown();
    }

    void put(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(directory.path() + m_folder);
        // The text is stored deflated, so loading it by path also covers the inflating that parse
        // passes by.
        ASSERT_TRUE(replaceFile(directory.path() + m_folder + "/" + name, asBytes(deflated(text))));
    }
    /// Lua's text for the path of a file that `put` writes.
    std::string path(const std::string& name) const { return "'" + m_folder + "/" + name + "'"; }

    // The leading slash joins the folder to the directory's path, which is put in front without a
    // separator.
    const std::string m_folder = "/ui";
    /// Draws frames until the script's condition holds: the service reads files on a thread of its own.
    void waitFor(const std::string& condition) {
        // Gives up silently after 20000 frames; the expectation that follows the call is what
        // reports the failure.
        for (int i = 0; i < 20000 && eval(condition) != "true"; ++i) frames(1);
    }
    /// Whether some pixel of the world rectangle is plainly red.
    bool redIn(float left, float right, float bottom, float top) {
        // Looks at one point per unit in both directions and stops at the first match, so a single
        // red pixel of a glyph is enough.
        for (float y = bottom; y < top; y += 1) {
            for (float x = left; x < right; x += 1) {
                const uint32_t pixel = pixelAt(x, y);
                // Red is the top byte of the pixel, then green and blue; the lowest byte is
                // ignored. 0xFF0000FF passes, while white, 0xFFFFFFFF, fails on green.
                if ((pixel >> 24) > 200 && ((pixel >> 16) & 0xFF) < 60 && ((pixel >> 8) & 0xFF) < 60) return true;
            }
        }
        return false;
    }
    static Ref<CCControlLayoutAuxiliary> parse(const std::string& text) {
        Ref<CCControlLayoutAuxiliary> holder = CCControlLayoutAuxiliary::create();
        // The result is not checked here: the holder is returned even when nothing was built, and
        // callers look at its root.
        CCControlLayoutAuxiliary::LoadControlLayoutforData(reinterpret_cast<const unsigned char*>(text.data()),
                                                           static_cast<int32_t>(text.size()), holder);
        return holder;
    }
};

// Follows one layout through its whole life: an empty holder, the arrival of the file, every
// control's type and property, a clone, and the drawing of both windows.
TEST_F(Layouts, BuildEveryTypeFromADeflatedFileForTheScriptAndCloneIt) {
    put("all.xml", kEveryType);
    // none.xml is never written, so its handler must not run and its holder must stay empty.
    run("allPath = " + path("all.xml") + " nonePath = " + path("none.xml"));
    run(R"(
        -- Holders are autoreleased: scripts keep what they use.
        holder = CCControlLayoutAuxiliary:LoadControlLayoutforfile(allPath, function(h) loaded = h end)
        holder:retain()
        missing = CCControlLayoutAuxiliary:LoadControlLayoutforfile(nonePath, function(h) wrong = h end)
        missing:retain()
        function control(h, name, class) return tolua.cast(h:getControl(name), class) end
    )");
    // The call returns before the file is read, so the holder has no root yet and there is nothing
    // to clone.
    EXPECT_EQ(eval("holder:getRootCtrl()"), "nil") << "empty until the file arrives";
    EXPECT_EQ(eval("holder:clone()"), "nil");
    waitFor("loaded ~= nil");
    // The handler must be given the very holder that the call returned. On failure the message
    // shows the value and the captured log.
    ASSERT_EQ(eval("loaded == holder"), "true") << eval("loaded") << capture.take();
    EXPECT_EQ(eval("wrong"), "nil");
    EXPECT_EQ(eval("missing:getRootCtrl()"), "nil");

    // The layout names thirteen controls; all but the root are its direct children.
    EXPECT_EQ(eval("holder:getRootCtrl():getChildrenCount()"), "12");
    // The numbers are the type codes that scripts see, listed here in rising order from the root's
    // 1.
    const std::pair<const char*, int> types[] = {
        {"root", 1},  {"sprite", 2}, {"label", 3},   {"nine", 4},    {"ok", 5},    {"go", 6},   {"check", 7},
        {"radio", 8}, {"edit", 9},   {"switch", 10}, {"slider", 11}, {"list", 12}, {"chat", 13}};
    for (const auto& [name, type] : types) {
        EXPECT_EQ(eval(std::string("holder:getControlType('") + name + "')"), std::to_string(type)) << name;
    }
    // The title was written as a language key and is looked up while the layout is built, in the
    // table that SetUp filled.
    EXPECT_EQ(eval("control(holder, 'ok', 'CCControlButton'):getTitleForState(1):getCString()"), "好的");
    EXPECT_EQ(eval("control(holder, 'label', 'CCLabelTTF'):getString()"), "HHHH");
    // The entities of the attribute are decoded first, so the rich label receives real tags.
    EXPECT_EQ(eval("control(holder, 'chat', 'CCControlRichLabel'):getString()"), "<b>hi</b> there");
    EXPECT_EQ(eval("control(holder, 'chat', 'CCControlRichLabel'):getDefaultFontSize()"), "18");
    EXPECT_EQ(eval("control(holder, 'slider', 'CCControlSlider'):getValue()"), "0.5");
    EXPECT_EQ(eval("control(holder, 'switch', 'CCControlSwitch'):isOn()"), "false");
    EXPECT_EQ(eval("control(holder, 'edit', 'CCEditBox'):getText()"), "abc");
    EXPECT_EQ(eval("holder:getControl('nothing')"), "nil");

    // The label draws its text in its colour; the clone is a window of its own.
    run(R"(
        root:addChild(holder:getRootCtrl())
        copy = holder:clone()
        copy:retain()
        copy:getRootCtrl():setPosition(CCPoint(400, 0))
        root:addChild(copy:getRootCtrl())
    )");
    // The clone has controls of its own under the same names. The checks below depend on this,
    // because they change one window and look at the other.
    EXPECT_EQ(eval("copy:getControl('ok') ~= holder:getControl('ok')"), "true");
    EXPECT_EQ(eval("control(copy, 'ok', 'CCControlButton'):getTitleForState(1):getCString()"), "好的");
    frames(2);
    saveFrame("layout_every_type.png");
    // The label sits at x = -200 in a window at the origin, so its red text is looked for between
    // -300 and -100. The clone is moved 400 to the right, which puts its label between 100 and
    // 300.
    EXPECT_TRUE(redIn(-300, -100, -40, 40)) << "the window's label";
    EXPECT_TRUE(redIn(100, 300, -40, 40)) << "the clone's label";
    // Hides the label of the clone only, and gives back the references taken with retain. The
    // first window must go on drawing after its holder is released, as it is a child of the root
    // node.
    run("copy:getControl('label'):setVisible(false) holder:release() missing:release()");
    frames(2);
    EXPECT_TRUE(redIn(-300, -100, -40, 40));
    EXPECT_FALSE(redIn(100, 300, -40, 40));
}

// Each value is tried twice: as a button title, where a key is looked up, and as the text of an
// edit box, where it must stay as written.
TEST_F(Layouts, ResolveLanguageKeysOnlyInTitlesAndKeepValuesAsTheParserDelimitsThem) {
    struct Row {
        const char* value;
        std::string title;
    };
    // A key counts only with its closing #. An unknown key gives an empty title, and text after
    // the closing # is dropped. Of the entities, &lt; &gt; and &quot; are decoded, but &amp; stays
    // as it is.
    const Row rows[] = {
        {"#key:title_ok#", "好的"},
        {"#key:missing#", ""},
        {"#key:title_ok", "#key:title_ok"},
        {"#key:title_ok#tail", "好的"},
        {"#key:", "#key:"},
        {"a &amp; b &lt;c&gt; &quot;d&quot;", "a &amp; b <c> \"d\""},
    };
    for (const Row& row : rows) {
        const std::string value = row.value;
        // The comment after the root element checks that trailing content does not disturb what
        // was built.
        Ref<CCControlLayoutAuxiliary> holder =
            parse("<Window Type=\"CCButton\" Name=\"b\"><Property Name=\"StateSelectedTitle\" Value=\"" + value +
                  "\"/></Window><!-- -->");
        auto* button = dynamic_cast<CCControlButton*>(holder->getRootCtrl());
        ASSERT_NE(button, nullptr) << value;
        EXPECT_EQ(button->getTitleTextForState(CCControlStateSelected), row.title) << value;
        Ref<CCControlLayoutAuxiliary> edit =
            parse("<Window Type=\"CCEditbox\" Name=\"e\"><Property Name=\"Text\" Value=\"" + value + "\"/></Window>");
        // Where the title was a translation or empty, the edit box must show the raw value:
        // #key:missing# stays #key:missing#. In the other rows no key was resolved, so both
        // controls hold the same text, with its entities decoded alike.
        EXPECT_EQ(std::string(dynamic_cast<CCEditBox*>(edit->getRootCtrl())->getText()),
                  row.title == "好的" || row.title.empty() ? value : row.title)
            << "not a title: " << value;
    }
    // A single-quoted value runs to its own quote.
    Ref<CCControlLayoutAuxiliary> quoted =
        parse(R"(<Window Type='CCLabelTTF' Name='l'><Property Name='String' Value='say "hi"'/></Window>)");
    // Double quotes inside a value in single quotes belong to the text.
    EXPECT_STREQ(dynamic_cast<CCLabelTTF*>(quoted->getRootCtrl())->getString(), "say \"hi\"");
}

TEST_F(Layouts, KeepTheFirstOfANameAndLetAChildOfAnUnknownTypeStandAlone) {
    // The root also carries a property that no control knows; it is passed over and the rest is
    // still built.
    Ref<CCControlLayoutAuxiliary> holder = parse(R"(
        <Window Type="CCControl" Name="root">
          <Property Name="Nothing" Value="1"/>
          <Window Type="CCButton" Name="twin"><Property Name="Zorder" Value="2"/></Window>
          <Window Type="CCButton" Name="twin"/>
          <Window Type="CCButton" Name=""/>
          <Window Type="CCButton" Name=""/>
          <Window Type="CCUnknown" Name="ghost">
            <Window Type="CCLabelTTF" Name="orphan"><Property Name="String" Value="alone"/></Window>
            <Window Type="CCLabelTTF" Name="nested"/>
          </Window>
          <Window Type="CCLabelTTF" Name="after"/>
        </Window>)");
    myCCNode* root = holder->getRootCtrl();
    ASSERT_NE(root, nullptr);
    // The first twin has order 2 and the second sets none, so the 2 shows which one was kept.
    EXPECT_EQ(holder->getControl("twin")->getZOrder(), 2);
    // An empty name is a name like any other: the first button with it is kept and can be found,
    // the second is a duplicate.
    EXPECT_TRUE(holder->isControlPresent(""));
    // An element of unknown type leaves no entry under its name, but its children are still read.
    EXPECT_FALSE(holder->isControlPresent("ghost"));
    // A null name is answered with false.
    EXPECT_FALSE(holder->isControlPresent(nullptr));
    myCCNode* orphan = holder->getControl("orphan");
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->getParent(), nullptr) << "its level had no control to join";
    EXPECT_STREQ(dynamic_cast<CCLabelTTF*>(orphan)->getString(), "alone");
    // The orphan's end went back to the root's level, so its sibling and what follows join the root.
    EXPECT_EQ(holder->getControl("nested")->getParent(), root);
    EXPECT_EQ(holder->getControl("after")->getParent(), root);
    // twin, the first unnamed button, nested and after.
    EXPECT_EQ(root->getChildrenCount(), 4u);
    // Though it has no parent, the orphan is registered with its type and can be reached through
    // the holder.
    EXPECT_EQ(holder->getControlType("orphan"), kGUILabelTTF);
}

TEST_F(Layouts, ReadElementsAndAttributesByTheirLocalNames) {
    // The reader is namespace-aware: a prefix, declared or on the attributes too, names the same elements.
    Ref<CCControlLayoutAuxiliary> holder =
        parse(R"(<ui:Window xmlns:ui="urn:quellix:layout" Type="CCControl" Name="root">
          <ui:Window ui:Type="CCLabelTTF" ui:Name="label"><ui:Property Name="String" ui:Value="hi"/></ui:Window>
          <Window Type="CCLabelTTF" Name="plain"/>
        </ui:Window>)");
    myCCNode* root = holder->getRootCtrl();
    ASSERT_NE(root, nullptr);
    auto* label = dynamic_cast<CCLabelTTF*>(holder->getControl("label"));
    ASSERT_NE(label, nullptr);
    // Both the prefixed property element and its prefixed Value attribute were understood, or the
    // text would be missing.
    EXPECT_STREQ(label->getString(), "hi");
    EXPECT_EQ(label->getParent(), root);
    // An element without the prefix joins the same tree as those with it.
    EXPECT_EQ(holder->getControl("plain")->getParent(), root);
}

TEST_F(Layouts, KeepWhatACutFileBuiltAndBuildNothingWithoutARoot) {
    const std::string whole =
        R"(<Window Type="CCControl" Name="root"><Window Type="CCSlider" Name="s"><Property Name="Value" Value="0.5"/></Window><Window Type="CCSwitch" Name="w"/></Window>)";
    // Ten characters into the switch's tag leaves "<Window Ty", so the text breaks off inside an
    // attribute name. The slider before it is complete, but the root's end tag never comes.
    const std::string cut = whole.substr(0, whole.find("<Window Type=\"CCSwitch\"") + 10);
    Ref<CCControlLayoutAuxiliary> holder = parse(cut);
    ASSERT_NE(holder->getRootCtrl(), nullptr);
    EXPECT_NE(holder->getControl("s"), nullptr);
    // An element whose tag was not read to its end makes no control.
    EXPECT_EQ(holder->getControl("w"), nullptr);

    // Four ways to have no root: a property outside a window, a tag that breaks off, a root of
    // unknown type, and an empty text. In each the loader returns false and leaves the holder as
    // it was created, so there is nothing to clone.
    for (const std::string& text : {std::string("<Property Name=\"Zorder\" Value=\"3\"/>"), std::string("<Window"),
                                    std::string("<Window Type=\"CCNothing\" Name=\"x\"/>"), std::string()}) {
        Ref<CCControlLayoutAuxiliary> empty = CCControlLayoutAuxiliary::create();
        EXPECT_FALSE(CCControlLayoutAuxiliary::LoadControlLayoutforData(
            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int32_t>(text.size()), empty))
            << text;
        EXPECT_EQ(empty->getRootCtrl(), nullptr);
        EXPECT_EQ(empty->clone(), nullptr);
    }
}

// Whether the handler is called depends on the root alone: a file that breaks off after its root
// counts as loaded, a complete file with an unknown root does not.
TEST_F(Layouts, CallNoHandlerForAFileWithoutARootAndCallItForACutFileWithOne) {
    // Neither window is closed, yet both start tags are complete, so root and b are built.
    put("cut.xml", R"(<Window Type="CCControl" Name="root"><Window Type="CCButton" Name="b">)");
    put("bad.xml", R"(<Window Type="CCWhat" Name="root"/>)");
    run("cutPath = " + path("cut.xml") + " badPath = " + path("bad.xml"));
    run(R"(
        calls = ''
        cut = CCControlLayoutAuxiliary:LoadControlLayoutforfile(cutPath, function(h) calls = calls .. 'cut ' end)
        bad = CCControlLayoutAuxiliary:LoadControlLayoutforfile(badPath, function(h) calls = calls .. 'bad ' end)
        cut:retain()
        bad:retain()
    )");
    waitFor("calls ~= ''");
    // The wait ends with the first call, from either file. A few more frames give a wrong call for
    // bad.xml the chance to show up in the text.
    frames(5);
    EXPECT_EQ(eval("calls"), "cut ");
    EXPECT_EQ(eval("cut:getControl('b') ~= nil"), "true");
    // The holder itself exists, as the script could retain it, but it never received a root.
    EXPECT_EQ(eval("bad:clone()"), "nil");
}

}  // namespace
}  // namespace quellix
