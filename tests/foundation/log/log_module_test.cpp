/*
 * Covers the log module, which maps category names to indexes, filters lines by level and hands
 * them to a target such as a file, standard output or nowhere. Lines are buffered until a flush or
 * a release unless their category is immediate, so most tests flush before reading the file. The
 * last two tests run the module between Init and Release, including lines and registrations
 * arriving from several threads at once.
 */
#include "foundation/log/log_module.h"

#include <gmock/gmock.h>

#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::HasSubstr;

class LogModuleTest : public testing::Test {
protected:
    std::string path(std::string_view name = "client.log") const { return directory / name; }
    // The marker tells a file that was never created from one that is empty.
    std::string file(std::string_view name = "client.log") {
        module.Flush();
        return directory.read(name).value_or("<none>");
    }

    TempDirectory directory;
    LogModule module;
};

TEST_F(LogModuleTest, ALineCarriesTimeCategoryAndLevel) {
    const int engine = module.RegisterCatagory("engine", path().c_str(), false, false);
    module.print(kLogInfo, engine, "abc");
    module.printf(kLogWarning, engine, "%d %s", 42, "apples");
    EXPECT_TRUE(std::regex_match(file(), std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] engine \(Info\): abc\n)"
                                                    R"(\[[-0-9 :]{19}\] engine \(Warning\): 42 apples\n)")))
        << file();
}

TEST_F(LogModuleTest, CategoriesThatNameOneTargetShareIt) {
    EXPECT_EQ(module.RegisterCatagory("engine", path().c_str(), false, false), 0);
    EXPECT_EQ(module.RegisterCatagory("lua", path().c_str(), false, false), 1);
    // A known name returns its old index and its new target is ignored, so other.log must not
    // appear.
    EXPECT_EQ(module.RegisterCatagory("engine", path("other.log").c_str(), false, false), 0);
    EXPECT_EQ(directory.read("other.log"), std::nullopt);

    module.print(kLogInfo, 1, "from lua");
    module.print(kLogInfo, 0, "from the engine");
    const std::string lines = file();
    EXPECT_THAT(lines, HasSubstr("] lua (Info): from lua\n"));
    EXPECT_THAT(lines, HasSubstr("] engine (Info): from the engine\n"));
}

// Indexes run from 0 to 31. A full table refuses a new name with -1 but still finds the names it
// has. The target "0" keeps the lines from going anywhere.
TEST_F(LogModuleTest, TheTableHolds32Categories) {
    for (int index = 0; index < 32; ++index) {
        EXPECT_EQ(module.RegisterCatagory("c" + std::to_string(index), "0", false, false), index);
    }
    EXPECT_EQ(module.RegisterCatagory("c32", "0", false, false), -1);
    EXPECT_EQ(module.RegisterCatagory("c31", "0", false, false), 31);
}

TEST_F(LogModuleTest, LinesAboveTheLevelAndOfUnknownCategoriesAreDropped) {
    const int engine = module.RegisterCatagory("engine", path().c_str(), false, false);
    EXPECT_EQ(module.GetLogLevel(), kLogInfo);
    // The default level is 4, so levels 5 and 6 are dropped. Level -1 is below the limit and
    // passes, labelled Unknown.
    for (int level = -1; level <= 6; ++level) module.printf(level, engine, "at %d", level);
    module.SetLogLevel(kLogDebug);
    module.print(kLogDebug, engine, "debug now");
    // Only index 0 is registered. The others are below the table, free inside it, and just past
    // its end.
    for (int category : {-1, 1, 32}) module.print(kLogCritical, category, "nowhere");

    std::vector<std::string> heads;
    std::istringstream lines(file());
    // Cuts the time stamp, which differs between runs, by skipping the closing bracket and the
    // space after it.
    for (std::string line; std::getline(lines, line);) heads.push_back(line.substr(line.find(']') + 2));
    EXPECT_THAT(heads,
                testing::ElementsAre("engine (Unknown): at -1", "engine (Critical): at 0", "engine (Error): at 1",
                                     "engine (Maintance): at 2", "engine (Warning): at 3", "engine (Info): at 4",
                                     "engine (Debug): debug now"));
}

