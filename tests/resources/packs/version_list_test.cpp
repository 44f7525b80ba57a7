#include "resources/packs/version_list.h"

#include <gmock/gmock.h>

#include <cstring>

#include "foundation/io/whole_file.h"
#include "resources/packs/path_tool.h"
#include "support/log_capture.h"
#include "support/sample_formats.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::HasSubstr;

class VersionList : public testing::Test {
protected:
    /// The bytes of a list that the sample's writer made.
    Bytes written(const std::string& description) {
        const std::string file = directory / "list.wvf";
        writeVersionList(file, description);
        return readFile(file).value();
    }

    std::string store(const Bytes& bytes) {
        const std::string file = directory / "stored.wvf";
        EXPECT_TRUE(replaceFile(file, bytes));
        return file;
    }

    TempDirectory directory;
    LogCapture log;
};

TEST_F(VersionList, EntriesKeepTheirOrderVersionsAndNames) {
    const auto list = parseVersionList(written(
        R"({"names": true, "entries": [{"path": "/ui/b.png", "version": 7}, {"path": "/ui", "version": -3}]})"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->hasNames);
    ASSERT_EQ(list->entries.size(), 2u);
    EXPECT_EQ(list->entries[0].pathText(), "/ui/b.png");
    EXPECT_EQ(list->entries[0].pathHash, myPathTool::GetPathHashInfo("/ui/b.png"));
    EXPECT_EQ(list->entries[0].version, 7);
    EXPECT_EQ(list->entries[1].pathText(), "/ui");
    EXPECT_EQ(list->entries[1].version, -3);
    EXPECT_EQ(list->entries[1].parentHash, PathHashInfo{});
}

TEST_F(VersionList, WithoutNamesThePathsStayEmpty) {
    const auto list = parseVersionList(written(R"({"names": false, "entries": [{"path": "/a", "version": 1}]})"));
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->hasNames);
    ASSERT_EQ(list->entries.size(), 1u);
    EXPECT_EQ(list->entries[0].pathText(), "");
    EXPECT_EQ(list->entries[0].pathHash, myPathTool::GetPathHashInfo("/a"));

    const auto empty = parseVersionList(written(R"({"names": true, "entries": []})"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->entries.empty());
}

TEST_F(VersionList, ListsThatAreNotWholeAreRefused) {
    const Bytes named =
        written(R"({"names": true, "entries": [{"path": "/a", "version": 1}, {"path": "/b", "version": 2}]})");
    const Bytes unnamed = written(R"({"names": false, "entries": [{"path": "/a", "version": 1}]})");
    auto withCount = [&](int32_t count) {
        Bytes bytes = unnamed;
        std::memcpy(bytes.data() + 72, &count, sizeof count);
        return bytes;
    };
    auto cut = [](const Bytes& bytes, size_t size) { return Bytes(bytes.begin(), bytes.begin() + size); };
    Bytes badMagic = unnamed;
    badMagic[3] = std::byte{'!'};

    const std::pair<const char*, Bytes> cases[] = {
        {"no magic", badMagic},
        {"only the magic", cut(unnamed, 4)},
        {"a cut header", cut(unnamed, 79)},
        {"a cut entry", cut(unnamed, 80 + 15)},
        {"a negative count", withCount(-1)},
        {"a count beyond the entries", withCount(2)},
        {"a huge count", withCount(INT32_MAX)},
        {"a cut names block", cut(named, named.size() - 1)},
        {"names missing", cut(named, 80 + 2 * 16)},
    };
    for (const auto& [what, bytes] : cases) {
        EXPECT_FALSE(parseVersionList(bytes)) << what;
        const std::string file = store(bytes);
        EXPECT_FALSE(myRemoteVersionReader(file).IsDataValid()) << what;
        EXPECT_THAT(log.take(), HasSubstr("error wvf file " + file)) << what;
    }
}

TEST_F(VersionList, ANameEndsAfter255BytesAtTheLatest) {
    Bytes bytes = written(R"({"names": true, "entries": [{"path": "/a", "version": 1}]})");
    std::fill(bytes.end() - 256, bytes.end(), std::byte{'x'});
    const auto list = parseVersionList(bytes);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->entries[0].pathText(), std::string(255, 'x'));
}

TEST_F(VersionList, TheReaderFindsTheFirstOfEqualHashes) {
    const std::string file = directory / "version/remote/main.wvf";
    writeVersionList(file, R"({"entries": [{"path": "/a", "version": 1}, {"path": "/a", "version": 2},
                                           {"path": "/b", "version": 3}]})");
    const myRemoteVersionReader reader(file);
    ASSERT_TRUE(reader.IsDataValid());
    EXPECT_TRUE(reader.IsContainFileName());
    int version = 0;
    EXPECT_TRUE(reader.QueryVersion(GetRealPathInfo("a"), version));
    EXPECT_EQ(version, 1);
    EXPECT_FALSE(reader.QueryVersion(GetRealPathInfo("/c"), version));

    std::vector<RealPathInfo> all;
    EXPECT_TRUE(reader.GetAllFileInfo(all));
    EXPECT_EQ(all.size(), 3u);

    const myRemoteVersionReader missing(directory / "none.wvf");
    EXPECT_FALSE(missing.IsDataValid());
    EXPECT_FALSE(missing.GetAllFileInfo(all));
    EXPECT_THAT(log.take(), testing::Not(HasSubstr("error wvf file")));
}

}  // namespace
}  // namespace quellix
