#include "resources/packs/pack_database.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/io/file_system.h"
#include "foundation/log/log.h"
#include "foundation/text/format.h"
#include "resources/packs/path_tool.h"

namespace quellix {
namespace {

// The statements run as one text, in this order.
// One transaction: a start killed while it runs leaves a database with every table, or one with none.
constexpr const char* kCreationScript =
    "begin;"
    "create table file_info(hash0 integer unsigned,hash1 integer unsigned,hash2 integer unsigned,version integer,"
    "sign varchar(128),data_type integer);"
    "\n\t\t\t\t\t\n"
    "create table file_source(hash0 integer unsigned,hash1 integer unsigned,hash2 integer unsigned,"
    "sign varchar(128),content blob,data_len integer);"
    "\n\t\t\t\t\t\n"
    "CREATE UNIQUE INDEX hash_info ON file_info(hash0 ASC, hash1 ASC, hash2 ASC);"
    "\n\t\t\t\t\t\n"
    "CREATE UNIQUE INDEX hash_info_src ON file_source(hash0 ASC, hash1 ASC, hash2 ASC);"
    "\n\t\t\t\t\t\n"
    "create table own_version(version integer)\n;"
    "\n\t\t\t\t\t\n"
    "insert into own_version(version) values(10);\n"
    "commit;";

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_SHAREDCACHE;
/// How long a statement waits for a lock that another connection holds, such as the rollback of a journal that a
/// process killed in mid-write left behind, before it reports the database busy.
constexpr int kBusyTimeoutMs = 2'000;

std::atomic<mySqlite3Tool::ErrorRecorder> g_errorRecorder = nullptr;

/// Logs a failure and records it in the error log.
[[gnu::format(printf, 1, 2)]] void reportFailure(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = vformatText(format, arguments);
    va_end(arguments);
    CCLog(kLogInfo, "%s", text.c_str());
    if (const auto recorder = g_errorRecorder.load()) recorder(text);
}

/// One prepared statement, finalised when it goes.
class Statement {
public:
    Statement(sqlite3* handle, const char* sql) {
        m_prepared = handle ? sqlite3_prepare_v2(handle, sql, -1, &m_statement, nullptr) : SQLITE_MISUSE;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(m_statement); }

    bool prepared() const { return m_prepared == SQLITE_OK && m_statement; }
    int prepareCode() const { return m_prepared; }

    /// Binds the three hashes to the first three parameters.
    void bindHash(const PathHashInfo& hash) {
        bindInt(1, hash.hash0);
        bindInt(2, hash.hash1);
        bindInt(3, hash.hash2);
    }
    void bindInt(int index, uint32_t value) { sqlite3_bind_int(m_statement, index, static_cast<int32_t>(value)); }
    void bindBlob(int index, const unsigned char* data, int len) {
        sqlite3_bind_blob(m_statement, index, len > 0 ? data : nullptr, len > 0 ? len : 0, SQLITE_TRANSIENT);
    }