// A null target, an empty one and "1" all mean standard output. The flush has to come before the
// capture ends, or buffered lines would miss it.
TEST_F(LogModuleTest, AnEmptyTargetIsStandardOutput) {
    testing::internal::CaptureStdout();
    module.print(kLogInfo, module.RegisterCatagory("first", nullptr, false, false), "one");
    module.print(kLogInfo, module.RegisterCatagory("second", "", false, false), "two");
    module.print(kLogInfo, module.RegisterCatagory("third", "1", false, false), "three");
    module.Flush();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("first (Info): one\n"));
    EXPECT_THAT(out, HasSubstr("second (Info): two\n"));
    EXPECT_THAT(out, HasSubstr("third (Info): three\n"));
}

TEST_F(LogModuleTest, AnImmediateCategoryIsWrittenAtOnce) {
    const int engine = module.RegisterCatagory("engine", path().c_str(), true, false);
    module.print(kLogError, engine, "now");
    // The directory is read directly, because the helper would flush first and hide a line that
    // was not written at once.
    EXPECT_THAT(directory.read("client.log"), testing::Optional(HasSubstr("engine (Error): now\n")));
}

TEST_F(LogModuleTest, TheTimeInItsShortForm) {
    std::string text = "at ";
    const int length = LogModule::GetAckTime(text);
    // The time is appended, and the result counts only what was added, so the three characters
    // already there are subtracted.
    EXPECT_EQ(length, static_cast<int>(text.size()) - 3);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(at \d{1,2}:\d{1,2}:\d{1,2}-\d{1,2}/\d{1,2} )"))) << text;
}

// Release must write out the waiting line itself, since no flush comes before the file is read.
// Afterwards lines from this thread and from a new one are dropped, and registering a category
// fails with -1 without creating its file.
TEST_F(LogModuleTest, ReleaseWritesWhatIsBufferedAndDropsWhatFollows) {
    module.Init();
    const int engine = module.RegisterCatagory("engine", path().c_str(), false, false);
    module.print(kLogInfo, engine, "before");
    module.Release();
    const std::string written = directory.read("client.log").value_or("");
    EXPECT_THAT(written, HasSubstr("before\n"));

    module.print(kLogInfo, engine, "after");
    std::thread([&] { module.print(kLogInfo, engine, "after, elsewhere"); }).join();
    EXPECT_EQ(module.RegisterCatagory("late", path("late.log").c_str(), false, false), -1);
    module.Flush();
    EXPECT_EQ(directory.read("client.log"), written);
    EXPECT_EQ(directory.read("late.log"), std::nullopt);
}

TEST_F(LogModuleTest, LinesOfManyThreadsAreWholeAfterRelease) {
    constexpr int kThreads = 4, kLines = 500;
    module.Init();
    const int engine = module.RegisterCatagory("engine", path().c_str(), false, false);
    // One line of 100 KiB goes among the short ones, to show that a long line is neither split nor
    // mixed with others.
    const std::string huge(100 * 1024, 'h');

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value, because the loop changes its variable while the
        // threads are running.
        threads.emplace_back([&, t] {
            for (int line = 0; line < kLines; ++line) module.printf(kLogInfo, engine, "thread %d line %d", t, line);
            if (t == 0) module.print(kLogInfo, engine, huge);
        });
    }
    // Registration goes on while the threads log and the module writes.
    for (int category = 0; category < 20; ++category) {
        const int index = module.RegisterCatagory("more" + std::to_string(category), "0", false, false);
        module.print(kLogInfo, index, "elsewhere");
    }
    // All writers must be done before the release, since lines printed after it are dropped and
    // the counts would come out short.
    for (auto& thread : threads) thread.join();
    module.Release();

    std::map<std::string, int> counts;
    std::istringstream lines(directory.read("client.log").value_or(""));
    for (std::string line; std::getline(lines, line);) {
        // The prefix is 37 characters long: 21 for the bracketed time, 14 for the category and
        // level with their spaces, and 2 for the colon and space. Matching only that much keeps
        // the huge line out of the regular expression.
        ASSERT_TRUE(std::regex_match(line.substr(0, 37), std::regex(R"(\[[-0-9 :]{19}\] engine \(Info\): .*)")))
            << line.substr(0, 80);
        ++counts[line.substr(line.find("): ") + 3)];
    }
    // Four threads with 500 lines each and the huge line make 2001 different texts. The size is
    // checked first because the lookups below would insert a missing key.
    EXPECT_EQ(counts.size(), kThreads * kLines + 1u);
    EXPECT_EQ(counts[huge], 1);
    EXPECT_EQ(counts["thread 3 line 499"], 1);
    EXPECT_TRUE(std::ranges::all_of(counts, [](const auto& entry) { return entry.second == 1; }));
}

}  // namespace
}  // namespace quellix
