/*
 * Formats into a stack buffer first and into a string of the exact length when that is too small,
 * with the thread's locale switched meanwhile.
 */
#include "foundation/text/format.h"

#include <cstdio>

namespace quellix {

std::string formatText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = vformatText(format, arguments);
    va_end(arguments);
    return text;
}

std::string vformatText(const char* format, va_list arguments) {
    const ClassicLocaleScope classic;
    char shortText[256];
    va_list firstTry;
    // The first pass uses up its list, and the second needs the arguments again.
    va_copy(firstTry, arguments);
    const int length = std::vsnprintf(shortText, sizeof shortText, format, firstTry);
    va_end(firstTry);
    if (length < 0) return {};
    // 255 characters still fit beside the terminator; 256 do not.
    if (static_cast<size_t>(length) < sizeof shortText) return std::string(shortText, length);

    std::string text(length, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

ClassicLocaleScope::ClassicLocaleScope() {
    // Created once and shared by all scopes.
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
    m_previous = uselocale(classic);
}

}  // namespace quellix
