/*
 * Sends the library's log to a file in a temporary directory and returns it piece by piece.
 */
#include "support/log_capture.h"

#include <utility>

#include "foundation/log/log.h"

namespace quellix {

LogCapture::LogCapture() {
    m_module.SetLogLevel(kLogDebug);
    CCOpenLog(&m_module, m_directory.path());
}

LogCapture::~LogCapture() { CCOpenLog(nullptr, ""); }

std::string LogCapture::take() {
    m_module.Flush();
    const std::string all = m_directory.read("client.log").value_or("");
    // `exchange` yields the old position: with 10 of 25 characters taken, the last 15 are
    // returned.
    return all.substr(std::exchange(m_taken, all.size()));
}

}  // namespace quellix
