#pragma once

#include <concepts>
#include <utility>

namespace quellix {

/// Owns one reference to a counted object. A raw pointer never owns.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* object) : m_object(object) {
        if (m_object) m_object->retain();
    }
    Ref(const Ref& other) : Ref(other.m_object) {}
    Ref(Ref&& other) noexcept : m_object(other.detach()) {}
    template <class Derived>
    Ref(Ref<Derived> other) requires std::convertible_to<Derived*, T*> : m_object(other.detach()) {}
    ~Ref() {
        if (T* object = detach()) object->release();
    }

    /// The new object is in place before the old one is released, whose destructor may look at this holder.
    Ref& operator=(Ref other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }

    /// Takes over a reference that the caller owns, such as that of a `new` object or of a `copy()`.
    static Ref adopt(T* object) {
        Ref ref;
        ref.m_object = object;
        return ref;
    }

    /// Hands the reference to the caller.
    [[nodiscard]] T* detach() { return std::exchange(m_object, nullptr); }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    operator T*() const { return m_object; }

private:
    T* m_object = nullptr;
};

/// A new object that only the returned holder owns. Unlike `createObject`, any thread may call this.
template <class T, class... Args>
Ref<T> makeRef(Args&&... args) {
    return Ref<T>::adopt(new T(std::forward<Args>(args)...));
}

}  // namespace quellix
