#pragma once

#include <memory>

#include "resources/packs/file_pack.h"
#include "resources/packs/version_list.h"

namespace quellix {

/// What a versioned pack's version rows say its files are stored as.
enum PackDataType : int32_t { PDT_RAW = 0, PDT_SQLITE = 1 };

/// A pack whose files have versions: the remote ones from its ".wvf" version list, the local ones from its pack
/// database. A file's data is stored before its version row, so an interrupted write leaves the old row and the file
/// is fetched again.
class myVersionFilePack : public myBaseFilePack {
public:
    ~myVersionFilePack() override;

    void myQueryVersionInfo(const RealPathInfo& info, bool& in_local, int& local_version, std::string& sign,
                            bool& in_remote, int& remote_version, bool& remote_list_not_empty) override;
    void myQueryVersionInfo(const RealPathInfo& info, bool& in_remote, int& remote_version) override;
    /// False, with the version row untouched, when the data could not be stored; false too when the row could not.
    bool WriteFile(const RealPathInfo& info, const unsigned char* data, int len, int version,
                   const std::string& sign) override;
    bool CheckNeedUpdateFiles(std::vector<RealPathInfo>& files) override;
    void RefreshRemoteVersionInfo() override;
    void QueryLocalFileInfo(std::map<PathHashInfo, DbFileInfo>& rows) override;
    void UpdateFileVersionInfo(const RealPathInfo& info, int version, const std::string& sign) override;
    void CleanFireVersionInfo() override;

    const std::string& GetVersionListPath() const { return m_versionListPath; }

protected:
    myVersionFilePack(std::string name, int kind, int32_t dataType, std::string versionListPath,
                      const std::string& databasePath);

    virtual void PreWriteHandle() {}
    virtual bool WriteImpl(const RealPathInfo& info, const unsigned char* data, int len) = 0;
    virtual void AfterWriteHandle() {}

    sqlite3* database() const { return m_database; }
    myPackQueries& queries() { return *m_queries; }

private:
    /// Reads the list file and enters its entries; `replace` decides which of two equal hashes stays.
    void readVersionList(bool replace);
    bool writeVersionRow(const RealPathInfo& info, int version);
    /// Under the pack's mutex.
    void findRemote(const RealPathInfo& info, bool& in_remote, int& remote_version) const;

    std::string m_versionListPath;
    std::unique_ptr<myRemoteVersionReader> m_reader;
    std::map<PathHashInfo, RealPathInfo> m_remote;
    sqlite3* m_database = nullptr;
    std::unique_ptr<myPackQueries> m_queries;
    int32_t m_dataType;
};

/// Versioned loose files under the game root; its database holds only their versions.
class myRawFilePack : public myVersionFilePack {
public:
    myRawFilePack(std::string name, std::string gameRoot, std::string versionListPath, const std::string& databasePath,
                  std::string tempRoot);

    ResLoadInfo myReadFile(const RealPathInfo& info) override;

protected:
    bool WriteImpl(const RealPathInfo& info, const unsigned char* data, int len) override;

private:
    std::string m_gameRoot;
    std::string m_tempRoot;
};

/// Versioned files kept as blobs in the pack database itself.
class mySqliteFilePack : public myVersionFilePack {
public:
    mySqliteFilePack(std::string name, const std::string& databasePath, std::string versionListPath);

    ResLoadInfo myReadFile(const RealPathInfo& info) override;

protected:
    bool WriteImpl(const RealPathInfo& info, const unsigned char* data, int len) override;
};

}  // namespace quellix
