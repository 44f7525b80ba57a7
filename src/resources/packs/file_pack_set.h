#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/system/synchronization.h"
#include "resources/packs/file_pack.h"

namespace quellix {

/// The resource service's packs, by name. A path belongs to the first pack, in byte-wise name order, that claims it.
/// Any thread may use it; the packs live as long as the set.
class FilePackSet {
public:
    /// Each registration takes a prefix list such as "/ui|/map": pieces between "|", each normalised and trimmed.
    /// A name that is registered already keeps its pack, kind and prefixes, and only re-reads its version list.
    void AddDevelopFilePack(const std::string& prefixes, const std::string& name, const std::string& gameRoot,
                            const std::string& tempRoot);
    /// Files under the game root; versions in "pack/databrief/NAME.data", the list "version/remote/NAME.wvf".
    void AddRawFilePack(const std::string& prefixes, const std::string& name, const std::string& gameRoot,
                        const std::string& tempRoot);
    /// Files and versions in "pack/datadetail/NAME.data" under the game root, the list as for raw packs.
    void AddSqliteFilePack(const std::string& prefixes, const std::string& name, const std::string& gameRoot);

    myBaseFilePack* Find(const std::string& name);
    /// The pack that owns the path, or null.
    myBaseFilePack* FindExpectFilePack(const RealPathInfo& info);

    /// Makes every pack forget its remote version list.
    void CleanFireVersionInfo();
    /// The named pack's missing and stale files; false when the pack is unknown or cannot tell.
    bool CheckNeedUpdateFiles(const std::string& name, std::vector<RealPathInfo>& files);
    /// Appends each path that has no remote version, a remote version of 0, or a local version that differs.
    void BathEnsureFileList(const std::set<std::string>& paths, std::vector<std::string>& out);
    void BathEnsureFileList2(const std::vector<std::string>& paths, std::vector<std::string>& out);
    /// Removes each path that its pack holds locally in the version its remote list gives.
    void LocalFileFiller(std::vector<std::string>& paths);

    /// Whether the pack of the path has a local version row for it.
    bool IsFileInDB(const std::string& path);
    /// Leaves both unchanged when the pack is unknown.
    void QueryVersionInfo(const std::string& name, const std::string& path, int& remote, int& local);
    /// Records `version` as the path's local version in the named pack.
    void UpdateVersionInfo(const std::string& name, const std::string& path, int version);

private:
    void add(const std::string& prefixes, const std::string& name,
             const std::function<std::unique_ptr<myBaseFilePack>()>& build);
    /// The packs in name order. They are never removed, so they can be used after the lock is given back.
    std::vector<myBaseFilePack*> packs();
    template <class Paths>
    void ensure(const Paths& paths, std::vector<std::string>& out);

    Mutex m_mutex;
    std::map<std::string, std::unique_ptr<myBaseFilePack>> m_packs;
};

}  // namespace quellix
