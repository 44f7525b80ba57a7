/*
 * Maps virtual paths to loose files on disk, and builds the pack for developers' files on top of
 * that. A path is first joined to its root and then checked against it; one that leaves the root
 * becomes null, which readers report as not found and writers refuse with a log line. Prefix
 * matching lives in the base pack, so that a set of packs can ask each one whether a path is its
 * own.
 */
#include "resources/packs/file_pack.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "foundation/io/file_stream.h"
#include "foundation/io/path_guard.h"
#include "foundation/log/log.h"
#include "foundation/text/strings.h"
#include "resources/packs/path_tool.h"

namespace quellix {
namespace {

constexpr std::string_view kTempMarker = "/%tmp%/";

std::optional<std::string> inside(const std::string& root, std::string file) {
    if (!staysInsideRoot(root, file)) return std::nullopt;
    return file;
}

}  // namespace

// The constant false lets a WriteFile log and fail in a single return statement.
bool refuseEscapingPath(const RealPathInfo& info) {
    CCLog(kLogWarning, "WriteFile [%s] refused: the path leaves the game root", info.path.data());
    return false;
}

bool myBaseFilePack::IsFileInPack(const std::string& path) const {
    if (path.size() > RealPathInfo::kMaxPathLength) return false;
    for (const std::string& prefix : m_prefixes) {
        if (!prefix.empty() && path.size() >= prefix.size()) {
            std::string start = path.substr(0, prefix.size());
            myStrUtil::toLowerCase(start);
            // The match is on characters, not on whole path segments: the prefix "/ui" also claims
            // "/uix/a.png".
            if (start == prefix) return true;
        }
    }
    return false;
}

std::optional<std::string> looseFilePath(const std::string& gameRoot, std::string_view path) {
    return inside(gameRoot, myPathTool::CombinePath(gameRoot, path));
}

std::optional<std::string> looseFilePath(const std::string& gameRoot, const std::string& tempRoot,
                                         std::string_view path) {
    if (path.find(kTempMarker) == path.npos) return looseFilePath(gameRoot, path);
    // The joined path is held to the temp root here, not to the game root.
    return inside(tempRoot, myStrUtil::combinePath(tempRoot, myStrUtil::replaceAll(path, kTempMarker, "")));
}

ResLoadInfo readLooseFile(const RealPathInfo& info, const std::optional<std::string>& file) {
    ResLoadInfo record;
    record.result = RLR_LOAD_SUC;
    record.pathInfo = info;
    unsigned size = 0;
    // The null test comes first, because the size query dereferences the optional.
    if (!file || !myPathTool::GetFileSize(*file, size)) {
        record.result = RLR_NOT_FOUND;
        return record;
    }
    // An empty file is a success without a buffer, so it is neither opened nor allocated for.
    if (size == 0) return record;

    XFile stream;
    // The size is compared with INT_MAX before the cast, since the allocation takes an int. A
    // failure in any of the three steps skips the rest.
    if (size > INT_MAX || !stream.Open(*file, "rb") || !myMemTool::MallocResLoadInfo(record, static_cast<int>(size))) {
        record.result = RLR_LOAD_FAIL;
        return record;
    }
    // A file that shrank since it was measured is refused, not delivered cut.
    if (stream.Read(record.data, size) != size) {
        // The buffer is released before the record goes back, so a failed read hands out no
        // partial data.
        myMemTool::FreeResLoadInfo(record);
        record.result = RLR_LOAD_FAIL;
    }
    return record;
}

myDevelopFilePack::myDevelopFilePack(std::string name, std::string gameRoot, std::string tempRoot)
    : myBaseFilePack(std::move(name)), m_gameRoot(std::move(gameRoot)), m_tempRoot(std::move(tempRoot)) {}

void myDevelopFilePack::myQueryVersionInfo(const RealPathInfo& info, bool& in_local, int& local_version,
                                           std::string& sign, bool& in_remote, int& remote_version,
                                           bool& remote_list_not_empty) {
    const auto file = looseFilePath(m_gameRoot, info.pathText());
    in_local = file && myPathTool::IsFileExsit(*file);
    local_version = 0;
    sign.clear();
    // Reporting a remote version of 0 beside the local 0 makes the two agree, so
    // FilePackSet::LocalFileFiller drops a path whose loose file exists.
    in_remote = true;
    remote_version = 0;
    remote_list_not_empty = false;
}

ResLoadInfo myDevelopFilePack::myReadFile(const RealPathInfo& info) {
    return readLooseFile(info, looseFilePath(m_gameRoot, m_tempRoot, info.pathText()));
}

bool myDevelopFilePack::WriteFile(const RealPathInfo& info, const unsigned char* data, int len, int,
                                  const std::string&) {
    const auto file = looseFilePath(m_gameRoot, info.pathText());
    if (!file) return refuseEscapingPath(info);
    if (myPathTool::SaveDataToFile(*file, data, len)) return true;
    // errno is copied at once, because a later library call may overwrite it.
    const int error = errno;
    CCLog(kLogWarning, "fwrite [%s] errno[%d] strerror[%s] ", info.path.data(), error, std::strerror(error));
    return false;
}

}  // namespace quellix
