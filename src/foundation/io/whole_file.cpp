#include "foundation/io/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "foundation/io/file_stream.h"
#include "foundation/text/format.h"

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
    if (writeDurably(temporary, contents) && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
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
