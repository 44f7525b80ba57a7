#pragma once

#include <atomic>
#include <cstdarg>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/log/log_level.h"
#include "foundation/system/synchronization.h"
#include "foundation/system/thread.h"

namespace quellix {

class ILogImpl;

/// Turns the log calls of any thread into lines, which a thread of its own writes to each category's target.
class LogModule {
public:
    static constexpr size_t kMaxCategories = 32;

    ~LogModule() { Release(); }

    /// Starts the thread that writes the buffered lines out every 100 ms.
    void Init();
    /// Writes what is still buffered and closes the targets. Later lines and registrations are dropped.
    void Release();
    /// Writes what is buffered now, on the calling thread.
    void Flush();

    /// A line is written when its level is at most this one.
    void SetLogLevel(int level) { m_level = level; }
    int GetLogLevel() const { return m_level; }

    /// Returns the category's index, or -1 when the table is full. A known name keeps its index and target.
    ///
    /// `target` is "1" or empty for standard output, "0" for nowhere, or else a file's path. `immediate` lines are
    /// written by the thread that logs them. `keepOld` renames an existing file instead of deleting it.
    int RegisterCatagory(std::string_view name, const char* target, bool immediate, bool keepOld);

    void print(int level, int category, std::string_view text);
    void vprintf(int level, int category, const char* format, va_list arguments);
    [[gnu::format(printf, 4, 5)]] void printf(int level, int category, const char* format, ...);

    static const char* GetLevelStr(int level);
    /// The local time as it heads each line.
    static std::string GetAckTime();
    /// Appends the local time in its short form, and returns the number of characters.
    static int GetAckTime(std::string& text);

private:
    struct Category {
        std::string name;
        std::shared_ptr<ILogImpl> target;  // shared by the categories that name it
    };

    void WriteThread();
    void writeBuffers(bool force, uint32_t now);
    std::vector<Category> categories();

    Mutex m_mutex;  // guards m_categories and m_released
    std::vector<Category> m_categories;
    bool m_released = false;
    std::atomic<int> m_level = kLogInfo;
    std::atomic<bool> m_running = false;
    Event m_stopped;
    Thread m_thread;
};

}  // namespace quellix
