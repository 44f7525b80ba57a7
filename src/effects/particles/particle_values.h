#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/geometry/color.h"
#include "foundation/geometry/geometry.h"
#include "foundation/math/vector.h"

namespace quellix {

/// The stateless functions the particle classes share: the text forms of script values, tolerant comparison
/// (which decides whether the script writer leaves a default out), random numbers and the spread of directions.
class myCCParticleHelper {
public:
    /// Values nearer than this are equal; the script writer leaves out a value this near to its default.
    static constexpr double kTolerance = 0.00001;

    static bool IsEqual(float a, float b);
    static bool IsEqual(int a, int b) { return a == b; }
    static bool IsEqual(bool a, bool b) { return a == b; }
    static bool IsEqual(const kmVec2& a, const kmVec2& b);
    static bool IsEqual(const kmVec3& a, const kmVec3& b);
    static bool IsEqual(const ccColor4F& a, const ccColor4F& b);

    /// 0 when the text holds no number.
    static float ParseFloat(std::string_view text);
    static int ParseInt(std::string_view text);
    /// True for a text that starts with "true" in any case; "1" and "yes" are false. Stored scripts rely on this.
    static bool ParseBool(std::string_view text);
    // Components the text does not give keep the target's values. A null target gives null.
    static kmVec2* ParseVec2(std::string_view text, kmVec2* target);
    static kmVec3* ParseVec3(std::string_view text, kmVec3* target);
    /// Red, green, blue, alpha.
    static ccColor4F* ParseColor(std::string_view text, ccColor4F* target);
    /// Minimum x, minimum y, maximum x, maximum y; missing numbers are -32, -32, 32, 32.
    static CCRect* ParseRect(std::string_view text, CCRect* target);

    static std::string ToString(float value);
    static std::string ToString(int value);
    static std::string ToString(bool value) { return value ? "true" : "false"; }
    static std::string ToString(const kmVec2& value);
    static std::string ToString(const kmVec3& value);
    static std::string ToString(const ccColor4F& value);
    /// The form ParseRect reads.
    static std::string ToString(const CCRect& value);

    /// Spaces, tabs and carriage returns; line feeds stay.
    static void Trim(std::string& text, bool left = true, bool right = true);
    static void ToLowerCase(std::string& text);
    static void ToUpperCase(std::string& text);
    /// With `lower` the text is lowered first, the prefix is not.
    static bool StartsWith(std::string_view text, std::string_view prefix, bool lower = true);
    static bool EndsWith(std::string_view text, std::string_view suffix, bool lower = true);
    /// Fields between runs of delimiters; an empty text gives one empty field. After `maxSplits` (0: no limit)
    /// fields the rest is the last one. With `preserveDelimiters` each run after a field is a field too.
    static void Split(std::vector<std::string>& out, std::string_view text, std::string_view delimiters,
                      unsigned maxSplits = 0, bool preserveDelimiters = false);

    /// From lrand48, in [0, 1).
    static float UnitRandom();
    static float RangeRandom(float low, float high) { return (high - low) * UnitRandom() + low; }

    /// A unit vector perpendicular to `v`. Null arguments give null.
    static kmVec3* Perpendicular(kmVec3* out, const kmVec3* v);
    /// `direction` turned by `angle` degrees about `up` turned by a random angle about `direction`.
    /// Null arguments give null.
    static kmVec3* RandomDeviant(float angle, const kmVec3* up, kmVec3* out, const kmVec3* direction);

    static void SaturateColor(ccColor4F* colour);
    static ccColor4F* SubColour(ccColor4F* out, const ccColor4F* a, const ccColor4F* b);
    static ccColor4F* AddColour(ccColor4F* out, const ccColor4F* a, const ccColor4F* b);
    static ccColor4F* ScaleColour(ccColor4F* colour, float factor);
};

}  // namespace quellix
