#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quellix {

/// Values to text and back. Parsing skips leading blanks and ignores what follows the number; a number past the
/// type's range or not finite reads as none, which gives the fallback.
class myStrConv {
public:
    // The layout arguments are taken and ignored: every value has its one text form.

    /// Six decimals.
    static std::string toString(float value, unsigned short precision = 6, unsigned short width = 0, char fill = ' ',
                                int flags = 0);
    static std::string toString(int32_t value, unsigned short = 0, char = ' ', int = 0) {
        return std::to_string(value);
    }
    static std::string toString(uint32_t value, unsigned short = 0, char = ' ', int = 0) {
        return std::to_string(value);
    }
    static std::string toString(int64_t value, unsigned short = 0, char = ' ', int = 0) {
        return std::to_string(value);
    }
    static std::string toString(uint64_t value, unsigned short = 0, char = ' ', int = 0) {
        return std::to_string(value);
    }
    static std::string toString(bool value, bool yesNo = false);
    static std::string toString(const char* text) { return text ? text : ""; }

    static float parseReal(std::string_view text, float fallback = 0);
    static int32_t parseInt(std::string_view text, int32_t fallback = 0);
    static uint32_t parseUnsignedInt(std::string_view text, uint32_t fallback = 0);
    static int64_t parseLong(std::string_view text, int64_t fallback = 0);
    /// Reads 64 bits and returns the low 32.
    static uint32_t parseUnsignedLong(std::string_view text, uint64_t fallback = 0);
    /// Goes by the text's beginning, so "10" is true and "0.5" is false. Stored layouts rely on this.
    static bool parseBool(std::string_view text, bool fallback = false);
    /// A blank text counts as a number.
    static bool isNumber(std::string_view text);
};

/// The text form of one value.
class myTypeTransform {
public:
    template <class Value>
    explicit myTypeTransform(Value value) : m_text(myStrConv::toString(value)) {}
    /// Rounded to a whole number.
    explicit myTypeTransform(double value);
    explicit myTypeTransform(long long value) : m_text(myStrConv::toString(int64_t{value})) {}
    virtual ~myTypeTransform() = default;

    const std::string& ToString() const { return m_text; }

private:
    std::string m_text;
};

}  // namespace quellix
