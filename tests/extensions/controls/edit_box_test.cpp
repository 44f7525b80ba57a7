/*
 * Tests the edit box from the tap that opens its dialog to the events that follow the answer. The
 * script's handler notes each event with the text the box held at that moment, so one expected
 * string checks both order and content. Tests that need what is drawn, not what the script sees,
 * look up the C++ box in the running scene.
 */
#include "extensions/controls/edit_box.h"

#include <gmock/gmock.h>

#include "control_host.h"
#include "quellix/base/director.h"
#include "quellix/label/label_ttf.h"
#include "quellix/scene/scene.h"

namespace quellix {
namespace {

using EditBoxes = ControlHost;

/// The first node of the type in the running scene.
template <class T>
T* findNode(myCCNode* node) {
    // The search goes depth first and tries the node itself before its children; without a match
    // it gives null.
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (CCObject* child : *node->getChildren()) {
        if (T* found = findNode<T>(static_cast<myCCNode*>(child))) return found;
    }
    return nullptr;
}

std::string shownText() {
    auto* box = findNode<CCEditBox>(myCCDirector::sharedDirector()->getRunningScene());
    // This is the label's text, which differs from the box's own text once a password is hidden.
    return box ? static_cast<CCEditBoxImplAndroid*>(box->getEditor())->getTextLabel()->getString() : "(no box)";
}

// The box sits in a layer of its own, so that a test can close the whole window by removing that
// layer.
constexpr const char* kEditBox = R"(
    window = CCLayer:create()
    root:addChild(window)
    box = CCEditBox:create(CCSize(200, 40), CCScale9Sprite:create(DIR .. '/nine.png'))
    box:setPosition(CCPoint(0, 0))
    box:setPlaceHolder('Name')
    box:setText('old')
    window:addChild(box)
    box:registerEditBoxScriptHandler(function(event, sender)
        note(event .. ':' .. sender:getText())
    end)
)";

TEST_F(EditBoxes, OpenTheDialogOnATapAndReportTheAnswerInOrder) {
    start(kEditBox);
    // A release outside opens nothing.
    down(0, 0);
    up(300, 0);
    EXPECT_EQ(pendingDialog(), "");
    tap(0, 0);
    EXPECT_EQ(eval("logged()"), "6:old");
    EXPECT_EQ(pendingDialog(), "old");
    answerDialog("Ærøskøbing");
    // All three events carry the new text, so it must be set before the first of them is sent.
    EXPECT_EQ(eval("logged()"), "8:Ærøskøbing 7:Ærøskøbing 9:Ærøskøbing");
    EXPECT_EQ(eval("box:getText()"), "Ærøskøbing");
}

TEST_F(EditBoxes, TakeWhatAPersonTypesIntoTheHostsDialog) {
    start(kEditBox);
    JNIEnv* env = host.env();
    jclass type = env->FindClass("org/quellix/host/HostEditDialog");
    ASSERT_NE(type, nullptr);
    jstring title = env->NewStringUTF("Talvera");
    jobject dialog = env->NewObject(type, env->GetMethodID(type, "<init>", "(Ljava/lang/String;)V"), title);
    auto call = [&](const char* method) { env->CallVoidMethod(dialog, env->GetMethodID(type, method, "()V")); };
    auto type_ = [&](const char* text) {
        jstring typed = env->NewStringUTF(text);
        env->CallVoidMethod(dialog, env->GetMethodID(type, "type", "(Ljava/lang/String;)V"), typed);
        env->DeleteLocalRef(typed);
    };
    tap(0, 0);
    call("poll");
    // The dialog starts with "old": typing makes "oldabc", erasing "oldab", and the last letter
    // "oldabé", which enter sends.
    type_("abc");
    call("erase");
    type_("é");
    call("enter");
    // A Java exception does not stop C++ code; it stays pending until somebody asks for it.
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(eval("logged()"), "6:old 8:oldabé 7:oldabé 9:oldabé");
    EXPECT_EQ(pendingDialog(), "");
    env->DeleteLocalRef(dialog);
    env->DeleteLocalRef(title);
    env->DeleteLocalRef(type);
}

TEST_F(EditBoxes, DropAnAnswerThatComesAfterTheirWindowClosed) {
    start(kEditBox);
    tap(0, 0);
    EXPECT_EQ(pendingDialog(), "old");
    // Clearing the globals and collecting garbage drops the script's own hold on the box, which
    // would otherwise keep it alive.
    run("window:removeFromParent() window = nil box = nil collectgarbage()");
    frames(2);
    answerDialog("late");
    EXPECT_EQ(eval("logged()"), "6:old");
}

TEST_F(EditBoxes, HideAPasswordSetBeforeItsFlagOneMarkForEachCharacter) {
    start(kEditBox);
    EXPECT_EQ(shownText(), "old");
    // The word has 8 characters in 10 bytes, so a count of bytes would show two marks too many.
    run("box:setText('pässwörd') box:setInputFlag(kEditBoxInputFlagPassword)");
    frames(1);
    EXPECT_EQ(eval("box:getText()"), "pässwörd");
    EXPECT_EQ(shownText(), "●●●●●●●●");
    run("box:setText('')");
    EXPECT_EQ(shownText(), "");
}

TEST_F(EditBoxes, ShowOnlyTheBeginningOfALongTextAlsoAfterAFontChange) {
    start(kEditBox);
    run("box:setText(string.rep('wide text ', 20))");
    frames(1);
    auto* box = findNode<CCEditBox>(myCCDirector::sharedDirector()->getRunningScene());
    CCLabelTTF* label = static_cast<CCEditBoxImplAndroid*>(box->getEditor())->getTextLabel();
    // The text is 200 characters long, but the label shows only 190 points of it, 10 less than the
    // box's width.
    EXPECT_EQ(label->getTextureRect().size.width, 190);
    run("box:setFont('Arial', 30)");
    frames(1);
    EXPECT_EQ(label->getTextureRect().size.width, 190);
}

TEST_F(EditBoxes, CopyAFontSizeThatAScriptsNumberHeldToIntsEnd) {
    start(kEditBox);
    // No int can hold 1e300, and converting it unchecked is undefined, so the size must be limited
    // before it is stored and copied.
    run("box:setFont('Arial', 1e300)");
    auto* box = findNode<CCEditBox>(myCCDirector::sharedDirector()->getRunningScene());
    const Ref<CCEditBox> copy = dynamic_cast<CCEditBox*>(box->clone(nullptr));
    ASSERT_TRUE(copy);
    EXPECT_STREQ(copy->getText(), "old");
}

}  // namespace
}  // namespace quellix
