#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/system/synchronization.h"
#include "resources/packs/path_info.h"
#include "resources/packs/res_load_info.h"

namespace quellix {

/// One version row of a pack database. Path and sign are known only for a row about to be written.
struct DbFileInfo {
    uint32_t hash0 = 0;
    uint32_t hash1 = 0;
    uint32_t hash2 = 0;
    int32_t version = 0;
    std::string path;
    std::string sign;
    int32_t dataType = 0;

    PathHashInfo pathHash() const { return {hash0, hash1, hash2}; }
};

/// The pack database: an SQLite file holding the local version of each file of a pack, and for SQLite packs the
/// files themselves. Hashes are stored through the signed 32-bit binding, so those of 2^31 and above read back
/// negative; they compare equal because they are always bound the same way.
///
/// Handles are opened in serialised mode: any thread may run statements on one at once. A null handle finds nothing
/// and writes nothing.
class mySqlite3Tool {
public:
    static constexpr int kSchemaVersion = 10;

    /// Opens the database, or creates it with its tables. A database of another schema is set aside under its path
    /// with ".old" appended, and a new one takes its place. Null when neither works.
    static sqlite3* OpenOrCreateDb(const std::string& path);
    /// The handle when its schema is ours; otherwise null, after closing it and setting its file aside.
    static sqlite3* EnsureDbStatus(sqlite3* handle, const std::string& path);
    static bool CreateBasicDbInfo(sqlite3* handle);
    static bool QueryDbVersionInfo(sqlite3* handle, int& version);

    /// The sign is never stored, so it stays as it is.
    static bool QueryFileVersionByHashInfo(sqlite3* handle, const PathHashInfo& hash, int& version, std::string& sign);
    /// A row copies its bytes into the record and sets its result to success.
    static bool QueryFileResFromDb(sqlite3* handle, const PathHashInfo& hash, ResLoadInfo& info);
    static bool UpdateFileVersionInfo(sqlite3* handle, const DbFileInfo& row);
    static bool UpdateFileDataInfo(sqlite3* handle, const PathHashInfo& hash, const unsigned char* data, int len);
    /// Every version row, in the database's order.
    static std::vector<DbFileInfo> CacheFileList(sqlite3* handle);

    /// Runs statements that return nothing. For the texts of this program only: nothing from outside goes into SQL.
    static bool ExcuteQueryNoResult(sqlite3* handle, const char* sql);
    static bool BeginTransition(sqlite3* handle) { return ExcuteQueryNoResult(handle, "begin"); }
    static bool CommitTransition(sqlite3* handle) { return ExcuteQueryNoResult(handle, "commit"); }
    static bool RollbackTransition(sqlite3* handle) { return ExcuteQueryNoResult(handle, "rollback"); }
    static void CloseDb(sqlite3* handle);

    /// Where statement failures are recorded besides the log: the resource service's error log. Set it before any
    /// database is used.
    using ErrorRecorder = void (*)(const std::string& text);
    static void SetErrorRecorder(ErrorRecorder recorder);
};

/// A pack's two lookups by path hash, prepared once and reused, so that reading a file compiles no SQL. Any thread
/// may use them; one lookup runs at a time. It must go before its database is closed.
class myPackQueries {
public:
    /// With a null handle every lookup finds nothing.
    explicit myPackQueries(sqlite3* handle);
    myPackQueries(const myPackQueries&) = delete;
    myPackQueries& operator=(const myPackQueries&) = delete;
    ~myPackQueries();

    /// As `mySqlite3Tool::QueryFileVersionByHashInfo`.
    bool QueryFileVersion(const PathHashInfo& hash, int& version);
    /// As `mySqlite3Tool::QueryFileResFromDb`.
    bool QueryFileRes(const PathHashInfo& hash, ResLoadInfo& info);

private:
    Mutex m_mutex;
    sqlite3_stmt* m_version = nullptr;
    sqlite3_stmt* m_content = nullptr;
};

}  // namespace quellix
