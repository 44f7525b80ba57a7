#pragma once

namespace quellix {

/// Writes a debug line to the platform's own log, which works before client.log is open:
/// the Android log on a device, standard error elsewhere.
[[gnu::format(printf, 2, 3)]] void systemLog(const char* tag, const char* format, ...);

}  // namespace quellix
