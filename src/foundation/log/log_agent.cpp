/*
 * Forwards log lines to a LogModule under the category index that registration gave. Module and
 * name may be set in either order, since both setters try to register and the attempt succeeds
 * once both are there. Until a module is set, printed lines are dropped. A line can also be
 * gathered piece by piece and then sent as one by a commit.
 */
#include "foundation/log/log_agent.h"

#include "foundation/log/log_module.h"
#include "foundation/text/format.h"

namespace quellix {
namespace {

constexpr size_t kGrowthStep = 16'384;
constexpr size_t kLongestGatheredLine = 16'128;

}  // namespace

void LogAgent::SetLogModule(LogModule* module) {
    m_module = module;
    // Has an effect only if the name came first; a file that this registration opens then keeps
    // its predecessor under another name.
    registerCategory(/*keepOld=*/true);
}

void LogAgent::SetCatagory(std::string_view name, const char* target, bool immediate, bool keepOld) {
    m_name = name;
    m_target = target ? target : "";
    m_immediate = immediate;
    registerCategory(keepOld);
}

void LogAgent::registerCategory(bool keepOld) {
    LogModule* module = m_module;
    if (module && !m_name.empty())
        m_category = module->RegisterCatagory(m_name, m_target.c_str(), m_immediate, keepOld);
}

void LogAgent::printf(int level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vprintf(level, format, arguments);
    va_end(arguments);
}

void LogAgent::print(int level, int category, std::string_view text) {
    // One load of the atomic pointer, so the module that was tested is also the one called if
    // another thread changes it in between.
    if (LogModule* module = m_module) module->print(level, category, text);
}

void LogAgent::vprintf(int level, int category, const char* format, va_list arguments) {
    if (LogModule* module = m_module) module->vprintf(level, category, format, arguments);
}

void LogAgent::printf(int level, int category, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vprintf(level, category, format, arguments);
    va_end(arguments);
}

int LogAgent::buff_print(std::string_view text) {
    m_hasGathered = true;
    m_gathered += text;
    return static_cast<int>(text.size());
}

int LogAgent::buff_vprintf(const char* format, va_list arguments) { return buff_print(vformatText(format, arguments)); }

int LogAgent::buff_printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int added = buff_vprintf(format, arguments);
    va_end(arguments);
    return added;
}

void LogAgent::commit_buff(int level) {
    if (!m_hasGathered) return;
    // 16,128 characters still go out; with 16,129 an error line giving that length replaces the
    // text.
    if (m_gathered.size() > kLongestGatheredLine) {
        printf(kLogError, "LogAgent::commit_buff ERROR cur_buff_length:%d too large.",
               static_cast<int>(m_gathered.size()));
    } else {
        print(level, m_gathered);
    }
    clear_buff();
}

void LogAgent::resize_buff() { m_gathered.reserve(m_gathered.capacity() + kGrowthStep); }

}  // namespace quellix
