#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/system/synchronization.h"
#include "resources/packs/pack_database.h"
#include "resources/packs/path_info.h"
#include "resources/packs/res_load_info.h"

namespace quellix {

/// Where a pack keeps its files.
enum FilePackKind : int { FPK_NONE = 0, FPK_RAW = 2, FPK_SQLITE = 3 };

/// A set of resource files under some virtual roots. It tells whether a path is its own, what the path's local and
/// remote versions are, and reads and stores its files. Its operations may run on several threads at once.
class myBaseFilePack {
public:
    explicit myBaseFilePack(std::string name, int kind = FPK_NONE) : m_name(std::move(name)), m_kind(kind) {}
    myBaseFilePack(const myBaseFilePack&) = delete;
    myBaseFilePack& operator=(const myBaseFilePack&) = delete;
    virtual ~myBaseFilePack() = default;

    /// Whether the path begins with one of the prefixes, its own letters lower-cased: so a prefix holding an
    /// upper-case letter matches nothing. A path too long for a record is nobody's.
    virtual bool IsFileInPack(const std::string& path) const;
    virtual void myQueryVersionInfo(const RealPathInfo& info, bool& in_local, int& local_version, std::string& sign,
                                    bool& in_remote, int& remote_version, bool& remote_list_not_empty) = 0;
    virtual ResLoadInfo myReadFile(const RealPathInfo& info) = 0;
    virtual bool WriteFile(const RealPathInfo& info, const unsigned char* data, int len, int version,
                           const std::string& sign) = 0;
    /// Appends the files of the remote list that are missing or stale locally.
    virtual bool CheckNeedUpdateFiles(std::vector<RealPathInfo>& files) = 0;
    virtual bool IsNeedTryRemote() const { return true; }
    /// Reads the remote version list again.
    virtual void RefreshRemoteVersionInfo() {}
    /// The remote version alone.
    virtual void myQueryVersionInfo(const RealPathInfo&, bool& in_remote, int& remote_version) {
        in_remote = false;
        remote_version = 0;
    }
    /// Adds every local version row, keeping rows already in the map.
    virtual void QueryLocalFileInfo(std::map<PathHashInfo, DbFileInfo>&) {}
    virtual void UpdateFileVersionInfo(const RealPathInfo&, int /*version*/, const std::string& /*sign*/) {}
    /// Forgets the remote version list.
    virtual void CleanFireVersionInfo() {}

    const std::string& GetName() const { return m_name; }
    int GetPackKind() const { return m_kind; }
    /// Set once, before the pack is used.
    void SetPrefixList(std::vector<std::string> prefixes) { m_prefixes = std::move(prefixes); }
    const std::vector<std::string>& GetPrefixList() const { return m_prefixes; }

protected:
    Mutex m_mutex;

private:
    std::string m_name;
    int m_kind;
    std::vector<std::string> m_prefixes;
};

/// Loose files that a developer puts under the game root, without versions.
class myDevelopFilePack : public myBaseFilePack {
public:
    myDevelopFilePack(std::string name, std::string gameRoot, std::string tempRoot);

    void myQueryVersionInfo(const RealPathInfo& info, bool& in_local, int& local_version, std::string& sign,
                            bool& in_remote, int& remote_version, bool& remote_list_not_empty) override;
    using myBaseFilePack::myQueryVersionInfo;
    ResLoadInfo myReadFile(const RealPathInfo& info) override;
    bool WriteFile(const RealPathInfo& info, const unsigned char* data, int len, int version,
                   const std::string& sign) override;
    bool CheckNeedUpdateFiles(std::vector<RealPathInfo>&) override { return false; }
    bool IsNeedTryRemote() const override { return false; }

private:
    std::string m_gameRoot;
    std::string m_tempRoot;
};

/// The loose file that a path names: under the temp root when the path holds "/%tmp%/", else under the game root.
/// Null when the path climbs out of its root.
std::optional<std::string> looseFilePath(const std::string& gameRoot, const std::string& tempRoot,
                                         std::string_view path);
/// The file under the game root; null when the path climbs out of it.
std::optional<std::string> looseFilePath(const std::string& gameRoot, std::string_view path);

/// Logs a write refused because its path climbs out of its root, and returns false.
bool refuseEscapingPath(const RealPathInfo& info);

/// Reads a loose file into a record: 2 when it cannot be examined, 1 when it cannot be read whole.
ResLoadInfo readLooseFile(const RealPathInfo& info, const std::optional<std::string>& file);

}  // namespace quellix
