#pragma once

#include <clocale>
#include <cstdarg>
#include <string>

namespace quellix {

/// printf into a string of any length. Numbers are written the same in every locale.
[[gnu::format(printf, 1, 2)]] std::string formatText(const char* format, ...);
std::string vformatText(const char* format, va_list arguments);

// Numbers are read through number_text.h, which checks their range; scanf's conversions leave a number past its
// type undefined.

/// Holds the calling thread to the "C" locale, for a library that prints or parses numbers through the C library.
/// A Java VM sets the process's locale, where the decimal point may be a comma.
class ClassicLocaleScope {
public:
    ClassicLocaleScope();
    ClassicLocaleScope(const ClassicLocaleScope&) = delete;
    ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;
    ~ClassicLocaleScope() { uselocale(m_previous); }

private:
    locale_t m_previous;
};

}  // namespace quellix
