#include <gmock/gmock.h>

#include <thread>

#include "foundation/text/format.h"
#include "resources/packs/file_pack_set.h"
#include "resources/packs/path_tool.h"
#include "support/sample_formats.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

// The local-load thread and the HTTP workers use the same packs at once, while the GL thread re-reads their lists.
TEST(FilePackThreads, WorkersReadAndWriteWhileTheListIsReadAgain) {
    TempDirectory directory;
    const std::string gameRoot = directory / "game";
    for (const char* name : {"raw", "sqlite"}) {
        writeVersionList(gameRoot + "/version/remote/" + name + ".wvf",
                         R"({"entries": [{"path": "/r", "version": 2}, {"path": "/s", "version": 2}]})");
    }
    FilePackSet set;
    set.AddRawFilePack("/r", "raw", gameRoot, directory / "tmp");
    set.AddSqliteFilePack("/s", "sqlite", gameRoot);

    constexpr int kWorkers = 4, kFiles = 10;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < kWorkers; ++worker) {
        workers.emplace_back([&, worker] {
            for (int file = 0; file < kFiles; ++file) {
                for (const char* root : {"/r", "/s"}) {
                    const RealPathInfo info = GetRealPathInfo(formatText("%s/%d/%d", root, worker, file));
                    myBaseFilePack* pack = set.FindExpectFilePack(info);
                    const std::string data = info.path.data();
                    EXPECT_TRUE(pack->WriteFile(info, reinterpret_cast<const unsigned char*>(data.data()),
                                                static_cast<int>(data.size()), 2, ""));
                    ResLoadInfo record = pack->myReadFile(info);
                    EXPECT_EQ(record.result, RLR_LOAD_SUC);
                    EXPECT_EQ(std::string(reinterpret_cast<char*>(record.data), record.length), data);
                    myMemTool::FreeResLoadInfo(record);
                    bool inRemote = false;
                    int remote = 0;
                    pack->myQueryVersionInfo(info, inRemote, remote);
                }
            }
        });
    }
    for (int round = 0; round < 20; ++round) {
        set.AddRawFilePack("/r", "raw", gameRoot, directory / "tmp");
        set.Find("sqlite")->RefreshRemoteVersionInfo();
        std::vector<RealPathInfo> stale;
        set.CheckNeedUpdateFiles("sqlite", stale);
        if (round % 5 == 4) set.CleanFireVersionInfo();
    }
    for (std::thread& worker : workers) worker.join();

    std::vector<std::string> needed;
    set.BathEnsureFileList2({"/r/0/0", "/s/3/9"}, needed);
    EXPECT_TRUE(needed.empty() || needed.size() == 2) << "current unless the list was forgotten last";
    for (const char* name : {"raw", "sqlite"}) {
        std::map<PathHashInfo, DbFileInfo> rows;
        set.Find(name)->QueryLocalFileInfo(rows);
        EXPECT_EQ(rows.size(), size_t{kWorkers * kFiles}) << name;
    }
}

}  // namespace
}  // namespace quellix