    int step() { return sqlite3_step(m_statement); }
    uint32_t columnHash(int column) const { return static_cast<uint32_t>(sqlite3_column_int(m_statement, column)); }
    int columnInt(int column) const { return sqlite3_column_int(m_statement, column); }
    sqlite3_stmt* get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_prepared = SQLITE_OK;
};

bool isFailure(int code) { return code != SQLITE_ROW && code != SQLITE_DONE && code != SQLITE_OK; }

constexpr const char* kVersionQuery = "select version  from file_info where hash0 = ? and hash1 = ? and hash2 = ?";
constexpr const char* kContentQuery =
    "select content,data_len from file_source where hash0 = ? and hash1 = ? and hash2 = ?";

void bindHash(sqlite3_stmt* statement, const PathHashInfo& hash) {
    sqlite3_bind_int(statement, 1, static_cast<int32_t>(hash.hash0));
    sqlite3_bind_int(statement, 2, static_cast<int32_t>(hash.hash1));
    sqlite3_bind_int(statement, 3, static_cast<int32_t>(hash.hash2));
}

/// Runs a prepared version lookup and leaves it ready for the next.
bool stepVersion(sqlite3_stmt* statement, const PathHashInfo& hash, int& version) {
    bindHash(statement, hash);
    const int code = sqlite3_step(statement);
    const bool found = code == SQLITE_ROW;
    if (found) version = sqlite3_column_int(statement, 0);
    sqlite3_reset(statement);
    if (isFailure(code)) reportFailure("Sqlite3Tool::QueryFileVersionByHashInfo sqlite3_step Fail, ret %d", code);
    return found;
}

/// Runs a prepared content lookup: a row copies its bytes into the record and sets its result to success.
bool stepContent(sqlite3_stmt* statement, const PathHashInfo& hash, ResLoadInfo& info) {
    bindHash(statement, hash);
    const int code = sqlite3_step(statement);
    bool copied = false;
    if (code == SQLITE_ROW) {
        // The blob's own size, not the stored length, says how much there is to copy.
        const void* content = sqlite3_column_blob(statement, 0);
        const int length = sqlite3_column_bytes(statement, 0);
        copied = myMemTool::MallocResLoadInfo(info, length);
        if (copied && length > 0) std::memcpy(info.data, content, static_cast<size_t>(length));
        if (copied) info.result = RLR_LOAD_SUC;
    }
    sqlite3_reset(statement);
    if (isFailure(code)) reportFailure("Sqlite3Tool::QueryFileResFromDb sqlite3_step Fail, ret %d", code);
    return copied;
}

sqlite3* open(const std::string& path, int flags) {
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(handle, kBusyTimeoutMs);
        return handle;
    }
    CCLog(kLogInfo, "Sqlite3Tool::OpenOrCreateDb [%s] fail: %s", path.c_str(), sqlite3_errmsg(handle));
    sqlite3_close(handle);
    return nullptr;
}

sqlite3* create(const std::string& path) {
    if (!SysPath::CreateDir(XFileHelper::GetFilePath(path))) return nullptr;
    sqlite3* handle = open(path, kOpenFlags | SQLITE_OPEN_CREATE);
    if (handle && !mySqlite3Tool::CreateBasicDbInfo(handle)) {
        mySqlite3Tool::CloseDb(handle);
        // It holds nothing yet; left behind, the next start would set it aside as a database of another schema.
        std::remove(path.c_str());
        std::remove((path + "-journal").c_str());
        return nullptr;
    }
    return handle;
}

}  // namespace

void mySqlite3Tool::SetErrorRecorder(ErrorRecorder recorder) { g_errorRecorder = recorder; }

sqlite3* mySqlite3Tool::OpenOrCreateDb(const std::string& path) {
    sqlite3* handle = nullptr;
    if (myPathTool::IsFileExsit(path)) handle = EnsureDbStatus(open(path, kOpenFlags), path);
    // A database that was set aside is replaced at once: the pack needs its tables.
    if (!handle && !myPathTool::IsFileExsit(path)) handle = create(path);
    if (handle) {
        ExcuteQueryNoResult(handle, "PRAGMA synchronous = NORMAL; ");
        // Reads go through a mapping of the file rather than a copy per page; a 32-bit process keeps its address
        // space. A mapping that fails leaves SQLite reading as before.
        ExcuteQueryNoResult(handle,
                            sizeof(void*) == 8 ? "PRAGMA mmap_size = 134217728;" : "PRAGMA mmap_size = 33554432;");
    }
    return handle;
}

sqlite3* mySqlite3Tool::EnsureDbStatus(sqlite3* handle, const std::string& path) {
    int version = 0;
    if (handle && QueryDbVersionInfo(handle, version) && version == kSchemaVersion) return handle;
    // A database that stayed busy says nothing of its schema: it is kept for the next start.
    const int failure = handle ? sqlite3_errcode(handle) & 0xFF : SQLITE_OK;
    const bool busy = failure == SQLITE_BUSY || failure == SQLITE_LOCKED;
    bool empty = false;
    if (handle && !busy) {
        Statement tables(handle, "select count(*) from sqlite_master");
        empty = tables.prepared() && tables.step() == SQLITE_ROW && tables.columnInt(0) == 0;
    }
    CloseDb(handle);
    if (busy) {
        CCLog(kLogWarning, "Sqlite3Tool::EnsureDbStatus [%s] is busy, left as it is", path.c_str());
        return nullptr;
    }
    // One without any table was never finished: it holds nothing to set aside.
    if (empty) {
        std::remove(path.c_str());
        return nullptr;
    }
    if (myPathTool::IsFileExsit(path)) {
        CCLog(kLogWarning, "Sqlite3Tool::EnsureDbStatus [%s] has schema %d, set aside", path.c_str(), version);
        std::rename(path.c_str(), (path + ".old").c_str());
    }
    return nullptr;
}

