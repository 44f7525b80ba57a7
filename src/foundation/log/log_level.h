#pragma once

namespace quellix {

/// The lower the number, the more severe the line. Native code names its level (`CCLog` takes no bare number);
/// the scripts pass plain numbers, which reach `CCLuaLog` as `int`.
enum LogLevel : int { kLogCritical, kLogError, kLogMaintance, kLogWarning, kLogInfo, kLogDebug };

}  // namespace quellix
