#include "foundation/io/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <unordered_set>

#include "foundation/io/file_stream.h"
#include "foundation/text/format.h"
#include "foundation/text/number_text.h"

namespace quellix {
namespace {

/// A name beside `path` that no other writer is using. It is short, since the file's own may be the longest allowed.
std::string temporaryPathBeside(const std::string& path) {
    static std::atomic<unsigned> serial = 0;
    return path.substr(0, path.rfind('/') + 1) + formatText(".%d-%u.part", getpid(), ++serial);
}

bool writeDurably(const std::string& path, ByteView contents) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) return false;
    const bool written = writeFully(file, contents) && fdatasync(file) == 0;
    return close(file) == 0 && written;
}

/// Removes what writers of processes that have died left in the directory: a process killed between writing and
/// renaming leaves its temporary file, which nothing else would ever remove. This process's own are left alone,
/// since another thread may be writing one. A directory is swept once a process, at its first replacement there, so
/// that writing many files into one directory costs one pass over it, not one for each file.
void removeStaleTemporaries(const std::string& path) {
    const std::string directory = path.substr(0, path.rfind('/') + 1);
    {
        static std::mutex mutex;
        static std::unordered_set<std::string> swept;
        const std::scoped_lock lock(mutex);
        if (!swept.insert(directory).second) return;
    }
    DIR* entries = opendir(directory.empty() ? "." : directory.c_str());
    if (!entries) return;
    while (const dirent* entry = readdir(entries)) {
        // ".PID-NUMBER.part"
        std::string_view name = entry->d_name;
        if (!name.starts_with('.')) continue;
        name.remove_prefix(1);
        const std::optional<int32_t> pid = takeNumber<int32_t>(name);
        if (!pid || !name.starts_with('-')) continue;
        name.remove_prefix(1);
        if (!takeNumber<uint32_t>(name) || name != ".part" || *pid <= 0 || *pid == getpid()) continue;
        if (kill(*pid, 0) != 0 && errno == ESRCH) unlink((directory + entry->d_name).c_str());
    }
    closedir(entries);
}

}  // namespace

std::optional<Bytes> readFile(const std::string& path) {
    struct stat status;
    XFile file;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || !file.Open(path, "rb")) return std::nullopt;

    Bytes contents = file.ReadAll();
    if (static_cast<int64_t>(contents.size()) != file.GetFileSize()) return std::nullopt;
    return contents;
}

bool replaceFile(const std::string& path, ByteView contents) {
    const std::string temporary = temporaryPathBeside(path);
    if (writeDurably(temporary, contents) && std::rename(temporary.c_str(), path.c_str()) == 0) {
        removeStaleTemporaries(path);
        return true;
    }
    const int error = errno;
    unlink(temporary.c_str());
    errno = error;
    return false;
}

bool writeFully(int descriptor, ByteView bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes = bytes.subspan(written);
    }
    return true;
}

}  // namespace quellix
