/*
 * Converts colours between a three-byte, a four-byte and a float form and one packed 32-bit
 * integer. The four-byte form is the hub: floats reach the integer through it, and a colour
 * without alpha is first given one by withAlpha. Unpacking four components reuses the
 * three-component reader and then adds the top byte as alpha.
 */
#pragma once

#include <cstdint>

#include "foundation/math/saturate.h"
#include "foundation/memory/pooled.h"

namespace quellix {

struct ccColor3B {
    QX_POOLED(ccColor3B, 64)
    uint8_t r = 0, g = 0, b = 0;

    friend bool operator==(const ccColor3B&, const ccColor3B&) = default;
};

struct ccColor4B {
    QX_POOLED(ccColor4B, 64)
    uint8_t r = 0, g = 0, b = 0, a = 0;

    friend bool operator==(const ccColor4B&, const ccColor4B&) = default;
};

/// Components from 0 to 1.
struct ccColor4F {
    QX_POOLED(ccColor4F, 64)
    float r = 0, g = 0, b = 0, a = 0;

    friend bool operator==(const ccColor4F&, const ccColor4F&) = default;
};

constexpr ccColor3B ccc3(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b}; }
constexpr ccColor4F ccc4f(float r, float g, float b, float a) { return {r, g, b, a}; }

constexpr ccColor3B ccWHITE{255, 255, 255};
constexpr ccColor3B ccBLACK{0, 0, 0};

constexpr ccColor4B withAlpha(ccColor3B color, uint8_t alpha) { return {color.r, color.g, color.b, alpha}; }
// Divides by 255 and not 256, so that a full byte becomes exactly 1.
constexpr ccColor4F toColor4F(ccColor4B c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }
constexpr ccColor4B toColor4B(const ccColor4F& c) {
    return {saturate<uint8_t>(c.r * 255), saturate<uint8_t>(c.g * 255), saturate<uint8_t>(c.b * 255),
            saturate<uint8_t>(c.a * 255)};
}

// The packed form is 0xAARRGGBB.
constexpr uint32_t GetIntFromColor4B(ccColor4B c) { return uint32_t{c.a} << 24 | c.r << 16 | c.g << 8 | c.b; }
constexpr uint32_t GetIntFromColor3B(ccColor3B c) { return GetIntFromColor4B(withAlpha(c, 255)); }
// Each cast keeps the low eight bits of its shift, so the alpha byte is dropped here: 0x80FF4000
// gives (255, 64, 0).
constexpr ccColor3B GetColor3BFromInt(uint32_t packed) {
    return {uint8_t(packed >> 16), uint8_t(packed >> 8), uint8_t(packed)};
}
constexpr ccColor4B GetColor4BFromInt(uint32_t packed) {
    return withAlpha(GetColor3BFromInt(packed), uint8_t(packed >> 24));
}

}  // namespace quellix
