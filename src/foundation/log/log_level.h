#pragma once

namespace quellix {

/// The lower the number, the more severe the line. Scripts pass plain numbers, so levels travel as `int`.
enum LogLevel : int { kLogCritical, kLogError, kLogMaintance, kLogWarning, kLogInfo, kLogDebug };

}  // namespace quellix
