#pragma once

#include <atomic>
#include <cstdarg>
#include <string>
#include <string_view>

namespace quellix {

class LogModule;

/// A handle of one log category; silent until it has a module and a name.
///
/// Any thread may print. Setting it up, and gathering a line from pieces, is for one thread.
class LogAgent {
public:
    void SetLogModule(LogModule* module);
    void SetCatagory(std::string_view name, const char* target, bool immediate, bool keepOld);
    const std::string& get_catagory() const { return m_name; }

    void print(int level, std::string_view text) { print(level, m_category, text); }
    void vprintf(int level, const char* format, va_list arguments) { vprintf(level, m_category, format, arguments); }
    [[gnu::format(printf, 3, 4)]] void printf(int level, const char* format, ...);

    void print(int level, int category, std::string_view text);
    void vprintf(int level, int category, const char* format, va_list arguments);
    [[gnu::format(printf, 4, 5)]] void printf(int level, int category, const char* format, ...);

    /// These gather a line that `commit_buff` writes. They return the number of characters added.
    int buff_print(std::string_view text);
    int buff_vprintf(const char* format, va_list arguments);
    [[gnu::format(printf, 2, 3)]] int buff_printf(const char* format, ...);

    void commit_buff(int level);
    const std::string& get_log_buff() const { return m_gathered; }
    void clear_buff() { m_gathered.clear(); }
    void resize_buff();

private:
    void registerCategory(bool keepOld);

    std::atomic<LogModule*> m_module = nullptr;
    std::atomic<int> m_category = -1;
    std::string m_name;
    std::string m_target;
    bool m_immediate = false;
    std::string m_gathered;
    bool m_hasGathered = false;
};

}  // namespace quellix
