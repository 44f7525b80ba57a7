/*
 * Converts between the four doubles of an AnimValue and the engine's float types. The getters
 * narrow to float, so 16777217 reads back as 16777216, and return shared objects; the setters
 * write only the components their type has.
 */
#include "quellix/sprites/keyframe/anim_value.h"

namespace quellix {

int GetAnimValueOperNum(int type) {
    switch (type) {
    case ADT_NUMERIC: return 1;
    case ADT_VECTOR2: return 2;
    case ADT_VECTOR3: return 3;
    // Vector4, quaternion and colour land here together with unknown kinds.
    default: return 4;
    }
}

CCPoint* AnimValue::GetAsVector2() const {
    // Reachable for the whole run, and never handed to the scripts' collector.
    static CCPoint* const shared = new CCPoint();
    shared->x = static_cast<float>(values[0]);
    shared->y = static_cast<float>(values[1]);
    return shared;
}

kmVec3& AnimValue::GetAsVector3() const {
    static kmVec3 shared;
    shared = {static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2])};
    return shared;
}

// Copy the result before reading a second value: two references from this method name the same
// object, so both would show the later rotation.
kmQuaternion& AnimValue::GetAsQuaternion() const {
    static kmQuaternion shared;
    shared.x = static_cast<float>(values[0]);
    shared.y = static_cast<float>(values[1]);
    shared.z = static_cast<float>(values[2]);
    shared.w = static_cast<float>(values[3]);
    return shared;
}

ccColor4F& AnimValue::GetAsColor() const {
    static ccColor4F shared;
    shared = ccc4f(static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2]),
                   static_cast<float>(values[3]));
    return shared;
}

// The remaining components keep their contents: {1, 2, 3, 4} set to the point (9, 8) becomes {9,
// 8, 3, 4}. Start from a fresh value when they must be 0.
void AnimValue::SetAsVector2(const CCPoint& point) {
    values[0] = point.x;
    values[1] = point.y;
}

void AnimValue::SetAsVector3(const kmVec3& vector) {
    values[0] = vector.x;
    values[1] = vector.y;
    values[2] = vector.z;
}

void AnimValue::SetAsQuaternion(const kmQuaternion& rotation) {
    values[0] = rotation.x;
    values[1] = rotation.y;
    values[2] = rotation.z;
    values[3] = rotation.w;
}

void AnimValue::SetAsColor(const ccColor4F& colour) {
    values[0] = colour.r;
    values[1] = colour.g;
    values[2] = colour.b;
    values[3] = colour.a;
}

void AnimValue::Set(int index, double value) {
    if (index >= 0 && index < kComponents) values[index] = value;
}

double AnimValue::Get(int index) const { return index >= 0 && index < kComponents ? values[index] : 0; }

}  // namespace quellix
