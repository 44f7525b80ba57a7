/*
 * Checks how the shared IME dispatcher moves the input focus between delegates and passes text,
 * deletions and keyboard notices on to them. Field, a fake delegate, writes what it hears as
 * "name: event" into a log that the test owns, and the tests compare that log in order.
 * Constructing a Field is enough for the dispatcher to know it, which the keyboard test relies on.
 * The dispatcher is shared between the tests, so each of them ends with nothing attached.
 */
#include "quellix/input/ime_dispatcher.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Writes down what the dispatcher asks and tells it, and agrees unless told not to.
class Field : public CCIMEDelegate {
public:
    // Keeps a reference to the log, so the log has to be declared before the fields that write to
    // it.
    Field(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}

    bool canAttachWithIME() override { return mayAttach; }
    bool canDetachWithIME() override { return mayDetach; }
    void didAttachWithIME() override { note("attached"); }
    void didDetachWithIME() override {
        note("detached");
        // Runs after the note, so the log has the entry whatever the hook destroys.
        if (onDetach) onDetach();
    }
    // Builds the string from pointer and length, so a null text must be dropped before it gets
    // here.
    void insertText(const char* text, int length) override { note("insert " + std::string(text, length)); }
    void deleteBackward() override { note("delete"); }
    const char* getContentText() override { return content; }
    void keyboardWillShow(CCIMEKeyboardNotificationInfo&) override {
        note("will show");
        if (onShow) onShow();
    }

    bool mayAttach = true;
    bool mayDetach = true;
    const char* content = nullptr;
    std::function<void()> onDetach;
    std::function<void()> onShow;

private:
    void note(const std::string& what) { m_log.push_back(m_name + ": " + what); }

    std::vector<std::string>& m_log;
    std::string m_name;
};

myCCIMEDispatcher& dispatcher() { return *myCCIMEDispatcher::sharedDispatcher(); }

TEST(ImeDispatcher, AttachingASecondFieldDetachesTheFirstBeforeTheSecondHearsOfIt) {
    std::vector<std::string> log;
    Field first(log, "first"), second(log, "second");
    EXPECT_TRUE(first.attachWithIME());
    EXPECT_TRUE(second.attachWithIME());
    EXPECT_EQ(dispatcher().getAttachedDelegate(), &second);
    EXPECT_THAT(log, ElementsAre("first: attached", "first: detached", "second: attached"));

    log.clear();
    EXPECT_FALSE(first.detachWithIME());  // not attached
    second.mayDetach = false;
    // Changing over needs both consents: second will not let go, so first stays out although it is
    // willing.
    EXPECT_FALSE(first.attachWithIME());
    EXPECT_FALSE(second.detachWithIME());
    second.mayDetach = true;
    first.mayAttach = false;
    EXPECT_FALSE(first.attachWithIME());
    EXPECT_EQ(dispatcher().getAttachedDelegate(), &second);
    EXPECT_TRUE(second.detachWithIME());
    // The four refused calls above wrote nothing; this entry comes from the one detach that went
    // through.
    EXPECT_THAT(log, ElementsAre("second: detached"));
    EXPECT_FALSE(first.attachWithIME());  // still refuses, with nothing attached
}

TEST(ImeDispatcher, TextGoesOnlyToTheAttachedFieldAndIsDroppedOnceItIsDestroyed) {
    std::vector<std::string> log;
    Field idle(log, "idle");
    auto typed = std::make_unique<Field>(log, "typed");
    EXPECT_EQ(dispatcher().getContentText(), "");
    dispatcher().dispatchInsertText("lost", 4);
    ASSERT_TRUE(typed->attachWithIME());
    dispatcher().dispatchInsertText("a\nb", 3);
    dispatcher().dispatchInsertText("ignored", 0);
    dispatcher().dispatchInsertText(nullptr, 3);
    dispatcher().dispatchDeleteBackward();
    EXPECT_EQ(dispatcher().getContentText(), "");  // the field answers null
    typed->content = "中文";
    EXPECT_EQ(dispatcher().getContentText(), "中文");
    EXPECT_THAT(log, ElementsAre("typed: attached", "typed: insert a\nb", "typed: delete"));

    typed.reset();
    EXPECT_EQ(dispatcher().getAttachedDelegate(), nullptr);
    dispatcher().dispatchInsertText("x", 1);
    dispatcher().dispatchDeleteBackward();
    // Still the three entries from before the reset: destroying the attached field adds no
    // "detached" note, and the two later calls reach nobody.
    EXPECT_EQ(log.size(), 3u);
}

TEST(ImeDispatcher, KeyboardNewsReachesEveryLiveFieldNewestFirst) {
    std::vector<std::string> log;
    Field older(log, "older");
    auto newer = std::make_unique<Field>(log, "newer");
    auto doomed = std::make_unique<Field>(log, "doomed");
    // The newest hears first, and destroys one that has not heard yet.
    Field newest(log, "newest");
    // The order would be newest, doomed, newer, older. Destroying newer during the walk must
    // neither break the walk nor cost older its turn.
    newest.onShow = [&] { newer.reset(); };
    CCIMEKeyboardNotificationInfo info;
    dispatcher().dispatchKeyboardWillShow(info);
    EXPECT_THAT(log, ElementsAre("newest: will show", "doomed: will show", "older: will show"));
}

TEST(ImeDispatcher, AFieldThatTheOldOnesDetachDestroysIsNotAttached) {
    std::vector<std::string> log;
    Field first(log, "first");
    auto second = std::make_unique<Field>(log, "second");
    ASSERT_TRUE(first.attachWithIME());
    // A plain pointer, because second is emptied while attachWithIME is still running on the
    // object. After that call target dangles, so just the returned false is used.
    Field* target = second.get();
    first.onDetach = [&] { second.reset(); };
    EXPECT_FALSE(target->attachWithIME());
    EXPECT_EQ(dispatcher().getAttachedDelegate(), nullptr);
    EXPECT_THAT(log, ElementsAre("first: attached", "first: detached"));
}

}  // namespace
}  // namespace quellix
