/*
 * Tests the global logging calls used by engine and script code, together with the message box
 * that severe lines can open. A hook records each box in a list instead of showing it, while a
 * capture collects the written lines. The switch, the hook and the list are shared by the whole
 * process, so the fixture sets and restores them around each test.
 */
#include <gmock/gmock.h>

#include "foundation/log/log.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

using testing::HasSubstr;
using testing::Not;

std::vector<std::string> g_shown;

void recordMessageBox(const char* message, const char* title) { g_shown.push_back(std::string(title) + "|" + message); }

class LogFrontEnd : public testing::Test {
protected:
    void SetUp() override { setMessageBoxHook(recordMessageBox); }
    // Without this reset a switched-on box or a recorded message would leak into the next test,
    // which expects an empty list.
    void TearDown() override {
        setMessageBoxHook(nullptr);
        LogConfig::g_error_msg_box = 0;
        g_shown.clear();
    }

    LogCapture log;
};

TEST_F(LogFrontEnd, OnlyCriticalAndErrorLinesOpenAMessageBoxAndOnlyWhenSwitchedOn) {
    CCLog(kLogError, "quiet %d", 1);
    EXPECT_TRUE(g_shown.empty());

    LogConfig::g_error_msg_box = 1;
    CCLog(kLogCritical, "critical %d", 0);
    CCLog(kLogError, "error %s", "one");
    CCLog(kLogMaintance, "maintenance");
    CCLog(kLogWarning, "warning");
    // The maintenance and warning lines open no box, and neither did the earlier error, logged
    // before the switch was on.
    EXPECT_THAT(g_shown, testing::ElementsAre("CRITICAL ERROR|critical 0", "CRITICAL ERROR|error one"));
    EXPECT_THAT(log.take(), AllOf(HasSubstr("quiet 1"), HasSubstr("critical 0"), HasSubstr("maintenance")));
}

TEST_F(LogFrontEnd, ScriptLinesUpToInfoAreWrittenAndDebugLinesDropped) {
    CCLuaLog(kLogInfo, "from a script");
    CCLuaLog(kLogDebug, "chatter");
    const std::string written = log.take();
    EXPECT_THAT(written, HasSubstr("from a script"));
    EXPECT_THAT(written, Not(HasSubstr("chatter")));
}

TEST_F(LogFrontEnd, LongTextIsCutAndPercentSignsInArgumentsStayText) {
    const std::string longText(20'000, 'x');
    // The cut falls after 16384 characters, so the bar behind the 20000 x's is lost. The second
    // call passes its percent signs as an argument, and they must not be read as a format again.
    CCLog(kLogError, "%s|", longText.c_str());
    CCLog(kLogError, "%s", "100% %s %n");
    const std::string written = log.take();
    EXPECT_THAT(written, HasSubstr(std::string(16'384, 'x')));
    EXPECT_THAT(written, Not(HasSubstr(std::string(16'385, 'x'))));
    EXPECT_THAT(written, Not(HasSubstr("x|")));
    EXPECT_THAT(written, HasSubstr("100% %s %n"));
}

TEST_F(LogFrontEnd, AFailedAssertionIsAnErrorAndExecutionGoesOn) {
    LogConfig::g_error_msg_box = 1;
    // The check returns its condition, so callers can branch on it. The list holding exactly one
    // box also shows that the passing check below reports nothing.
    EXPECT_FALSE(checkThat(false, "child != NULL", "Argument must be non-nil"));
    EXPECT_TRUE(checkThat(true, "never", "shown"));
    EXPECT_THAT(g_shown,
                testing::ElementsAre("CRITICAL ERROR|assertion failed:(child != NULL) Argument must be non-nil"));
    EXPECT_THAT(log.take(), HasSubstr("assertion failed:(child != NULL) Argument must be non-nil"));
}

}  // namespace
}  // namespace quellix
