/*
 * Checks how file packs store, version and find game files, using real directories and SQLite
 * databases in a temporary directory. A test describes the remote version list with writeList,
 * builds a pack set over the game root, and then works on a pack through query, read and write.
 * Building a second set with restart over the same directory shows what really reached the disk. A
 * set reads the list when a pack is registered, so a list written later needs
 * RefreshRemoteVersionInfo or another registration to be seen.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "file_size_limit.h"
#include "resources/packs/file_pack_set.h"
#include "resources/packs/path_tool.h"
#include "resources/packs/version_file_pack.h"
#include "support/log_capture.h"
#include "support/sample_formats.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The two kinds that keep versions. Raw stores loose files beside a version database, Sqlite
// stores the content in the database; most tests loop over both because callers should see the
// same behaviour.
enum class Kind { Raw, Sqlite };

/// What a pack says of one path.
struct Versions {
    // The defaults mean "known nowhere", so an expectation names just the fields that differ and
    // still compares all five.
    bool inLocal = false, inRemote = false, remoteListNotEmpty = false;
    int local = 0, remote = 0;
    bool operator==(const Versions&) const = default;
};

// Copies the bytes by their length, so it has to run before the record is freed.
std::string textOf(const ResLoadInfo& record) {
    return std::string(reinterpret_cast<const char*>(record.data), static_cast<size_t>(record.length));
}

class FilePacks : public testing::Test {
protected:
    // Creates the game root but not the temp root; the test that counts directory entries depends
    // on that.
    void SetUp() override { std::filesystem::create_directories(gameRoot); }

    /// A pack set as the service has it after a start.
    std::unique_ptr<FilePackSet> restart(Kind kind, const std::string& prefixes = "/ui|/map") {
        // Nothing is carried over from an earlier set, so whatever the new one knows comes from
        // the disk. Prefixes are given as one text, separated by '|'.
        auto set = std::make_unique<FilePackSet>();
        if (kind == Kind::Raw) {
            set->AddRawFilePack(prefixes, "main", gameRoot, tempRoot);
        } else {
            set->AddSqliteFilePack(prefixes, "main", gameRoot);
        }
        return set;
    }
    void writeList(const std::string& description, const std::string& pack = "main") {
        // The list is found by the pack's name. Writing it does not touch a set that already
        // exists.
        writeVersionList(gameRoot + "/version/remote/" + pack + ".wvf", description);
    }

    static Versions query(myBaseFilePack& pack, std::string_view path) {
        Versions versions;
        std::string sign;
        // The sign is required as an output but not compared by these tests.
        pack.myQueryVersionInfo(GetRealPathInfo(path), versions.inLocal, versions.local, sign, versions.inRemote,
                                versions.remote, versions.remoteListNotEmpty);
        return versions;
    }
    static bool write(myBaseFilePack& pack, std::string_view path, std::string_view data, int version) {
        return pack.WriteFile(GetRealPathInfo(path), reinterpret_cast<const unsigned char*>(data.data()),
                              static_cast<int>(data.size()), version, "");
    }
    /// The result, and the bytes of a successful read.
    static std::pair<int, std::string> read(myBaseFilePack& pack, std::string_view path) {
        // The record owns its bytes and is freed below, after textOf has copied them. On the way
        // it checks two rules for each read: a failed one carries no data, and the record names
        // the normalized path.
        ResLoadInfo record = pack.myReadFile(GetRealPathInfo(path));
        std::pair<int, std::string> result(record.result, textOf(record));
        EXPECT_TRUE(record.result == RLR_LOAD_SUC || !record.data);
        EXPECT_EQ(record.pathInfo.pathText(), myPathTool::NormalizePath(path));
        myMemTool::FreeResLoadInfo(record);
        return result;
    }

    // Has to stay the first member: the two roots below are built from it, and members are
    // initialized in order of declaration.
    TempDirectory directory;
    const std::string gameRoot = directory / "game";
    const std::string tempRoot = directory / "tmp";
    LogCapture log;
};

// Packs are asked in the order of their names, not of registration. "main" is added second but
// comes before "ui", so it gets /ui/icons/a.png although "/ui" matches as well.
TEST_F(FilePacks, APathBelongsToTheFirstPackByNameWhosePrefixItBeginsWith) {
    FilePackSet set;
    // The list is split at '|', spaces around an entry are trimmed and empty entries dropped,
    // which leaves three prefixes. The other pack's "ui/icons" lacks its leading slash and still
    // matches.
    set.AddDevelopFilePack("/ui|/MAP| /map |", "ui", gameRoot, tempRoot);
    set.AddDevelopFilePack("ui/icons||", "main", gameRoot, tempRoot);
    EXPECT_THAT(set.Find("ui")->GetPrefixList(), ElementsAre("/ui", "/MAP", "/map"));

    auto owner = [&](std::string_view path) {
        myBaseFilePack* pack = set.FindExpectFilePack(GetRealPathInfo(path));
        return pack ? pack->GetName() : "";
    };
    EXPECT_EQ(owner("/ui/icons/a.png"), "main");
    // Prefixes match without regard to case and as plain text, not by directory: /mapx/a belongs
    // to "/map". A path beyond kMaxPathLength has no owner.
    EXPECT_EQ(owner("/UI/x.png"), "ui");
    EXPECT_EQ(owner("/mapx/a"), "ui");
    EXPECT_EQ(owner("/sound/a.ogg"), "");
    EXPECT_EQ(owner("/ui/" + std::string(RealPathInfo::kMaxPathLength, 'a')), "");
    EXPECT_FALSE(set.Find("main")->IsFileInPack("/ui/" + std::string(RealPathInfo::kMaxPathLength, 'a')));
}

TEST_F(FilePacks, TheDevelopPackReadsAndWritesLooseFilesWithoutVersions) {
    FilePackSet set;
    set.AddDevelopFilePack("/", "dev", gameRoot, tempRoot);
    myBaseFilePack& pack = *set.Find("dev");
    directory.write("tmp/cache/b.txt", "temporary");
    directory.write("game/empty", "");

    // The version numbers are accepted and then ignored; the query below reports local version 0.
    EXPECT_TRUE(write(pack, "/ui/a.txt", "first", 3));
    // A backslash and a missing leading slash lead to the same file, so this overwrites the first
    // write.
    EXPECT_TRUE(write(pack, "ui\\a.txt", "second", 4));
    EXPECT_EQ(directory.read("game/ui/a.txt"), "second");
    EXPECT_EQ(read(pack, "/ui/a.txt"), std::pair(0, std::string("second")));
    // The %tmp% part selects the temp root in place of the game root.
    EXPECT_EQ(read(pack, "/%tmp%/cache/b.txt"), std::pair(0, std::string("temporary")));
    EXPECT_EQ(read(pack, "/empty"), std::pair(0, std::string()));
    // A missing file gives 2 and a directory gives 1, so the two failures can be told apart. An
    // empty file is a success without bytes.
    EXPECT_EQ(read(pack, "/none"), std::pair(2, std::string()));
    EXPECT_EQ(read(pack, "/ui"), std::pair(1, std::string()));

    // This pack has no remote list: it claims each path as remote with version 0, so just inLocal
    // depends on the disk.
    EXPECT_EQ(query(pack, "/ui/a.txt"), (Versions{.inLocal = true, .inRemote = true}));
    EXPECT_EQ(query(pack, "/none"), (Versions{.inRemote = true}));
    std::vector<RealPathInfo> stale;
    EXPECT_FALSE(pack.CheckNeedUpdateFiles(stale));
    EXPECT_FALSE(pack.IsNeedTryRemote());
}

TEST_F(FilePacks, APathThatClimbsOutOfItsRootLeavesTheDiskAsItWas) {
    directory.write("outside.txt", "precious");
    directory.write("game/inside.txt", "in the game root");
    FilePackSet set;
    set.AddDevelopFilePack("/", "dev", gameRoot, tempRoot);
    set.AddRawFilePack("/", "raw", gameRoot, tempRoot);
    // The climbing path is even listed with a version, so being in the list must not open a way
    // out of the root. The set was built before the list, hence the refresh.
    writeList(R"({"entries": [{"path": "/ui/../../outside.txt", "version": 2}]})", "raw");
    set.Find("raw")->RefreshRemoteVersionInfo();

    for (const char* name : {"dev", "raw"}) {
        myBaseFilePack& pack = *set.Find(name);
        // Backslashes count as separators too, so the third path climbs just like the first two.
        for (const char* path : {"/../outside.txt", "/ui/../../outside.txt", "/..\\..\\..\\outside.txt"}) {
            EXPECT_FALSE(write(pack, path, "overwritten", 2)) << name << path;
            EXPECT_EQ(read(pack, path).first, RLR_NOT_FOUND) << name << path;
        }
        // A temporary file is read from the temp root alone.
        EXPECT_EQ(read(pack, "/%tmp%/../game/inside.txt").first, RLR_NOT_FOUND) << name;
    }
    EXPECT_EQ(directory.read("outside.txt"), "precious");
    EXPECT_EQ(query(*set.Find("raw"), "/ui/../../outside.txt").inLocal, false);
    // Counts the top level of the temporary directory, which would show a file or directory
    // created beside the game root.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), {}), 2) << "only game/ and the file";
}

// Replacing a file must either succeed completely or leave the old content together with the old
// version; new bytes under an old version, or the reverse, would mislead later update checks.
TEST_F(FilePacks, AWriteThatFailsLeavesTheOldFileAndItsVersion) {
    writeList(R"({"entries": [{"path": "/ui/a.ulua", "version": 2}]})");
    for (Kind kind : {Kind::Raw, Kind::Sqlite}) {
        SCOPED_TRACE(kind == Kind::Raw ? "raw" : "sqlite");
        {
            auto set = restart(kind);
            ASSERT_TRUE(write(*set->Find("main"), "/ui/a.ulua", "old", 1));
            const std::string big(256 * 1024, 'n');
            // Caps file size at 64 KiB, so writing 256 KiB fails partway. The limit ends with the
            // block, before the set is rebuilt.
            const FileSizeLimit full(64 * 1024);
            EXPECT_FALSE(write(*set->Find("main"), "/ui/a.ulua", big, 2));
        }
        auto set = restart(kind);
        EXPECT_EQ(read(*set->Find("main"), "/ui/a.ulua"), std::pair(0, std::string("old")));
        EXPECT_EQ(query(*set->Find("main"), "/ui/a.ulua").local, 1);
        // The failed write must also clear away its partly written file.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(gameRoot)) {
            EXPECT_THAT(entry.path().string(), testing::Not(testing::EndsWith(".part")));
        }
    }
    EXPECT_THAT(log.take(), HasSubstr("Sqlite3Tool::UpdateFileDataInfo sqlite3_step Fail, ret "));

    // A file whose directory cannot be made, since a file stands in its way.
    directory.write("game/ui/blocker", "");
    // The temporary set lives until the end of the whole expression, so the pointer from Find is
    // still valid during the write.
    EXPECT_FALSE(write(*restart(Kind::Raw)->Find("main"), "/ui/blocker/a.png", "x", 2));
    FilePackSet set;
    set.AddDevelopFilePack("/", "dev", gameRoot, tempRoot);
    EXPECT_FALSE(write(*set.Find("dev"), "/ui/blocker/a.png", "x", 2));
    EXPECT_THAT(log.take(), HasSubstr("fwrite [/ui/blocker/a.png] errno["));
}

TEST_F(FilePacks, VersionedPacksReadBackWhatWasStoredAfterARestart) {
    writeList(R"({"entries": [{"path": "/ui/a.png", "version": 5}]})");
    for (Kind kind : {Kind::Raw, Kind::Sqlite}) {
        SCOPED_TRACE(kind == Kind::Raw ? "raw" : "sqlite");
        {
            auto set = restart(kind);
            myBaseFilePack& pack = *set->Find("main");
            EXPECT_EQ(pack.GetPackKind(), kind == Kind::Raw ? FPK_RAW : FPK_SQLITE);
            // Listed remotely at version 5 but not yet stored. Being listed does not make a path
            // readable, as the next check shows.
            EXPECT_EQ(query(pack, "/ui/a.png"), (Versions{.inRemote = true, .remoteListNotEmpty = true, .remote = 5}));
            EXPECT_EQ(read(pack, "/ui/a.png").first, RLR_NOT_FOUND);
            EXPECT_TRUE(write(pack, "/ui/a.png", "version four", 4));
            EXPECT_TRUE(write(pack, "/ui/a.png", "version five", 5));
        }
        auto set = restart(kind);
        myBaseFilePack& pack = *set->Find("main");
        EXPECT_EQ(query(pack, "/ui/a.png"),
                  (Versions{.inLocal = true, .inRemote = true, .remoteListNotEmpty = true, .local = 5, .remote = 5}));
        EXPECT_EQ(read(pack, "/ui/a.png"), std::pair(0, std::string("version five")));
        // Two writes to one path leave a single row. Its dataType tells where the content lies: 0
        // for a loose file, 1 for the database.
        std::map<PathHashInfo, DbFileInfo> rows;
        pack.QueryLocalFileInfo(rows);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.begin()->second.dataType, kind == Kind::Raw ? 0 : 1);
    }
    // Raw files lie under the game root itself, whatever the working directory.
    EXPECT_EQ(directory.read("game/ui/a.png"), "version five");
    // The kinds use separate databases, databrief for Raw and datadetail for Sqlite, so both can
    // run over the same game root in this loop.
    EXPECT_TRUE(std::filesystem::exists(gameRoot + "/pack/databrief/main.data"));
    EXPECT_TRUE(std::filesystem::exists(gameRoot + "/pack/datadetail/main.data"));
}

TEST_F(FilePacks, WritingFailsWhenTheVersionRowCannotBeWritten) {
    writeList(R"({"entries": [{"path": "/ui/a.png", "version": 5}]})");
    // Plain files stand where the database directories belong, so neither kind can open its
    // database. A Raw file could still be written, but without its version row the write has to
    // report failure.
    directory.write("game/pack/databrief", "a file where the directory should be");
    directory.write("game/pack/datadetail", "a file where the directory should be");
    for (Kind kind : {Kind::Raw, Kind::Sqlite}) {
        auto set = restart(kind);
        EXPECT_FALSE(write(*set->Find("main"), "/ui/a.png", "data", 5));
        EXPECT_FALSE(query(*set->Find("main"), "/ui/a.png").inLocal);
        // The remote list does not depend on the local database and stays usable.
        EXPECT_EQ(query(*set->Find("main"), "/ui/a.png").remote, 5);
    }
}

TEST_F(FilePacks, AListedDirectoryGivesItsVersionToTheFilesDirectlyInIt) {
    // /map/a gives version 9 to x.png directly inside it. An entry of its own wins, so c.png has
    // 4, and /map/a/b/y.png is one level too deep to inherit.
    writeList(R"({"entries": [{"path": "/map/a", "version": 9}, {"path": "/map/a/c.png", "version": 4}]})");
    auto set = restart(Kind::Raw);
    myBaseFilePack& pack = *set->Find("main");
    EXPECT_EQ(query(pack, "/map/a/x.png").remote, 9);
    EXPECT_EQ(query(pack, "/map/a/c.png").remote, 4);
    EXPECT_FALSE(query(pack, "/map/a/b/y.png").inRemote);
    EXPECT_TRUE(query(pack, "/map/a/b/y.png").remoteListNotEmpty);
}

TEST_F(FilePacks, RegisteringAgainOnlyReReadsTheListAndForgettingEmptiesIt) {
    writeList(R"({"entries": [{"path": "/ui/a", "version": 1}, {"path": "/ui/a", "version": 2}]})");
    auto set = restart(Kind::Sqlite, "/ui");
    // Within the first reading of a list with a repeated path, the first entry counts. After the
    // second reading below, the same pair gives 2.
    EXPECT_EQ(query(*set->Find("main"), "/ui/a").remote, 1);

    writeList(R"({"entries": [{"path": "/ui/a", "version": 1}, {"path": "/ui/a", "version": 2},
                              {"path": "/ui/b", "version": 3}]})");
    // A known name keeps its pack: neither the kind nor the prefixes given here take effect, and
    // just the list is read again.
    set->AddRawFilePack("/map", "main", gameRoot, tempRoot);
    myBaseFilePack& pack = *set->Find("main");
    EXPECT_EQ(pack.GetPackKind(), FPK_SQLITE);
    EXPECT_THAT(pack.GetPrefixList(), ElementsAre("/ui"));
    EXPECT_EQ(query(pack, "/ui/a").remote, 2);
    EXPECT_EQ(query(pack, "/ui/b").remote, 3);

    writeList(R"({"entries": [{"path": "/ui/c", "version": 6}]})");
    pack.RefreshRemoteVersionInfo();
    EXPECT_EQ(query(pack, "/ui/a").remote, 2) << "entries the new list lacks stay";
    EXPECT_EQ(query(pack, "/ui/c").remote, 6);

    // Drops the remote versions entirely, so even remoteListNotEmpty becomes false.
    set->CleanFireVersionInfo();
    EXPECT_EQ(query(pack, "/ui/c"), Versions{});
}

TEST_F(FilePacks, StaleAndMissingFilesAreFoundInPathHashOrder) {
    // Against the writes below, /ui/a is current at 1, /ui/b is stale with 1 against 2, and /ui/c
    // and /ui/d are not stored. /ui/d shows that a missing file is reported even at version 0.
    writeList(R"({"entries": [{"path": "/ui/a", "version": 1}, {"path": "/ui/b", "version": 2},
                              {"path": "/ui/c", "version": 3}, {"path": "/ui/d", "version": 0}]})");
    auto set = restart(Kind::Raw);
    myBaseFilePack& pack = *set->Find("main");
    ASSERT_TRUE(write(pack, "/ui/a", "a", 1));
    ASSERT_TRUE(write(pack, "/ui/b", "b", 1));

    std::vector<RealPathInfo> stale;
    ASSERT_TRUE(set->CheckNeedUpdateFiles("main", stale));
    std::vector<std::string> paths;
    for (const RealPathInfo& entry : stale) paths.emplace_back(entry.pathText());
    std::vector<std::string> expected = {"/ui/b", "/ui/c", "/ui/d"};
    // Sorts the expectation by the same path hash the pack uses, so the test does not hard-code an
    // order.
    std::ranges::sort(expected, {}, [](const std::string& path) { return myPathTool::GetPathHashInfo(path); });
    EXPECT_EQ(paths, expected);
    EXPECT_FALSE(set->CheckNeedUpdateFiles("other", stale));

    std::vector<std::string> needed;
    // Keeps the order and the spelling of the request, "ui/b" included, and also reports /ui/z,
    // which is not in the list. The variant below returns an order of its own.
    set->BathEnsureFileList2({"/ui/d", "/ui/a", "/ui/z", "ui/b"}, needed);
    EXPECT_THAT(needed, ElementsAre("/ui/d", "/ui/z", "ui/b"));
    needed.clear();
    set->BathEnsureFileList({"/ui/d", "/ui/a", "/ui/c"}, needed);
    EXPECT_THAT(needed, ElementsAre("/ui/c", "/ui/d"));

    std::vector<std::string> wanted = {"/ui/a", "/ui/b", "/sound/x"};
    // Works in place: removes what is current locally, and keeps the stale /ui/b and /sound/x,
    // which has no pack.
    set->LocalFileFiller(wanted);
    EXPECT_THAT(wanted, ElementsAre("/ui/b", "/sound/x"));

    // Tells whether a local version is recorded, not whether it is current: /ui/b is stale and
    // still counts.
    EXPECT_TRUE(set->IsFileInDB("/ui/b"));
    EXPECT_FALSE(set->IsFileInDB("/ui/c"));
    // Records a local version without storing any content; the query then reports 3 on both sides.
    set->UpdateVersionInfo("main", "/ui/c", 3);
    int remote = -1, local = -1;
    set->QueryVersionInfo("main", "/ui/c", remote, local);
    EXPECT_EQ(std::pair(remote, local), std::pair(3, 3));
    // The assignment in the argument runs before the call, so the 7 found afterwards shows that an
    // unknown pack leaves the outputs alone.
    set->QueryVersionInfo("other", "/ui/c", remote, local = 7);
    EXPECT_EQ(local, 7);

    // Version 2 against the local 1 would make /ui/a stale, but with names turned off in the list
    // the check returns false.
    writeList(R"({"names": false, "entries": [{"path": "/ui/a", "version": 2}]})");
    pack.RefreshRemoteVersionInfo();
    EXPECT_FALSE(pack.CheckNeedUpdateFiles(stale));
}

TEST_F(FilePacks, ADatabaseOfTheServersWritersIsReadAndAnOlderSchemaIsSetAside) {
    // A hash of 2^31 or more does not fit a signed 32-bit integer, so finding this row proves that
    // the full unsigned value survives the database.
    ASSERT_GE(myPathTool::GetPathHashInfo("/a").hash2, 0x80000000u) << "the fixture needs a hash above 2^31";
    const std::string database = gameRoot + "/pack/datadetail/main.data";
    writePackDatabase(database, R"({"files": [{"path": "/a", "version": 3, "content": "stored"}]})");
    writeList(R"({"entries": [{"path": "/a", "version": 3}]})");
    {
        auto set = restart(Kind::Sqlite);
        EXPECT_EQ(query(*set->Find("main"), "/a").local, 3);
        EXPECT_EQ(read(*set->Find("main"), "/a"), std::pair(0, std::string("stored")));
        std::vector<RealPathInfo> stale;
        // True says that the check could be made, not that something is stale, so callers have to
        // look at the list as well.
        EXPECT_TRUE(set->CheckNeedUpdateFiles("main", stale));
        EXPECT_TRUE(stale.empty());
    }

    // Schema 9 is not the current one. The database is renamed to .old and an empty one takes its
    // place, so the file counts as not stored and has to be written again.
    writePackDatabase(database, R"({"schema": 9, "files": [{"path": "/a", "version": 3, "content": "stored"}]})");
    auto set = restart(Kind::Sqlite);
    EXPECT_TRUE(std::filesystem::exists(database + ".old"));
    EXPECT_FALSE(query(*set->Find("main"), "/a").inLocal);
    EXPECT_TRUE(write(*set->Find("main"), "/a", "fetched again", 3));
    EXPECT_EQ(read(*set->Find("main"), "/a"), std::pair(0, std::string("fetched again")));
    int schema = 0;
    // Opens the new database beside the set that is still using it. This handle belongs to the
    // test, which closes it below.
    sqlite3* handle = mySqlite3Tool::OpenOrCreateDb(database);
    EXPECT_TRUE(mySqlite3Tool::QueryDbVersionInfo(handle, schema));
    EXPECT_EQ(schema, mySqlite3Tool::kSchemaVersion);
    mySqlite3Tool::CloseDb(handle);
}

}  // namespace
}  // namespace quellix
