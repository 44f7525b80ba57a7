// Every reader of bytes from a file or a peer, given a small valid example cut short at every length and mutated in
// seeded ways. A reader may refuse what it is given however it likes, but it may not crash, hang or run away with
// memory; the sanitizers and the test's time limit tell.

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "mutations.h"
#include "reader_rows.h"
#include "resources/packs/pack_database.h"
#include "support/sample_formats.h"

namespace quellix {

void PrintTo(const ReaderRow& row, std::ostream* out) { *out << row.name; }

namespace {

class ReaderUnderMutation : public Readers, public testing::WithParamInterface<ReaderRow> {};

TEST_P(ReaderUnderMutation, SurvivesEveryCutAndMutation) {
    const ReaderRow& row = GetParam();
    const Bytes valid = row.sample(*this);
    ASSERT_FALSE(valid.empty());
    ASSERT_TRUE(row.read(*this, valid)) << "the valid example is refused: " << log.take();
    for (const Bytes& bytes : row.hostile) EXPECT_FALSE(row.read(*this, bytes));
    if (row.costly) {
        for (const Bytes& bytes : row.costly()) row.read(*this, bytes);
    }
    const size_t cases = feedCutsAndMutations(
        row.name, valid, [&](ByteView bytes) { row.read(*this, bytes); }, mutationPlan());
    EXPECT_GT(cases, 0u);
    RecordProperty("cases", static_cast<int>(cases));
}

INSTANTIATE_TEST_SUITE_P(Formats, ReaderUnderMutation, testing::ValuesIn(readerRows().begin(), readerRows().end()),
                         [](const testing::TestParamInfo<ReaderRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quellix

namespace quellix {
namespace {

// A start after a kill may find its database locked by the handle that rolls back what the killed process left; a
// busy database says nothing of its schema, so it is not set aside as a foreign one.
TEST_F(Readers, APackDatabaseThatIsBusyIsNotSetAside) {
    const std::string path = directory / "pack.db";
    writePackDatabase(path, R"({"kind": "sqlite", "files": [{"path": "/a.txt", "version": 2, "content": "first"}]})");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_TRUE(mySqlite3Tool::ExcuteQueryNoResult(holder, "begin exclusive"));

    EXPECT_EQ(mySqlite3Tool::OpenOrCreateDb(path), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path + ".old"));
    sqlite3_close(holder);
    sqlite3* handle = mySqlite3Tool::OpenOrCreateDb(path);
    EXPECT_EQ(mySqlite3Tool::CacheFileList(handle).size(), 1u);
    mySqlite3Tool::CloseDb(handle);
}

// A start killed while it created a database leaves a file without tables: it is made again where it lies.
TEST_F(Readers, AnUnfinishedPackDatabaseIsMadeAgainRatherThanSetAside) {
    const std::string path = directory / "empty.db";
    std::ofstream{path};
    sqlite3* handle = mySqlite3Tool::OpenOrCreateDb(path);
    int version = 0;
    EXPECT_TRUE(mySqlite3Tool::QueryDbVersionInfo(handle, version));
    EXPECT_EQ(version, mySqlite3Tool::kSchemaVersion);
    EXPECT_FALSE(std::filesystem::exists(path + ".old"));
    mySqlite3Tool::CloseDb(handle);
}

}  // namespace
}  // namespace quellix