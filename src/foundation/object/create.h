#pragma once

#include <functional>
#include <utility>

#include "foundation/object/ref.h"

namespace quellix {

/// Leaves the holder's reference to the autorelease pool: the object lives until the end of the frame.
template <class T>
T* autoreleased(Ref<T> object) {
    if (object) object->autorelease();
    return object.detach();
}

/// The body of a static `create...`: a new autoreleased T on which `init` succeeded, or null.
///
///     return createObjectWith<myCCSprite>(&myCCSprite::initWithFile, path);
template <class T, class Init, class... Args>
T* createObjectWith(Init&& init, Args&&... args) {
    Ref<T> object = makeRef<T>();
    if (!object || !std::invoke(init, *object, std::forward<Args>(args)...)) return nullptr;
    return autoreleased(std::move(object));
}

/// The same for the usual case, where the initialiser is called `init`.
template <class T, class... Args>
T* createObject(Args&&... args) {
    return createObjectWith<T>([&](T& object) { return object.init(std::forward<Args>(args)...); });
}

}  // namespace quellix
