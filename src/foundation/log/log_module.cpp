/*
 * Gives each category name an index, heads each line with time, category and level, and passes it
 * to the category's target. The targets buffer, and the module's thread asks them every 100 ms to
 * write what is due. The mutex covers only the table: printing and flushing copy what they need
 * and release it before touching a target, so a slow write holds up no lookup.
 */
#include "foundation/log/log_module.h"

#include <algorithm>
#include <utility>

#include "foundation/log/log_target.h"
#include "foundation/system/clock.h"
#include "foundation/text/format.h"

namespace quellix {
namespace {

constexpr uint32_t kWriteIntervalMs = 100;
constexpr const char* LL_STR[] = {"Critical", "Error", "Maintance", "Warning", "Info", "Debug"};

std::shared_ptr<ILogImpl> makeTarget(const std::string& target, bool keepOld) {
    if (target == StdoutLog::kTarget) return std::make_shared<StdoutLog>();
    if (target == NulLog::kTarget) return std::make_shared<NulLog>();
    return std::make_shared<FileLog>(target.c_str(), keepOld);
}

}  // namespace

void LogModule::Init() {
    // This replaces a level that was set before the call.
    m_level = kLogInfo;
    if (!m_running.exchange(true)) m_thread.Run([this] { WriteThread(); }, Thread::kWorkerStackSize);
}

void LogModule::Release() {
    // The flag falls before the signal, so that the woken thread sees it and leaves its loop. Only
    // after the join does the flush pick up what that thread had left.
    m_running = false;
    m_stopped.Signal();
    m_thread.Join();
    Flush();
    std::scoped_lock lock(m_mutex);
    m_released = true;
    // With the table empty, every index is out of range and later lines are dropped. A target
    // closes when its last holder lets go, which may be a print still under way.
    m_categories.clear();
}

void LogModule::Flush() { writeBuffers(/*force=*/true, 0); }

int LogModule::RegisterCatagory(std::string_view name, const char* target, bool immediate, bool keepOld) {
    std::scoped_lock lock(m_mutex);
    if (m_released) return -1;
    const auto known = std::ranges::find(m_categories, name, &Category::name);
    // For an unknown name this is the table's size, the very place that push_back fills below:
    // with two categories, 2.
    const auto index = static_cast<int>(known - m_categories.begin());
    if (known != m_categories.end()) return index;
    if (m_categories.size() == kMaxCategories) return -1;

    const std::string wanted = target && *target ? target : StdoutLog::kTarget;
    // Categories with the same target text share one object, since a second FileLog on that path
    // would truncate the file. The sharer's `immediate` and `keepOld` are ignored; those of the
    // first registration stand.
    const auto sharer = std::ranges::find(m_categories, wanted, [](auto& each) { return each.target->GetTarget(); });
    Category category{std::string(name), sharer != m_categories.end() ? sharer->target : nullptr};
    if (!category.target) {
        category.target = makeTarget(wanted, keepOld);
        category.target->setImmediate(immediate);
    }
    m_categories.push_back(std::move(category));
    return index;
}

void LogModule::print(int level, int category, std::string_view text) {
    if (level > m_level) return;

    std::unique_lock lock(m_mutex);
    // The cast turns -1, the index of a failed registration, into a huge number, so one comparison
    // rejects both ends.
    if (static_cast<size_t>(category) >= m_categories.size()) return;
    // A copy, whose shared pointer keeps the target alive once the lock is gone.
    const auto [name, target] = m_categories[category];
    lock.unlock();

    std::string line = formatText("[%s] %s (%s): ", GetAckTime().c_str(), name.c_str(), GetLevelStr(level));
    target->Print(line.append(text).append("\n"));
}

void LogModule::vprintf(int level, int category, const char* format, va_list arguments) {
    if (level <= m_level) print(level, category, vformatText(format, arguments));
}

void LogModule::printf(int level, int category, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vprintf(level, category, format, arguments);
    va_end(arguments);
}

const char* LogModule::GetLevelStr(int level) {
    return static_cast<size_t>(level) < std::size(LL_STR) ? LL_STR[level] : "Unknown";
}

std::string LogModule::GetAckTime() {
    const std::tm now = localTimeNow();
    char text[32];
    return {text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &now)};
}

int LogModule::GetAckTime(std::string& text) {
    const std::tm now = localTimeNow();
    // Nothing is padded: 09:05:03 on 7 March gives "9:5:3-3/7 ", which counts as 10.
    const std::string time =
        formatText("%d:%d:%d-%d/%d ", now.tm_hour, now.tm_min, now.tm_sec, now.tm_mon + 1, now.tm_mday);
    text += time;
    return static_cast<int>(time.size());
}

void LogModule::WriteThread() {
    while (m_running) {
        writeBuffers(/*force=*/false, PITime());
        m_stopped.Wait(kWriteIntervalMs, [this] { return !m_running; });
    }
}

void LogModule::writeBuffers(bool force, uint32_t now) {
    for (const Category& category : categories()) category.target->WriteBuff(force, now);
}

std::vector<LogModule::Category> LogModule::categories() {
    std::scoped_lock lock(m_mutex);
    return m_categories;
}

}  // namespace quellix
