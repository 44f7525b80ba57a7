/*
 * Reads numbers, vectors, colours and rectangles from script text and writes them back, next to
 * tolerant comparison, random values and colour arithmetic. The parsers for several numbers share
 * readComponents, which writes straight into the variables it is given, so what these held before
 * is the default for numbers the text lacks. Floats are written with four decimals, so a value
 * read back can be off by about 0.00005, which is more than kTolerance. The random functions draw
 * on the lrand48 sequence and so depend on the calls made before them.
 */
#include "effects/particles/particle_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/math/quaternion.h"
#include "foundation/text/format.h"
#include "foundation/text/number_text.h"
#include "foundation/text/strings.h"

namespace quellix {
namespace {

// Effects were tuned with these rounded constants.
constexpr float kTwoPi = 3.141592f * 2;
constexpr float kDegreeToRadian = 0.017453f;

/// Reads the components in order as far as the text gives them; the first it cannot read, past float's range or not
/// finite, ends the reading, so that it and those after it keep their values.
void readComponents(std::string_view text, std::initializer_list<float*> components) {
    // For "5 x 7" and three components the first becomes 5, the second stops the reading at "x",
    // and the 7 is not reached.
    for (float* component : components) {
        const std::optional<float> value = takeNumber<float>(text);
        if (!value) return;
        *component = *value;
    }
}

}  // namespace

bool myCCParticleHelper::IsEqual(float a, float b) {
    // Widened to double so that the difference is not rounded to float before the comparison. NaN
    // fails both tests and is unequal even to itself.
    const double difference = double{a} - double{b};
    return difference >= -kTolerance && difference <= kTolerance;
}

// The tolerance holds for each component by itself, not for the distance: (0, 0) and (0.000009,
// 0.000009) are equal although they lie about 0.0000127 apart.
bool myCCParticleHelper::IsEqual(const kmVec2& a, const kmVec2& b) { return IsEqual(a.x, b.x) && IsEqual(a.y, b.y); }

bool myCCParticleHelper::IsEqual(const kmVec3& a, const kmVec3& b) {
    return IsEqual(a.x, b.x) && IsEqual(a.y, b.y) && IsEqual(a.z, b.z);
}

bool myCCParticleHelper::IsEqual(const ccColor4F& a, const ccColor4F& b) {
    return IsEqual(a.r, b.r) && IsEqual(a.g, b.g) && IsEqual(a.b, b.b) && IsEqual(a.a, b.a);
}

// A caller cannot tell an unreadable text from a written 0.
float myCCParticleHelper::ParseFloat(std::string_view text) { return leadingNumber<float>(text).value_or(0); }

int myCCParticleHelper::ParseInt(std::string_view text) { return leadingNumber<int>(text).value_or(0); }

// The last argument lowers the text but not the prefix, so the literal has to be in lower case.
bool myCCParticleHelper::ParseBool(std::string_view text) { return myStrUtil::startsWith(text, "true", true); }

kmVec2* myCCParticleHelper::ParseVec2(std::string_view text, kmVec2* target) {
    if (target) readComponents(text, {&target->x, &target->y});
    return target;
}

kmVec3* myCCParticleHelper::ParseVec3(std::string_view text, kmVec3* target) {
    if (target) readComponents(text, {&target->x, &target->y, &target->z});
    return target;
}

ccColor4F* myCCParticleHelper::ParseColor(std::string_view text, ccColor4F* target) {
    if (target) readComponents(text, {&target->r, &target->g, &target->b, &target->a});
    return target;
}

CCRect* myCCParticleHelper::ParseRect(std::string_view text, CCRect* target) {
    if (!target) return nullptr;
    // Unlike in the vector parsers, missing numbers come from here and not from the target: "-10
    // -5" gives the origin (-10, -5) and the size 42 x 37.
    float minX = -32, minY = -32, maxX = 32, maxY = 32;
    readComponents(text, {&minX, &minY, &maxX, &maxY});
    target->setRect(minX, minY, maxX - minX, maxY - minY);
    return target;
}

std::string myCCParticleHelper::ToString(float value) { return formatText("%.4f", value); }

std::string myCCParticleHelper::ToString(int value) { return formatText("%d", value); }

std::string myCCParticleHelper::ToString(const kmVec2& value) { return formatText("%.4f %.4f", value.x, value.y); }

std::string myCCParticleHelper::ToString(const kmVec3& value) {
    return formatText("%.4f %.4f %.4f", value.x, value.y, value.z);
}

std::string myCCParticleHelper::ToString(const ccColor4F& value) {
    return formatText("%.4f %.4f %.4f %.4f", value.r, value.g, value.b, value.a);
}

std::string myCCParticleHelper::ToString(const CCRect& value) {
    // Turns origin and size back into corners: origin (-32, -32) with size 64 x 64 ends in
    // "32.0000 32.0000".
    return formatText("%.4f %.4f %.4f %.4f", value.origin.x, value.origin.y, value.origin.x + value.size.width,
                      value.origin.y + value.size.height);
}

void myCCParticleHelper::Trim(std::string& text, bool left, bool right) { myStrUtil::trim(text, left, right); }

void myCCParticleHelper::ToLowerCase(std::string& text) { myStrUtil::toLowerCase(text); }

void myCCParticleHelper::ToUpperCase(std::string& text) { myStrUtil::toUpperCase(text); }

bool myCCParticleHelper::StartsWith(std::string_view text, std::string_view prefix, bool lower) {
    return myStrUtil::startsWith(text, prefix, lower);
}

bool myCCParticleHelper::EndsWith(std::string_view text, std::string_view suffix, bool lower) {
    return myStrUtil::endsWith(text, suffix, lower);
}

void myCCParticleHelper::Split(std::vector<std::string>& out, std::string_view text, std::string_view delimiters,
                               unsigned maxSplits, bool preserveDelimiters) {
    out = myStrUtil::split(text, delimiters, maxSplits, preserveDelimiters);
}

// lrand48 gives integers from 0 to 2^31 - 1, and the factor is 1 / 2^31, so 2^30 becomes 0.5.
float myCCParticleHelper::UnitRandom() { return static_cast<float>(lrand48() * (1.0 / 2147483648.0)); }

kmVec3* myCCParticleHelper::Perpendicular(kmVec3* out, const kmVec3* v) {
    if (!out || !v) return nullptr;
    // The cross product with the x axis vanishes for a vector along that axis, so the y axis steps
    // in: (3, 0, 0) gives (0, 0, 1). The test below is on the squared length.
    kmVec3 result = kmVec3Cross(*v, {1, 0, 0});
    if (kmVec3LengthSq(result) < 1e-12f) result = kmVec3Cross(*v, {0, 1, 0});
    *out = kmVec3Normalize(result);
    return out;
}

kmVec3* myCCParticleHelper::RandomDeviant(float angle, const kmVec3* up, kmVec3* out, const kmVec3* direction) {
    if (!up || !out || !direction) return nullptr;
    // The random turn picks the side to lean to, the second turn the amount. With `up`
    // perpendicular to `direction` the results lie on a cone of half-angle `angle`; with `up`
    // parallel to it the direction does not change.
    const kmVec3 axis = kmQuaternionMultiplyVec3(kmQuaternionRotationAxis(*direction, UnitRandom() * kTwoPi), *up);
    *out = kmQuaternionMultiplyVec3(kmQuaternionRotationAxis(axis, angle * kDegreeToRadian), *direction);
    return out;
}

void myCCParticleHelper::SaturateColor(ccColor4F* colour) {
    if (!colour) return;
    for (float* component : {&colour->r, &colour->g, &colour->b, &colour->a})
        *component = std::clamp(*component, 0.f, 1.f);
}

// Alpha is subtracted like the rest and nothing is clamped: 0.2 - 0.5 stays -0.3 until
// SaturateColor is called.
ccColor4F* myCCParticleHelper::SubColour(ccColor4F* out, const ccColor4F* a, const ccColor4F* b) {
    if (!out || !a || !b) return nullptr;
    *out = {a->r - b->r, a->g - b->g, a->b - b->b, a->a - b->a};
    return out;
}

ccColor4F* myCCParticleHelper::AddColour(ccColor4F* out, const ccColor4F* a, const ccColor4F* b) {
    if (!out || !a || !b) return nullptr;
    *out = {a->r + b->r, a->g + b->g, a->b + b->b, a->a + b->a};
    return out;
}

ccColor4F* myCCParticleHelper::ScaleColour(ccColor4F* colour, float factor) {
    if (!colour) return nullptr;
    *colour = {colour->r * factor, colour->g * factor, colour->b * factor, colour->a * factor};
    return colour;
}

}  // namespace quellix
