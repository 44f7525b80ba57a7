/*
 * Tests the performance module, which turns measured frame rates into a detail level, and the
 * profiler's named timers. All time comes from a manual clock, so seconds of play pass at once and
 * durations are exact. The fixture feeds frame rates in as passes of ManualUpdate, and the tests
 * read the resulting level. The module belongs to the process, so each test restarts it.
 */
#include "quellix/base/performance_module.h"

#include <gmock/gmock.h>

#include "quellix/base/profiler.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

namespace quellix {
namespace {

using testing::HasSubstr;

/// The process's module, started over on the test's clock.
class PerformanceModule : public testing::Test {
protected:
    PerformanceModule() { m_module->Restart(); }

    /// One sample of the given frame rate: that many passes, the last one past the second.
    void sample(int32_t frameRate) {
        for (int32_t pass = 1; pass < frameRate; ++pass) m_module->ManualUpdate();
        // A sample closes on the first pass after more than a second, hence the extra microsecond.
        // The passes before it happen at a standing clock and only add to the count: a rate of 15
        // is 14 passes and this last one.
        m_clock.advanceMicroseconds(1'000'001);
        m_module->ManualUpdate();
    }
    void samples(int32_t count, int32_t frameRate) {
        for (int32_t i = 0; i < count; ++i) sample(frameRate);
    }

