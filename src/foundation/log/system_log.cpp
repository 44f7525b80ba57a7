/*
 * Formats the message in full and hands it straight to the platform, without a LogModule or any
 * set-up call.
 */
#include "foundation/log/system_log.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

#include <cstdio>

#include "foundation/text/format.h"

namespace quellix {

void systemLog(const char* tag, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = vformatText(format, arguments);
    va_end(arguments);
#ifdef __ANDROID__
    // The text is passed as finished, so percent signs in it stay literal.
    __android_log_write(ANDROID_LOG_DEBUG, tag, text.c_str());
#else
    std::fprintf(stderr, "%s: %s\n", tag, text.c_str());
#endif
}

}  // namespace quellix
