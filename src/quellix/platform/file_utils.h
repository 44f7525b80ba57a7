#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/io/bytes.h"

namespace quellix {

/// Where the game's files are: the assets packed in the APK, read through the zip reader, and the writable
/// directory (the app's files directory on a device, `--data` on the desktop). Any thread may read.
class CCFileUtils {
public:
    static CCFileUtils* sharedFileUtils();
    /// Forgets the resolved paths and closes the APK.
    static void purgeFileUtils();

    /// Ends with '/' (one is added when missing); empty until the host sets it.
    const std::string& getWritablePath() const { return m_writablePath; }
    void setWritablePath(std::string path);

    /// The APK that the Java helper reported; empty until then.
    static std::string getApkPath();
    static void setApkPath(std::string path);

    /// An absolute path stays as it is. A relative one names a file under the writable directory when one is
    /// there, else an asset of the APK, "assets/NAME"; with neither it stays as given. Answers are kept.
    std::string fullPathForFilename(const std::string& name);
    /// The bytes of a file on disk, or of an "assets/..." entry of the APK; none when it cannot be read.
    std::optional<Bytes> getFileData(const std::string& path);
    bool isFileExist(const std::string& path);
    /// Whether the package holds the asset ("res/a.data"), or for a directory ("platform/") any file below it.
    bool packageHolds(const std::string& asset);
    /// The package's files below the directory ("platform/"), by their path under assets/, in the package's order.
    std::vector<std::string> packageFiles(const std::string& directory);
    /// Forgets the resolved paths, after files have changed.
    void purgeCachedEntries();

private:
    /// Whether the APK holds the entry. Takes the lock.
    bool apkHasEntry(const std::string& entry);
    /// Opens the APK that the helper reported, closing one opened before; under the lock.
    void openApk();
    std::optional<Bytes> readApkEntry(const std::string& entry);
    void closeApk();

    std::string m_writablePath;
    std::mutex m_mutex;  // guards what follows
    std::map<std::string, std::string, std::less<>> m_fullPathCache;
    void* m_apk = nullptr;  // the open zip, or null
    std::string m_openApkPath;
};

}  // namespace quellix
