#pragma once

#include "foundation/log/log_module.h"
#include "support/temp_directory.h"

namespace quellix {

/// Receives what `CCLog` and `CCLuaLog` write while it lives, at every level.
/// It has to outlive the threads that log.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    /// The lines written since the previous call.
    std::string take();

private:
    TempDirectory m_directory;
    LogModule m_module;
    size_t m_taken = 0;
};

}  // namespace quellix
