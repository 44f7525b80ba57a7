/*
 * Drives a log agent, which binds one named category to a log module and passes its lines on. An
 * agent needs both the module and the name before it writes, and the tests attach them in either
 * order. Lines go out directly, to another category by index, or gathered piece by piece and then
 * committed as one. Results are read back from the log file after a flush.
 */
#include "foundation/log/log_agent.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "foundation/log/log_module.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

// Members are destroyed in reverse order, so the agent goes before the module it points to, and
// the directory goes last.
class LogAgentTest : public testing::Test {
protected:
    // Lines may still wait in the module's buffer, so it is flushed before the file is read. A
    // missing file reads as empty text.
    std::string file() {
        module.Flush();
        return directory.read("client.log").value_or("");
    }

    TempDirectory directory;
    LogModule module;
    LogAgent agent;
};

TEST_F(LogAgentTest, StaysSilentUntilItHasAModuleAndAName) {
    agent.print(kLogError, "unattached");
    agent.commit_buff(kLogError);
    agent.SetLogModule(&module);
    agent.printf(kLogError, "%s", "nameless");

    directory.write("client.log", "previous");
    agent.SetCatagory("engine", (directory / "client.log").c_str(), false, false);
    agent.print(kLogError, "named");
    EXPECT_EQ(agent.get_catagory(), "engine");
    EXPECT_THAT(file(), EndsWith("] engine (Error): named\n"));
    EXPECT_THAT(file(), Not(HasSubstr("unattached")));
}

// Here the name comes before the module. The directory then holds two entries, the new log and the
// old one under another name, although the last flag passed is false.
TEST_F(LogAgentTest, AttachingANamedAgentKeepsTheOldFile) {
    directory.write("client.log", "previous");
    agent.SetCatagory("engine", (directory / "client.log").c_str(), false, false);
    agent.SetLogModule(&module);
    agent.print(kLogInfo, "new");
    EXPECT_THAT(file(), EndsWith("engine (Info): new\n"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), {}), 2);
}

TEST_F(LogAgentTest, WritesToOtherCategoriesByIndex) {
    const int lua = module.RegisterCatagory("lua", (directory / "client.log").c_str(), false, false);
    agent.SetLogModule(&module);
    agent.SetCatagory("engine", (directory / "client.log").c_str(), false, false);
    // The index picks the lua category, though the agent's own one is engine and both write to the
    // same file.
    agent.print(kLogInfo, lua, "one");
    agent.printf(kLogInfo, lua, "%s", "two");
    const std::string lines = file();
    EXPECT_THAT(lines, HasSubstr("lua (Info): one\n"));
    EXPECT_THAT(lines, HasSubstr("lua (Info): two\n"));
}

TEST_F(LogAgentTest, GathersPiecesIntoOneLine) {
    agent.SetLogModule(&module);
    agent.SetCatagory("engine", (directory / "client.log").c_str(), false, false);
    EXPECT_EQ(agent.buff_print("abc"), 3);
    // The result is the number of characters added, here a space, four digits and a bar, not the
    // total so far.
    EXPECT_EQ(agent.buff_printf(" %d|", 1234), 6);
    EXPECT_EQ(agent.get_log_buff(), "abc 1234|");
    agent.commit_buff(kLogWarning);
    EXPECT_EQ(agent.get_log_buff(), "");
    EXPECT_THAT(file(), EndsWith("engine (Warning): abc 1234|\n"));

    agent.commit_buff(kLogWarning);  // a buffer that exists writes even when empty
    EXPECT_THAT(file(), EndsWith("engine (Warning): \n"));
}

TEST_F(LogAgentTest, ALineGatheredBeyond16128BytesIsRefused) {
    agent.SetLogModule(&module);
    agent.SetCatagory("engine", (directory / "client.log").c_str(), false, false);
    // Nothing has been gathered yet, so no buffer exists and the commit writes no line at all.
    agent.commit_buff(kLogInfo);
    EXPECT_EQ(file(), "");

    agent.buff_print(std::string(16128, 'a'));
    agent.commit_buff(kLogInfo);
    EXPECT_THAT(file(), EndsWith("(Info): " + std::string(16128, 'a') + "\n"));

    // 16128 bytes still pass. One more and the text is dropped whole, an error line giving its
    // length takes its place, and the buffer is emptied so the next line starts afresh.
    agent.buff_print(std::string(16129, 'b'));
    agent.commit_buff(kLogInfo);
    EXPECT_THAT(file(), EndsWith("engine (Error): LogAgent::commit_buff ERROR cur_buff_length:16129 too large.\n"));
    EXPECT_EQ(agent.get_log_buff(), "");
}

}  // namespace
}  // namespace quellix