    // Declared before the module pointer, so the manual clock is in place before the module is
    // first asked for and restarted.
    ManualClock m_clock;
    myPerformanceModule* m_module = myPerformanceModule::sharePerformance();
};

TEST_F(PerformanceModule, TwentyFramesASecondGiveTheLowLevelOnceTheHistoryHoldsThem) {
    // Each sample spans the first pass after more than a second: 21 passes at 50 ms.
    for (int pass = 0; pass < 21 * 9; ++pass) {
        m_clock.advanceMicroseconds(50'000);
        m_module->ManualUpdate();
    }
    // Nine samples near 20 and one 60 left from the start average at least (60 + 9 * 20) / 10 =
    // 24, which is still the high level.
    EXPECT_EQ(m_module->GetClientSCLevel(), SC_HIGH);  // the initial 60s still hold the average up
    for (int pass = 0; pass < 21 * 12; ++pass) {
        m_clock.advanceMicroseconds(50'000);
        m_module->ManualUpdate();
    }
    EXPECT_EQ(m_module->GetClientSCLevel(), SC_LOW);
}

TEST_F(PerformanceModule, TheAverageOfTenSamplesPicksTheLevel) {
    const struct {
        int32_t frameRate;
        ScLevel level;
    } cases[] = {{24, SC_HIGH}, {15, SC_LOW}, {14, SC_VERY_LOW}, {23, SC_LOW}, {60, SC_HIGH}};
    for (const auto& [frameRate, level] : cases) {
        SCOPED_TRACE(frameRate);
        samples(11, frameRate);  // ten to fill the history, and the eleventh past the ten seconds
        EXPECT_EQ(m_module->GetClientSCLevel(), level);
    }
}

TEST_F(PerformanceModule, TheLevelMovesAtMostEveryTenSeconds) {
    samples(11, 10);
    ASSERT_EQ(m_module->GetClientSCLevel(), SC_VERY_LOW);
    samples(8, 60);  // the history is mostly 60s, but the last change was only nine seconds ago
    // The average is already (8 * 60 + 2 * 10) / 10 = 50, so only the time since the last change
    // holds the level down. One more sample completes the ten seconds, and the level goes straight
    // to high without stopping at low.
    EXPECT_EQ(m_module->GetClientSCLevel(), SC_VERY_LOW);
    sample(60);
    EXPECT_EQ(m_module->GetClientSCLevel(), SC_HIGH);
}

TEST_F(PerformanceModule, HoldsKeepTheLevelAndResumingStartsFromSixty) {
    m_module->StopSCLevel();
    samples(11, 10);
    EXPECT_EQ(m_module->GetClientSCLevel(), SC_HIGH);
    m_module->ResumeSCLevel();
    sample(10);
    // The average is (9 * 60 + 10) / 10 = 55. Had the tens sampled during the hold stayed in the
    // history, it would be 10.
    EXPECT_EQ(m_module->GetClientSCLevel(), SC_HIGH);  // nine 60s and one 10
    samples(10, 10);
    EXPECT_EQ(m_module->GetClientSCLevel(), SC_VERY_LOW);

    m_module->SetBackgroundHold(true);
    samples(11, 60);
    EXPECT_EQ(m_module->GetClientSCLevel(), SC_VERY_LOW);
    m_module->SetBackgroundHold(false);
    m_module->ResetSCLevel();
    EXPECT_EQ(m_module->GetClientSCLevel(), SC_HIGH);
}

TEST_F(PerformanceModule, IgnoringHoldsTheLevelForFifteenSecondsHoweverLongTheGameHasRun) {
    // The second hold ends just after 2^32 microseconds of running, where a 32-bit count wraps.
    for (const int64_t pauseSeconds : {0, 4270, 3000}) {
        SCOPED_TRACE(pauseSeconds);
        // The first round takes 16 s, so the second hold starts near 4286 s and ends near 4301 s;
        // 2^32 microseconds are about 4295 s and fall inside it.
        m_clock.advanceMicroseconds(pauseSeconds * 1'000'000);
        m_module->ResetSCLevel();
        m_module->IgnoreSCLevelFTS();
        samples(14, 10);
        EXPECT_EQ(m_module->GetClientSCLevel(), SC_HIGH);
        samples(2, 10);
        // Samples taken during this hold do count: had the history started again from 60 at its
        // end, two tens could not bring the average this low.
        EXPECT_EQ(m_module->GetClientSCLevel(), SC_VERY_LOW);
    }
}

TEST_F(PerformanceModule, SimpleTimersMeasureOnceEach) {
    m_module->StartSimpleTimer("load");
    m_clock.advanceMicroseconds(1234);
    EXPECT_EQ(m_module->StopSimpleTimer("load"), 1234);
    EXPECT_EQ(m_module->StopSimpleTimer("load"), -1);
    EXPECT_EQ(m_module->StopSimpleTimer("never"), -1);
}

TEST(PrintLevel, CountsTrailingZeros) {
    // The result is 3 less the number of trailing zeros, so it goes below zero from four zeros on.
    // The sign of the argument does not matter: -120 has one zero and gives 2.
    EXPECT_EQ(GetPrintLevel(1), 3);
    EXPECT_EQ(GetPrintLevel(10), 2);
    EXPECT_EQ(GetPrintLevel(1000), 0);
    EXPECT_EQ(GetPrintLevel(10000), -1);
    EXPECT_EQ(GetPrintLevel(-120), 2);
}

TEST(Profiler, TimingBlocksKeepTheirDurations) {
    ManualClock clock;
    CCProfilingBeginTimingBlock("frame");
    clock.advanceMilliseconds(8);
    CCProfilingEndTimingBlock("frame");
    CCProfilingBeginTimingBlock("frame");
    clock.advanceMilliseconds(2);
    CCProfilingEndTimingBlock("frame");

    const CCProfilingTimer* timer = myCCProfiler::sharedProfiler()->timerWithName("frame");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->count(), 2);
    // Each new duration is averaged with the average so far, starting from zero: 8 gives 4, then 2
    // gives 3. The plain mean would be 5, so recent blocks weigh more.
    EXPECT_DOUBLE_EQ(timer->averageTime(), 3);  // (4 + 2) / 2
    EXPECT_DOUBLE_EQ(timer->totalTime(), 10);
    EXPECT_DOUBLE_EQ(timer->minTime(), 2);
    EXPECT_DOUBLE_EQ(timer->maxTime(), 8);
    EXPECT_STREQ(timer->description(), "frame: avg time, 3.000000ms");
}

TEST(Profiler, AMissingTimerIsAFailedAssertion) {
    LogCapture log;
    CCProfilingEndTimingBlock("none");
    CCProfilingResetTimingBlock("none");
    const std::string lines = log.take();
    // The two expected texts differ by one space, so one logged message cannot satisfy both
    // checks.
    EXPECT_THAT(lines, HasSubstr("assertion failed:(timer) CCProfilingTimer  not found"));
    EXPECT_THAT(lines, HasSubstr("assertion failed:(timer) CCProfilingTimer not found"));
    myCCProfiler::sharedProfiler()->createAndAddTimerWithName("a");
    myCCProfiler::sharedProfiler()->releaseAllTimers();
    EXPECT_EQ(myCCProfiler::sharedProfiler()->timerWithName("a"), nullptr);
}

}  // namespace
}  // namespace quellix
