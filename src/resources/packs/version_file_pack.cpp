#include "resources/packs/version_file_pack.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include "foundation/log/log.h"
#include "quellix/base/performance_module.h"
#include "resources/packs/path_tool.h"

namespace quellix {

myVersionFilePack::myVersionFilePack(std::string name, int kind, int32_t dataType, std::string versionListPath,
                                     const std::string& databasePath)
    : myBaseFilePack(std::move(name), kind), m_versionListPath(std::move(versionListPath)), m_dataType(dataType) {
    // The SQLite pack marks the process memory before and after reading its list.
    const std::string mark = GetName() + "Key-Path";
    myPerformanceModule* performance = myPerformanceModule::sharePerformance();
    if (kind == FPK_SQLITE) performance->ProccessMemMark("%s", mark.c_str());
    readVersionList(/*replace=*/false);
    if (kind == FPK_SQLITE) performance->ProccessMemMark("%s", mark.c_str());
    m_database = mySqlite3Tool::OpenOrCreateDb(databasePath);
    m_queries = std::make_unique<myPackQueries>(m_database);
}

myVersionFilePack::~myVersionFilePack() {
    m_queries.reset();  // its statements first: a database with statements left does not close
    mySqlite3Tool::CloseDb(m_database);
}

void myVersionFilePack::readVersionList(bool replace) {
    auto reader = std::make_unique<myRemoteVersionReader>(m_versionListPath);
    std::vector<RealPathInfo> entries;
    reader->GetAllFileInfo(entries);

    std::scoped_lock lock(m_mutex);
    for (const RealPathInfo& entry : entries) {
        if (replace) {
            m_remote.insert_or_assign(entry.pathHash, entry);
        } else {
            m_remote.emplace(entry.pathHash, entry);
        }
    }
    m_reader = std::move(reader);
}

void myVersionFilePack::RefreshRemoteVersionInfo() { readVersionList(/*replace=*/true); }

void myVersionFilePack::CleanFireVersionInfo() {
    std::scoped_lock lock(m_mutex);
    m_reader.reset();
    m_remote.clear();
}

void myVersionFilePack::myQueryVersionInfo(const RealPathInfo& info, bool& in_local, int& local_version,
                                           std::string& sign, bool& in_remote, int& remote_version,
                                           bool& remote_list_not_empty) {
    local_version = 0;
    sign.clear();
    in_local = m_queries->QueryFileVersion(info.pathHash, local_version);
    std::scoped_lock lock(m_mutex);
    findRemote(info, in_remote, remote_version);
    remote_list_not_empty = !m_remote.empty();
}

void myVersionFilePack::myQueryVersionInfo(const RealPathInfo& info, bool& in_remote, int& remote_version) {
    std::scoped_lock lock(m_mutex);
    findRemote(info, in_remote, remote_version);
}

// A list may name a directory: its version then stands for every file directly in it.
void myVersionFilePack::findRemote(const RealPathInfo& info, bool& in_remote, int& remote_version) const {
    auto found = m_remote.find(info.pathHash);
    if (found == m_remote.end()) found = m_remote.find(info.parentHash);
    in_remote = found != m_remote.end();
    remote_version = in_remote ? found->second.version : 0;
}

bool myVersionFilePack::WriteFile(const RealPathInfo& info, const unsigned char* data, int len, int version,
                                  const std::string&) {
    PreWriteHandle();
    if (!WriteImpl(info, data, len) || !writeVersionRow(info, version)) return false;
    AfterWriteHandle();
    return true;
}

void myVersionFilePack::UpdateFileVersionInfo(const RealPathInfo& info, int version, const std::string&) {
    writeVersionRow(info, version);
}

bool myVersionFilePack::writeVersionRow(const RealPathInfo& info, int version) {
    DbFileInfo row;
    row.hash0 = info.pathHash.hash0;
    row.hash1 = info.pathHash.hash1;
    row.hash2 = info.pathHash.hash2;
    row.version = version;
    row.path = info.pathText();
    row.dataType = m_dataType;
    return mySqlite3Tool::UpdateFileVersionInfo(m_database, row);
}

void myVersionFilePack::QueryLocalFileInfo(std::map<PathHashInfo, DbFileInfo>& rows) {
    for (DbFileInfo& row : mySqlite3Tool::CacheFileList(m_database)) rows.emplace(row.pathHash(), std::move(row));
}

bool myVersionFilePack::CheckNeedUpdateFiles(std::vector<RealPathInfo>& files) {
    std::map<PathHashInfo, RealPathInfo> remote;
    {
        std::scoped_lock lock(m_mutex);
        if (!m_reader || !m_reader->IsContainFileName()) return false;
        remote = m_remote;
    }
    std::map<PathHashInfo, DbFileInfo> local;
    QueryLocalFileInfo(local);
    for (const auto& [hash, entry] : remote) {
        const auto row = local.find(hash);
        if (row == local.end() || row->second.version != entry.version) files.push_back(entry);
    }
    return true;
}

myRawFilePack::myRawFilePack(std::string name, std::string gameRoot, std::string versionListPath,
                             const std::string& databasePath, std::string tempRoot)
    : myVersionFilePack(std::move(name), FPK_RAW, PDT_RAW, std::move(versionListPath), databasePath),
      m_gameRoot(std::move(gameRoot)),
      m_tempRoot(std::move(tempRoot)) {}

ResLoadInfo myRawFilePack::myReadFile(const RealPathInfo& info) {
    return readLooseFile(info, looseFilePath(m_gameRoot, m_tempRoot, info.pathText()));
}

bool myRawFilePack::WriteImpl(const RealPathInfo& info, const unsigned char* data, int len) {
    const auto file = looseFilePath(m_gameRoot, info.pathText());
    if (!file) return refuseEscapingPath(info);
    if (myPathTool::SaveDataToFile(*file, data, len)) return true;
    const int error = errno;
    CCLog(kLogInfo, "fwrite [%s] errno[%d] strerror[%s] data_len[%d] ", file->c_str(), error, std::strerror(error),
          len);
    return false;
}

mySqliteFilePack::mySqliteFilePack(std::string name, const std::string& databasePath, std::string versionListPath)
    : myVersionFilePack(std::move(name), FPK_SQLITE, PDT_SQLITE, std::move(versionListPath), databasePath) {}

ResLoadInfo mySqliteFilePack::myReadFile(const RealPathInfo& info) {
    ResLoadInfo record;
    record.result = RLR_NOT_FOUND;
    record.pathInfo = info;
    int version = 0;
    if (queries().QueryFileVersion(info.pathHash, version)) queries().QueryFileRes(info.pathHash, record);
    return record;
}

bool mySqliteFilePack::WriteImpl(const RealPathInfo& info, const unsigned char* data, int len) {
    return mySqlite3Tool::UpdateFileDataInfo(database(), info.pathHash, data, len);
}

}  // namespace quellix
