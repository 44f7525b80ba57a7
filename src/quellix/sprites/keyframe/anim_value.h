#pragma once

#include <cstdint>

#include "foundation/geometry/color.h"
#include "foundation/geometry/geometry.h"
#include "foundation/math/quaternion.h"
#include "foundation/math/vector.h"

namespace quellix {

/// The kind of an animated value; the number of components that linear interpolation uses is in brackets.
enum AnimDataType : int32_t {
    ADT_NUMERIC = 0,     // (1)
    ADT_VECTOR2 = 1,     // (2)
    ADT_VECTOR3 = 2,     // (3)
    ADT_VECTOR4 = 3,     // (4)
    ADT_QUATERNION = 4,  // (4), x y z w
    ADT_COLOUR = 5,      // (4), r g b a
};

enum AnimInterpolateMode : int32_t { AIM_LINEAR = 0, AIM_SPLINE = 1 };

/// How many components linear interpolation uses for the kind; 4 for an unknown one.
int GetAnimValueOperNum(int type);

/// A value of up to four numbers passed between tracks, setters and the scripts; components that its kind does not
/// use are 0. A key frame also carries its place in its track and its time.
struct AnimValue {
    static constexpr int kComponents = 4;

    double values[kComponents] = {0, 0, 0, 0};
    uint32_t keyIndex = 0;  // filled in by the track; 0 in computed values
    double time = 0;        // seconds; 0 in computed values

    double GetAsNumeric() const { return values[0]; }
    // Each of these hands out one shared object of its kind, overwritten by the next call of the same kind.
    CCPoint* GetAsVector2() const;
    kmVec3& GetAsVector3() const;
    kmQuaternion& GetAsQuaternion() const;
    ccColor4F& GetAsColor() const;

    void SetAsNumeric(double value) { values[0] = value; }
    void SetAsVector2(const CCPoint& point);
    void SetAsVector3(const kmVec3& vector);
    void SetAsQuaternion(const kmQuaternion& rotation);
    void SetAsColor(const ccColor4F& colour);
    /// Indexes other than 0 to 3 are ignored.
    void Set(int index, double value);
    /// 0 for an index other than 0 to 3.
    double Get(int index) const;
};

}  // namespace quellix
