/*
 * Appends the monitor's text to numbered files; as that text is empty, each dump adds a single
 * newline.
 */
#include "foundation/memory/memory_monitor.h"

#include <optional>
#include <string>

#include "foundation/io/file_stream.h"
#include "foundation/io/file_system.h"
#include "foundation/system/clock.h"
#include "foundation/text/format.h"

namespace quellix {

int memmonitor::GetMemUse(int32_t* bytes) { return *bytes = 0; }

int memmonitor::GetMemAlloc(int32_t* bytes) { return *bytes = 0; }

int memmonitor::PrintDyMemInfo(std::span<char> report) {
    if (!report.empty()) report[0] = '\0';
    return 0;
}

void PrintMempoolInfo() {
    constexpr int64_t kQuietSeconds = 4;
    constexpr size_t kReportCapacity = 1 << 20;
    static std::optional<int64_t> lastDumpTime;
    static int dumpCount = 0;

    const int64_t now = CCTime::curTimeSecond();
    // In whole seconds: after a dump at 100, calls up to 104 return and one at 105 dumps. The
    // first call finds no time and goes through.
    if (lastDumpTime && now - *lastDumpTime <= kQuietSeconds) return;
    lastDumpTime = now;

    std::string report(kReportCapacity, '\0');
    memmonitor::PrintDyMemInfo(report);
    // Needs a terminator in the buffer: without one, `find` gives npos and `resize` throws.
    report.resize(report.find('\0'));
    report += '\n';

    SysPath::CreateDir("a");
    XFile file;
    if (file.Open(formatText("a/%d.txt", ++dumpCount), "ab")) file.Write(report.data(), report.size());
}

}  // namespace quellix
