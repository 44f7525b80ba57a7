/*
 * Tests the places where log lines end up: a file, standard output, and nowhere. Print only
 * gathers text for a file, and WriteBuff decides from a force flag and a time in milliseconds
 * whether to write it, so the tests pass in the time and need no waiting. The file cases also
 * cover what happens to an older log on opening, missing directories, and the shift to numbered
 * files when a log grows too large.
 */
#include "foundation/log/log_target.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <regex>

#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::Optional;

TEST(FileLog, WritesWhenASecondHasPassedOrMoreThan2047BytesWait) {
    const TempDirectory directory;
    FileLog log((directory / "client.log").c_str(), false);
    EXPECT_EQ(log.GetTarget(), directory / "client.log");
    // Nothing waits, so nothing is written and the second does not start again. If it did, the
    // write at 1000 below would come too early.
    EXPECT_FALSE(log.WriteBuff(false, 1000));

    log.Print("abc\n");
    EXPECT_FALSE(log.WriteBuff(false, 999));
    EXPECT_EQ(directory.read("client.log"), "");
    EXPECT_TRUE(log.WriteBuff(false, 1000));
    EXPECT_EQ(directory.read("client.log"), "abc\n");

    // The last write was at 1000, so 1999 is one millisecond early. Adding 2044 bytes to these 4
    // passes the size limit and writes anyway. That restarts the second at 1999, which makes 2998
    // too early again.
    log.Print("def\n");
    EXPECT_FALSE(log.WriteBuff(false, 1999));
    log.Print(std::string(2044, 'x'));  // 2048 bytes wait now
    EXPECT_TRUE(log.WriteBuff(false, 1999));
    log.Print("ghi\n");
    EXPECT_FALSE(log.WriteBuff(false, 2998));
    EXPECT_TRUE(log.WriteBuff(true, 0));
    EXPECT_EQ(directory.read("client.log")->size(), 4 + 2048 + 4u);
}

TEST(FileLog, OpeningDeletesTheOldFileOrKeepsItUnderTheTime) {
    const TempDirectory directory;
    directory.write("client.log", "old");
    { FileLog log((directory / "client.log").c_str(), false); }
    EXPECT_EQ(directory.read("client.log"), "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), {}), 1);

    struct Case {
        const char* name;
        const char* saved;  // a pattern
    };
    // The ten digits go before the extension, or at the end of a name without one.
    for (const Case each : {Case{"client.log", R"(client_\d{10}\.log)"}, Case{"plain", R"(plain_\d{10})"}}) {
        const TempDirectory kept;
        kept.write(each.name, "old");
        FileLog log((kept / each.name).c_str(), true);
        EXPECT_EQ(kept.read(each.name), "");
        std::vector<std::string> saved;
        for (const auto& entry : std::filesystem::directory_iterator(kept.path())) {
            if (entry.path().filename() != each.name) saved.push_back(entry.path().filename());
        }
        ASSERT_EQ(saved.size(), 1u) << each.name;
        EXPECT_TRUE(std::regex_match(saved[0], std::regex(each.saved))) << saved[0];
        EXPECT_EQ(kept.read(saved[0]), "old");
    }
}

TEST(FileLog, CreatesItsDirectoryOrDropsItsLines) {
    const TempDirectory directory;
    FileLog nested((directory / "logs/today/client.log").c_str(), false);
    nested.Print("abc\n");
    nested.WriteBuff(true, 0);
    EXPECT_EQ(directory.read("logs/today/client.log"), "abc\n");

    // A plain file stands where the directory should be, so the log cannot be opened. The write
    // still returns true, the line is dropped, and the blocking file stays empty.
    directory.write("blocker", "");
    FileLog blocked((directory / "blocker/client.log").c_str(), false);
    blocked.Print("abc\n");
    EXPECT_TRUE(blocked.WriteBuff(true, 0));
    EXPECT_EQ(directory.read("blocker"), "");
}

TEST(FileLog, At16MiBTheFilesShiftAndTheOldestIsDeleted) {
    const TempDirectory directory;
    directory.write("client_1.log", "one");
    directory.write("client_2.log", "two");
    directory.write("client_3.log", "three");
    FileLog log((directory / "client.txt").c_str(), false);

    // One byte below the limit nothing shifts. The next byte is written first and then triggers
    // the shift, so client_1.log gets the full 16 MiB. The earlier files each move up one number,
    // and the text "three" is gone.
    log.Print(std::string(16 * 1024 * 1024 - 1, 'x'));
    log.WriteBuff(true, 0);
    EXPECT_THAT(directory.read("client.txt"), Optional(testing::SizeIs(16 * 1024 * 1024 - 1)));
    EXPECT_EQ(directory.read("client_1.log"), "one");
    log.Print("y");
    log.WriteBuff(true, 0);

    // The current log starts empty under its own name, client.txt, while the numbered files end in
    // .log whatever that extension is.
    EXPECT_EQ(directory.read("client.txt"), "");
    EXPECT_THAT(directory.read("client_1.log"), Optional(testing::SizeIs(16 * 1024 * 1024)));
    EXPECT_EQ(directory.read("client_2.log"), "one");
    EXPECT_EQ(directory.read("client_3.log"), "two");

    log.Print("next\n");
    log.WriteBuff(true, 0);
    EXPECT_EQ(directory.read("client.txt"), "next\n");
}

TEST(LogTargets, StandardOutputAndNowhere) {
    StdoutLog out;
    EXPECT_EQ(out.GetTarget(), "1");
    testing::internal::CaptureStdout();
    out.Print("to the console\n");
    // The line is out without the force flag and at time 0, so the console does not wait for a
    // second to pass.
    out.WriteBuff(false, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to the console\n");

    NulLog nowhere;
    EXPECT_EQ(nowhere.GetTarget(), "0");
    nowhere.Print("lost\n");
    EXPECT_TRUE(nowhere.WriteBuff(false, 0));
}

}  // namespace
}  // namespace quellix
