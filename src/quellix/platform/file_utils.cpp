/*
 * Resolves game file names and reads their bytes, either from disk or from the APK through one
 * shared zip reader. A name usually goes through fullPathForFilename first, and the "assets/"
 * prefix on its result then sends getFileData and isFileExist to the APK. The reader is opened on
 * first use and reopened when the reported APK path changes. Its current position is shared state,
 * so each sequence of zip calls runs under m_mutex. That mutex is not recursive: methods that take
 * it must not be called while it is held.
 */
#include "quellix/platform/file_utils.h"

#include <minizip/unzip.h>

#include "foundation/io/file_system.h"
#include "foundation/io/whole_file.h"
#include "foundation/log/log.h"

namespace quellix {
namespace {

constexpr std::string_view kAssetPrefix = "assets/";
/// Longer entry names are no asset of ours.
constexpr size_t kEntryNameCapacity = 1'024;

// A separate lock for the path alone. openApk takes it while m_mutex is held, so m_mutex must
// never be taken while holding this one.
std::mutex g_apkPathMutex;
std::string g_apkPath;

}  // namespace

CCFileUtils* CCFileUtils::sharedFileUtils() {
    static CCFileUtils utils;
    return &utils;
}

void CCFileUtils::purgeFileUtils() {
    CCFileUtils* utils = sharedFileUtils();
    // Called before the lock below, because it takes the same mutex itself.
    utils->purgeCachedEntries();
    const std::lock_guard lock(utils->m_mutex);
    utils->closeApk();
}

void CCFileUtils::setWritablePath(std::string path) {
    // Names are appended to this path directly, so the slash is needed. An empty path stays empty,
    // which fullPathForFilename takes as having no writable directory.
    if (!path.empty() && path.back() != '/') path += '/';
    m_writablePath = std::move(path);
}

std::string CCFileUtils::getApkPath() {
    const std::lock_guard lock(g_apkPathMutex);
    return g_apkPath;
}

void CCFileUtils::setApkPath(std::string path) {
    const std::lock_guard lock(g_apkPathMutex);
    g_apkPath = std::move(path);
}

void CCFileUtils::closeApk() {
    if (m_apk) unzClose(static_cast<unzFile>(m_apk));
    m_apk = nullptr;
    m_openApkPath.clear();
}

void CCFileUtils::openApk() {
    const std::string apkPath = getApkPath();
    // A changed path closes the old reader first. When opening fails m_apk stays null, so the next
    // call tries again.
    if (m_openApkPath != apkPath) closeApk();
    if (!m_apk && !apkPath.empty()) {
        m_apk = unzOpen(apkPath.c_str());
        if (!m_apk) CCLog(kLogError, "cannot open the APK %s", apkPath.c_str());
        m_openApkPath = apkPath;
    }
}

bool CCFileUtils::apkHasEntry(const std::string& entry) {
    const std::lock_guard lock(m_mutex);
    openApk();
    // The 1 asks for a case-sensitive match. Locating also moves the reader's current entry, so
    // even this query needs the lock.
    return m_apk && unzLocateFile(static_cast<unzFile>(m_apk), entry.c_str(), 1) == UNZ_OK;
}

bool CCFileUtils::packageHolds(const std::string& asset) {
    // A zip need not contain an entry for a directory itself, so a directory counts as held when
    // at least one file lies below it.
    if (!asset.ends_with('/')) return apkHasEntry(std::string(kAssetPrefix) + asset);
    return !packageFiles(asset).empty();
}

std::vector<std::string> CCFileUtils::packageFiles(const std::string& directory) {
    const std::string prefix = std::string(kAssetPrefix) + directory;
    std::vector<std::string> files;
    const std::lock_guard lock(m_mutex);
    openApk();
    auto* zip = static_cast<unzFile>(m_apk);
    if (!zip) return files;
    std::string name(kEntryNameCapacity, '\0');
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        unz_file_info info;
        // This first call passes no buffer and only learns the name's length, so that unsuitable
        // entries are skipped before their name is copied.
        if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        // A name no longer than the prefix cannot be a file below it. One of 1024 characters or
        // more would not fit the buffer with its terminator, so 1023 is the longest accepted.
        if (info.size_filename <= prefix.size() || info.size_filename >= name.size()) continue;
        if (unzGetCurrentFileInfo(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            break;
        // The buffer is reused for each entry, so the view is cut to this name's length. For
        // "platform/", the entry "assets/platform/a.txt" is returned as "platform/a.txt", while
        // names ending in '/' are directory entries and are left out.
        const std::string_view found(name.data(), info.size_filename);
        if (found.starts_with(prefix) && !found.ends_with('/')) files.emplace_back(found.substr(kAssetPrefix.size()));
    }
    return files;
}

std::optional<Bytes> CCFileUtils::readApkEntry(const std::string& entry) {
    // Opens the APK if needed and takes the lock for itself, so it has to run before the lock
    // below.
    if (!apkHasEntry(entry)) return std::nullopt;
    const std::lock_guard lock(m_mutex);
    auto* zip = static_cast<unzFile>(m_apk);
    // Located again: another thread may have moved the reader since.
    unz_file_info info;
    // The order matters: locating selects the entry that the size query and the open then act on.
    if (!zip || unzLocateFile(zip, entry.c_str(), 1) != UNZ_OK ||
        unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK) {
        return std::nullopt;
    }
    Bytes bytes(info.uncompressed_size);
    // An empty entry skips the read and counts as 0 bytes read, so it yields empty bytes and not a
    // failure.
    const int read = bytes.empty() ? 0 : unzReadCurrentFile(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
    // Closing checks the entry's CRC once all of it was read.
    const int closed = unzCloseCurrentFile(zip);
    if (read != static_cast<int>(bytes.size()) || closed != UNZ_OK) {
        CCLog(kLogError, "cannot read %s from the APK", entry.c_str());
        return std::nullopt;
    }
    return bytes;
}

std::string CCFileUtils::fullPathForFilename(const std::string& name) {
    if (name.empty() || name.front() == '/') return name;
    {
        // Held only for the lookup, because apkHasEntry below takes the same mutex.
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_fullPathCache.find(name); found != m_fullPathCache.end()) return found->second;
    }
    std::string resolved = name;
    // A file in the writable directory wins over a packed asset of the same name.
    if (!m_writablePath.empty() && XFileHelper::IsExist(m_writablePath + name)) {
        resolved = m_writablePath + name;
    } else if (const std::string asset = std::string(kAssetPrefix) + name; apkHasEntry(asset)) {
        resolved = asset;
    }
    const std::lock_guard lock(m_mutex);
    // If another thread stored the name meanwhile, its entry stays. Names found nowhere are kept
    // too, so a file created later is noticed only after purgeCachedEntries.
    m_fullPathCache.emplace(name, resolved);
    return resolved;
}

std::optional<Bytes> CCFileUtils::getFileData(const std::string& path) {
    if (path.starts_with(kAssetPrefix)) return readApkEntry(path);
    std::optional<Bytes> bytes = readFile(path);
    if (!bytes) CCLog(kLogError, "cannot read %s", path.c_str());
    return bytes;
}

bool CCFileUtils::isFileExist(const std::string& path) {
    if (path.starts_with(kAssetPrefix)) return apkHasEntry(path);
    return XFileHelper::IsExist(path);
}

void CCFileUtils::purgeCachedEntries() {
    const std::lock_guard lock(m_mutex);
    m_fullPathCache.clear();
}

}  // namespace quellix
