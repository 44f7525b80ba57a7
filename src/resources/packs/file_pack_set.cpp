/*
 * Keeps the registered packs by name and answers version questions about paths across them.
 * Registration builds a pack, gives it its prefixes and only then publishes it in the map. Queries
 * either name a pack, find the owner of a path by prefix, or walk a snapshot of all packs. The
 * set's mutex guards the map alone: version queries and list refreshes run after it is released,
 * which works because packs are never removed.
 */
#include "resources/packs/file_pack_set.h"

#include <mutex>

#include "foundation/text/strings.h"
#include "resources/packs/path_tool.h"
#include "resources/packs/version_file_pack.h"

namespace quellix {
namespace {

std::vector<std::string> parsePrefixList(const std::string& list) {
    std::vector<std::string> prefixes;
    for (const std::string& piece : myStrUtil::split(list, "|")) {
        // Empty pieces are skipped, so "/ui||/map" gives two prefixes.
        if (piece.empty()) continue;
        std::string prefix = myPathTool::NormalizePath(piece);
        myStrUtil::trim(prefix);
        prefixes.push_back(std::move(prefix));
    }
    return prefixes;
}

std::string versionListPath(const std::string& gameRoot, const std::string& name) {
    return myPathTool::CombinePath(gameRoot, "version/remote/" + name + ".wvf");
}

/// Both halves of a pack's answer about one path.
struct Versions {
    bool inLocal = false, inRemote = false, remoteListNotEmpty = false;
    int local = 0, remote = 0;
};

// Asks for everything in one call and drops the sign, which the callers here don't need.
Versions queryVersions(myBaseFilePack& pack, const RealPathInfo& info) {
    Versions versions;
    std::string sign;
    pack.myQueryVersionInfo(info, versions.inLocal, versions.local, sign, versions.inRemote, versions.remote,
                            versions.remoteListNotEmpty);
    return versions;
}

}  // namespace

void FilePackSet::add(const std::string& prefixes, const std::string& name,
                      const std::function<std::unique_ptr<myBaseFilePack>()>& build) {
    // This early test spares building a pack for a known name. It doesn't settle the matter, since
    // another thread may register the name before the insertion below.
    if (myBaseFilePack* registered = Find(name)) return registered->RefreshRemoteVersionInfo();

    std::unique_ptr<myBaseFilePack> pack = build();
    // The prefixes must be in place before the pack enters the map, as other threads can call
    // IsFileInPack from then on.
    pack->SetPrefixList(parsePrefixList(prefixes));
    std::unique_lock lock(m_mutex);
    // When another thread was first, try_emplace leaves the new pack unmoved, and it is destroyed
    // on return.
    const auto [entry, added] = m_packs.try_emplace(name, std::move(pack));
    // The entry stays usable without the lock: insertions don't invalidate map iterators.
    // Refreshing under the lock would hold up every other lookup.
    lock.unlock();
    if (!added) entry->second->RefreshRemoteVersionInfo();
}

void FilePackSet::AddDevelopFilePack(const std::string& prefixes, const std::string& name, const std::string& gameRoot,
                                     const std::string& tempRoot) {
    add(prefixes, name, [&] { return std::make_unique<myDevelopFilePack>(name, gameRoot, tempRoot); });
}

void FilePackSet::AddRawFilePack(const std::string& prefixes, const std::string& name, const std::string& gameRoot,
                                 const std::string& tempRoot) {
    // Capturing by reference is enough, because add calls the builder before it returns, if at
    // all.
    add(prefixes, name, [&] {
        return std::make_unique<myRawFilePack>(name, gameRoot, versionListPath(gameRoot, name),
                                               myPathTool::CombinePath(gameRoot, "pack/databrief/" + name + ".data"),
                                               tempRoot);
    });
}

void FilePackSet::AddSqliteFilePack(const std::string& prefixes, const std::string& name, const std::string& gameRoot) {
    add(prefixes, name, [&] {
        return std::make_unique<mySqliteFilePack>(
            name, myPathTool::CombinePath(gameRoot, "pack/datadetail/" + name + ".data"),
            versionListPath(gameRoot, name));
    });
}

myBaseFilePack* FilePackSet::Find(const std::string& name) {
    std::scoped_lock lock(m_mutex);
    const auto found = m_packs.find(name);
    return found == m_packs.end() ? nullptr : found->second.get();
}

myBaseFilePack* FilePackSet::FindExpectFilePack(const RealPathInfo& info) {
    const std::string path(info.pathText());
    std::scoped_lock lock(m_mutex);
    // The map's order decides between overlapping prefixes: the pack with the smaller name wins,
    // even if another has the longer prefix.
    for (const auto& [name, pack] : m_packs) {
        if (pack->IsFileInPack(path)) return pack.get();
    }
    return nullptr;
}

std::vector<myBaseFilePack*> FilePackSet::packs() {
    std::scoped_lock lock(m_mutex);
    std::vector<myBaseFilePack*> all;
    for (const auto& [name, pack] : m_packs) all.push_back(pack.get());
    return all;
}

void FilePackSet::CleanFireVersionInfo() {
    for (myBaseFilePack* pack : packs()) pack->CleanFireVersionInfo();
}

bool FilePackSet::CheckNeedUpdateFiles(const std::string& name, std::vector<RealPathInfo>& files) {
    myBaseFilePack* pack = Find(name);
    return pack && pack->CheckNeedUpdateFiles(files);
}

// Compares remote versions with one merged map of local rows, loaded once for the whole batch
// instead of looked up per path. Prefixes play no part: for each path the first pack in name order
// that lists it remotely supplies the version.
template <class Paths>
void FilePackSet::ensure(const Paths& paths, std::vector<std::string>& out) {
    const std::vector<myBaseFilePack*> all = packs();
    std::map<PathHashInfo, DbFileInfo> local;
    // Rows already in the map are kept, so for a hash held by several packs the earliest pack's
    // row counts.
    for (myBaseFilePack* pack : all) pack->QueryLocalFileInfo(local);

    for (const std::string& path : paths) {
        const RealPathInfo info = GetRealPathInfo(path);
        bool inRemote = false;
        int remote = 0;
        for (myBaseFilePack* pack : all) {
            // This is the short overload. Develop packs inherit its base answer, not remote, so a
            // path that no other pack lists is appended.
            pack->myQueryVersionInfo(info, inRemote, remote);
            if (inRemote) break;
        }
        const auto row = local.find(info.pathHash);
        // A missing row counts as version 0. With remote 7, a local 7 is left out, while a local 5
        // or no row gets the path appended.
        const int localVersion = row == local.end() ? 0 : row->second.version;
        if (!inRemote || remote == 0 || localVersion != remote) out.push_back(path);
    }
}

void FilePackSet::BathEnsureFileList(const std::set<std::string>& paths, std::vector<std::string>& out) {
    ensure(paths, out);
}

void FilePackSet::BathEnsureFileList2(const std::vector<std::string>& paths, std::vector<std::string>& out) {
    ensure(paths, out);
}

void FilePackSet::LocalFileFiller(std::vector<std::string>& paths) {
    std::erase_if(paths, [this](const std::string& path) {
        const RealPathInfo info = GetRealPathInfo(path);
        myBaseFilePack* pack = FindExpectFilePack(info);
        // A path that no pack claims stays in the list.
        if (!pack) return false;
        const Versions versions = queryVersions(*pack, info);
        return versions.inLocal && versions.inRemote && versions.local == versions.remote;
    });
}

bool FilePackSet::IsFileInDB(const std::string& path) {
    const RealPathInfo info = GetRealPathInfo(path);
    myBaseFilePack* pack = FindExpectFilePack(info);
    // A develop pack has no version rows; it answers by whether the loose file exists.
    return pack && queryVersions(*pack, info).inLocal;
}

void FilePackSet::QueryVersionInfo(const std::string& name, const std::string& path, int& remote, int& local) {
    myBaseFilePack* pack = Find(name);
    if (!pack) return;
    // The named pack is asked even when the path lies outside its prefixes.
    const Versions versions = queryVersions(*pack, GetRealPathInfo(path));
    remote = versions.remote;
    local = versions.local;
}

void FilePackSet::UpdateVersionInfo(const std::string& name, const std::string& path, int version) {
    // An unknown name is ignored, and a develop pack inherits the base method that does nothing.
    if (myBaseFilePack* pack = Find(name)) pack->UpdateFileVersionInfo(GetRealPathInfo(path), version, "");
}

}  // namespace quellix
