// Typing into a text field and the director's statistics labels, through the library's JNI entries.
#include <gmock/gmock.h>

#include <string>

#include "quellix/base/director.h"
#include "quellix/input/ime_dispatcher.h"
#include "quellix/label/text_field_ttf.h"
#include "quellix/platform/application.h"
#include "quellix/platform/egl_view.h"
#include "quellix/scene/scene.h"
#include "shell/composition.h"
#include "support/engine_host.h"
#include "support/jvm.h"

namespace quellix {
namespace {

/// A scene with one text field, and the statistics shown.
class FieldApplication : public CCApplication {
public:
    // Setting the field pointer here lets the tests reach the field after host.init() has launched
    // the application.
    bool applicationDidFinishLaunching() override {
        myCCDirector* director = myCCDirector::sharedDirector();
        director->setOpenGLView(CCEGLView::sharedOpenGLView());
        director->setDisplayStats(true);
        myCCScene* scene = myCCScene::create();
        field = myCCTextFieldTTF::textFieldWithPlaceHolder("name", "黑体", 24);
        scene->addChild(field);
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    // A plain pointer to a child of the running scene, valid only as long as that scene keeps the
    // field.
    myCCTextFieldTTF* field = nullptr;
};

class TextEntry : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.gl());
        composeSubsystems();
        CCApplication::setFactory([this] { return application = new FieldApplication; });
    }
    // The factory captures this fixture, so it has to go before the fixture does, or a later
    // launch would write through a dangling pointer.
    void TearDown() override { CCApplication::setFactory(nullptr); }

    void type(const char16_t* text) {
        JNIEnv* env = host.env();
        // NewString takes UTF-16 units and their number, so the text passes unchanged and needs no
        // conversion.
        jstring typed = env->NewString(reinterpret_cast<const jchar*>(text), std::char_traits<char16_t>::length(text));
        EXPECT_TRUE(
            host.callStatic("org/quellix/lib/QuellixRenderer", "nativeInsertText", "(Ljava/lang/String;)V", typed));
        // Local references are not freed until the thread returns to Java or detaches, so a test
        // that types often would pile them up.
        env->DeleteLocalRef(typed);
    }
    void deleteBackward() {
        EXPECT_TRUE(host.callStatic("org/quellix/lib/QuellixRenderer", "nativeDeleteBackward", "()V"));
    }
    std::u16string content() {
        JNIEnv* env = host.env();
        jclass renderer = env->FindClass("org/quellix/lib/QuellixRenderer");
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(
            renderer, env->GetStaticMethodID(renderer, "nativeGetContentText", "()Ljava/lang/String;")));
        // A null string becomes "(null)", so that it cannot be mistaken for empty content.
        std::u16string chars = text ? javaChars(env, text) : u"(null)";
        if (text) env->DeleteLocalRef(text);
        env->DeleteLocalRef(renderer);
        return chars;
    }
    /// Lit pixels in the window's lower left corner, where the statistics stand.
    int litCorner() {
        int lit = 0;
        for (int y = 0; y < 100; ++y) {
            // The shift drops the lowest byte, and the other three are compared as one number:
            // grey 0x414141 counts, 0x404040 does not.
            for (int x = 0; x < 120; ++x) lit += (host.gl().pixel(x, y) >> 8 & 0xFFFFFF) > 0x404040 ? 1 : 0;
        }
        return lit;
    }

    EngineHost host;
    FieldApplication* application = nullptr;
};

TEST_F(TextEntry, MultiByteTextIsTypedAndDeletedOneCharacterAtATime) {
    host.init();
    host.frame();
    ASSERT_NE(application, nullptr);
    myCCTextFieldTTF* field = application->field;
    ASSERT_NE(field, nullptr);
    type(u"lost");  // nothing attached yet
    EXPECT_STREQ(field->getString(), "");
    ASSERT_TRUE(field->attachWithIME());

    type(u"Việt\n汉字");
    // The text arrives as UTF-16 and is stored as UTF-8: 13 bytes for 7 characters, the line feed
    // among them.
    EXPECT_STREQ(field->getString(), "Vi\xE1\xBB\x87t\n\xE6\xB1\x89\xE5\xAD\x97");
    EXPECT_EQ(field->getCharCount(), 7);
    EXPECT_EQ(myCCIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), field);
    EXPECT_EQ(content(), u"Việt\n汉字");

    deleteBackward();
    EXPECT_EQ(content(), u"Việt\n汉");
    // Four deletions take away "汉", the line feed, "t" and the three bytes of "ệ".
    for (int i = 0; i < 4; ++i) deleteBackward();
    EXPECT_EQ(content(), u"Vi");
    EXPECT_EQ(field->getCharCount(), 2);
    deleteBackward();
    deleteBackward();
    EXPECT_EQ(content(), u"");
    // The field is empty again, so the label underneath is back to the placeholder.
    EXPECT_STREQ(field->CCLabelTTF::getString(), "name");
    host.frame();

    ASSERT_TRUE(field->detachWithIME());
    // With nothing attached the Java side gets an empty string and not null, which content() would
    // show as "(null)".
    EXPECT_EQ(content(), u"");
}

TEST_F(TextEntry, TheDirectorShowsItsStatisticsInSystemFontLabels) {
    host.init();
    host.frame();
    host.frame();
    EXPECT_GT(litCorner(), 50);
    myCCDirector::sharedDirector()->setDisplayStats(false);
    host.frame();
    // Nothing stays lit once the statistics are off, so the pixels counted before were theirs.
    EXPECT_EQ(litCorner(), 0);
}

}  // namespace
}  // namespace quellix