bool mySqlite3Tool::CreateBasicDbInfo(sqlite3* handle) { return ExcuteQueryNoResult(handle, kCreationScript); }

bool mySqlite3Tool::QueryDbVersionInfo(sqlite3* handle, int& version) {
    version = 0;
    Statement statement(handle, "select version from own_version");
    if (!statement.prepared() || statement.step() != SQLITE_ROW) return false;
    version = statement.columnInt(0);
    return true;
}

bool mySqlite3Tool::QueryFileVersionByHashInfo(sqlite3* handle, const PathHashInfo& hash, int& version, std::string&) {
    Statement statement(handle, kVersionQuery);
    return statement.prepared() && stepVersion(statement.get(), hash, version);
}

bool mySqlite3Tool::QueryFileResFromDb(sqlite3* handle, const PathHashInfo& hash, ResLoadInfo& info) {
    Statement statement(handle, kContentQuery);
    return statement.prepared() && stepContent(statement.get(), hash, info);
}

myPackQueries::myPackQueries(sqlite3* handle) {
    if (!handle) return;
    sqlite3_prepare_v3(handle, kVersionQuery, -1, SQLITE_PREPARE_PERSISTENT, &m_version, nullptr);
    sqlite3_prepare_v3(handle, kContentQuery, -1, SQLITE_PREPARE_PERSISTENT, &m_content, nullptr);
}

myPackQueries::~myPackQueries() {
    sqlite3_finalize(m_version);
    sqlite3_finalize(m_content);
}

bool myPackQueries::QueryFileVersion(const PathHashInfo& hash, int& version) {
    std::scoped_lock lock(m_mutex);
    return m_version && stepVersion(m_version, hash, version);
}

bool myPackQueries::QueryFileRes(const PathHashInfo& hash, ResLoadInfo& info) {
    std::scoped_lock lock(m_mutex);
    return m_content && stepContent(m_content, hash, info);
}

bool mySqlite3Tool::UpdateFileVersionInfo(sqlite3* handle, const DbFileInfo& row) {
    Statement statement(handle, "replace into file_info( hash0, hash1, hash2, version, data_type) values(?,?,?,?,?)");
    if (!statement.prepared()) return false;
    statement.bindHash(row.pathHash());
    statement.bindInt(4, static_cast<uint32_t>(row.version));
    statement.bindInt(5, static_cast<uint32_t>(row.dataType));
    const int code = statement.step();
    if (code == SQLITE_DONE) return true;
    reportFailure("Sqlite3Tool::UpdateFileVersionInfo sqlite3_step Fail, ret %d", code);
    return false;
}

bool mySqlite3Tool::UpdateFileDataInfo(sqlite3* handle, const PathHashInfo& hash, const unsigned char* data, int len) {
    if (!handle) return false;
    Statement statement(handle, "replace into file_source( hash0, hash1, hash2, content, data_len) values(?,?,?,?,?)");
    if (!statement.prepared()) {
        reportFailure("Sqlite3Tool::UpdateFileDataInfo  sqlite3_prepare_v2 Fail, ret %d, reason %s %d",
                      statement.prepareCode(), sqlite3_errmsg(handle), sqlite3_errcode(handle));
        return false;
    }
    statement.bindHash(hash);
    statement.bindBlob(4, data, len);
    statement.bindInt(5, static_cast<uint32_t>(len));
    const int code = statement.step();
    if (code == SQLITE_DONE) return true;
    reportFailure("Sqlite3Tool::UpdateFileDataInfo sqlite3_step Fail, ret %d", code);
    return false;
}

std::vector<DbFileInfo> mySqlite3Tool::CacheFileList(sqlite3* handle) {
    std::vector<DbFileInfo> rows;
    Statement statement(handle, "select hash0, hash1, hash2, version, data_type from file_info");
    if (!statement.prepared()) return rows;
    while (statement.step() == SQLITE_ROW) {
        DbFileInfo& row = rows.emplace_back();
        row.hash0 = statement.columnHash(0);
        row.hash1 = statement.columnHash(1);
        row.hash2 = statement.columnHash(2);
        row.version = statement.columnInt(3);
        row.dataType = statement.columnInt(4);
    }
    return rows;
}

bool mySqlite3Tool::ExcuteQueryNoResult(sqlite3* handle, const char* sql) {
    return handle && sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void mySqlite3Tool::CloseDb(sqlite3* handle) { sqlite3_close(handle); }

}  // namespace quellix
