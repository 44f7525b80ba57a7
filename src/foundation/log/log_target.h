#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/system/synchronization.h"

namespace quellix {

/// Where log lines go. Callers append to one buffer while the other is being written out.
class ILogImpl {
public:
    virtual ~ILogImpl() = default;

    /// The text by which a category names this target.
    virtual std::string GetTarget() const = 0;

    void setImmediate(bool immediate) { m_immediate = immediate; }
    void Print(std::string_view line);
    /// Writes the buffered lines out when that is forced or due. False when nothing was written.
    bool WriteBuff(bool force, uint32_t now);

protected:
    virtual void Write(std::string_view lines) = 0;
    /// Runs under the lock at every flush.
    virtual void CheckLogSegment() {}
    /// Whether a flush that is not forced is due.
    virtual bool CheckWrite(uint32_t /*now*/, size_t /*bufferedBytes*/) { return true; }

private:
    bool m_immediate = false;
    Mutex m_flushMutex;  // guards m_back and `Write`; taken before m_mutex
    Mutex m_mutex;       // guards m_front
    std::string m_front;
    std::string m_back;
};

class StdoutLog : public ILogImpl {
public:
    static constexpr const char* kTarget = "1";
    std::string GetTarget() const override { return kTarget; }

protected:
    void Write(std::string_view lines) override;
};

class NulLog : public ILogImpl {
public:
    static constexpr const char* kTarget = "0";
    std::string GetTarget() const override { return kTarget; }

protected:
    void Write(std::string_view) override {}
};

/// A file that is written about once a second and rotates at 16 MiB. Lines are lost when it cannot be opened.
class FileLog : public ILogImpl {
public:
    FileLog(const char* path, bool keepOld);
    ~FileLog() override;

    std::string GetTarget() const override { return m_path; }

protected:
    void Write(std::string_view lines) override;
    bool CheckWrite(uint32_t now, size_t bufferedBytes) override;

private:
    void open();
    void SaveOldLogs(bool keepOld);
    /// From `limit` bytes on, client.log becomes client_1.log, that one client_2.log, and so on up to `count` files.
    void ShiftFiles(int64_t limit, int count);

    std::string m_path;
    int m_file = -1;
    uint32_t m_lastWriteTime = 0;
};

}  // namespace quellix
