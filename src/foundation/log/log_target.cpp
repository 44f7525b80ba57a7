/*
 * Buffers log lines and writes them to standard output, to a file or nowhere. Printing only
 * appends to the front buffer; a flush swaps it with the empty back buffer and writes that one
 * without blocking those who append. The flush lock is held throughout, so batches come out in
 * order, and the file target can rotate its descriptor inside a write.
 */
#include "foundation/log/log_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "foundation/io/file_system.h"
#include "foundation/io/whole_file.h"
#include "foundation/system/clock.h"
#include "foundation/text/format.h"

namespace quellix {
namespace {

constexpr size_t kMostBytesHeldBack = 2047;
constexpr uint32_t kLongestDelayMs = 1000;
constexpr int64_t kRotationSize = 16 * 1024 * 1024;
constexpr int kRotatedFileCount = 4;

}  // namespace

void ILogImpl::Print(std::string_view line) {
    {
        std::scoped_lock lock(m_mutex);
        m_front += line;
    }
    if (m_immediate) WriteBuff(/*force=*/true, 0);
}

bool ILogImpl::WriteBuff(bool force, uint32_t now) {
    std::scoped_lock flushLock(m_flushMutex);
    {
        std::scoped_lock lock(m_mutex);
        CheckLogSegment();
        // A forced flush skips CheckWrite, and so leaves the time of the last write as it was.
        if (m_front.empty() || !(force || CheckWrite(now, m_front.size()))) return false;
        m_front.swap(m_back);
    }
    Write(m_back);
    m_back.clear();
    return true;
}

void StdoutLog::Write(std::string_view lines) {
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    std::fflush(stdout);
}

FileLog::FileLog(const char* path, bool keepOld) : m_path(path ? path : "log.txt") {
    std::string directory = m_path;
    // On this return the descriptor stays -1, and Write discards its lines.
    if (SysPath::Up(directory) && !SysPath::CreateDir(directory)) return;
    SaveOldLogs(keepOld);
    open();
}

FileLog::~FileLog() {
    if (m_file >= 0) close(m_file);
}

// Opening empties the file, so whatever is to be kept must be renamed beforehand.
void FileLog::open() { m_file = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); }

void FileLog::Write(std::string_view lines) {
    if (m_file < 0) return;
    writeFully(m_file, asBytes(lines));
    ShiftFiles(kRotationSize, kRotatedFileCount);
}

bool FileLog::CheckWrite(uint32_t now, size_t bufferedBytes) {
    // 2,048 bytes go out at once, fewer wait for the second to pass. The unsigned difference
    // survives a wrap of the clock: from 4,294,967,000 to 200 it is 496 ms.
    if (bufferedBytes <= kMostBytesHeldBack && now - m_lastWriteTime < kLongestDelayMs) return false;
    m_lastWriteTime = now;
    return true;
}

void FileLog::SaveOldLogs(bool keepOld) {
    if (!keepOld) {
        unlink(m_path.c_str());
        return;
    }
    std::string base = m_path, extension;
    SysPath::SplitFileName(m_path, base, extension);
    const std::string saved = formatText("%s_%u%s%s", base.c_str(), static_cast<unsigned>(CCTime::curTimeSecond()),
                                         extension.empty() ? "" : ".", extension.c_str());
    std::rename(m_path.c_str(), saved.c_str());
}

void FileLog::ShiftFiles(int64_t limit, int count) {
    struct stat status;
    if (fstat(m_file, &status) != 0 || status.st_size < limit) return;

    std::string base = m_path, extension;
    SysPath::SplitFileName(m_path, base, extension);
    const auto nameOf = [&](int age) { return age == 0 ? m_path : formatText("%s_%d.log", base.c_str(), age); };
    const std::string oldest = nameOf(count - 1);
    // If the oldest file cannot be removed, the current one stays open and goes on growing.
    if (XFileHelper::IsExist(oldest) && unlink(oldest.c_str()) != 0) return;

    close(m_file);
    // Oldest first, so that no rename overwrites a file still to be moved: with a count of 4, _2
    // becomes _3, _1 becomes _2, and the current file _1.
    for (int age = count - 2; age >= 0; --age) std::rename(nameOf(age).c_str(), nameOf(age + 1).c_str());
    open();
}

}  // namespace quellix
