#pragma once

#include <atomic>
#include <mutex>
#include <type_traits>
#include <utility>

#include "foundation/object/object.h"
#include "foundation/object/ref.h"

namespace quellix {

/// The one instance behind a `sharedX()`: made on first use, held by the holder's own reference, given up at purge
/// and made again by the next use, unless the holder has ended, after which nothing makes one again.
///
///     myCCSpriteFrameCache* myCCSpriteFrameCache::sharedSpriteFrameCache() { return g_shared.get(); }
///     void myCCSpriteFrameCache::purgeSharedSpriteFrameCache() { g_shared.purge(); }
///
/// A counted object is held by one of its references (others may keep it alive after a purge); any other type is
/// owned alone and deleted at purge. An instance whose constructor registered it is held without a reference. The maker
/// returns a new instance that the holder takes over; an optional start runs once the instance is held, for an `init`
/// whose work already asks for the shared instance. A holder is constant-initialised and never destroyed, so a shared
/// instance is reachable from static constructors and destructors alike, and what is still held when the process ends
/// dies with it. The first use may come from any thread (a download thread marks its times in the performance
/// module): it makes one instance, and every thread gets that one. Purges, ends and replacements are the GL thread's.
template <class T>
class SharedInstance {
public:
    using Make = T* (*)();
    using Start = void (*)(T&);

    constexpr SharedInstance() = default;
    constexpr explicit SharedInstance(Start start) : m_start(start) {}
    constexpr explicit SharedInstance(Make make, Start start = nullptr) : m_make(make), m_start(start) {}
    SharedInstance(const SharedInstance&) = delete;
    SharedInstance& operator=(const SharedInstance&) = delete;
    ~SharedInstance() = default;

    /// The instance, made now when there is none; null once ended (or while the maker runs).
    T* get() {
        if (T* instance = m_instance.load(std::memory_order_acquire)) return instance;
        // Another thread waits here until the instance is made; a maker that asks for it again, on its own thread,
        // gets what there is so far.
        const std::lock_guard lock(m_mutex);
        if (T* instance = m_instance.load(std::memory_order_acquire); instance || m_ended || m_making) return instance;
        m_making = true;
        T* made = m_make();
        m_making = false;
        if (!made) return nullptr;
        // A constructor that registered itself gave no reference: the holder now owns the one of the new object.
        drop(m_instance.exchange(made, std::memory_order_acq_rel));
        m_owned = true;
        if (m_start) m_start(*made);
        return m_instance.load(std::memory_order_acquire);
    }
    /// The instance if there is one, without making it.
    T* existing() const { return m_instance.load(std::memory_order_acquire); }
    bool hasEnded() const { return m_ended; }

    /// Gives the instance up, after `retire` ran on it once it was no longer the shared one (so that what `retire`
    /// frees finds no shared instance to report to); an instance never made is not made for this.
    template <class Retire>
    void purge(Retire&& retire) {
        if (!existing()) return;
        const bool owned = std::exchange(m_owned, false);
        T* instance = m_instance.exchange(nullptr, std::memory_order_acq_rel);
        retire(*instance);
        if (owned) {
            m_owned = true;
            drop(instance);
        }
    }
    void purge() {
        purge([](T&) {});
    }

    /// Gives the holder's reference up for good: nothing is made again. An instance that others still hold stays
    /// visible to `get` until its destructor calls `forget`, which a class that ends so must do.
    void end() {
        m_ended = true;
        if (T* instance = existing(); instance && std::exchange(m_owned, false)) {
            if constexpr (kCounted) {
                instance->release();
            } else {
                delete m_instance.exchange(nullptr, std::memory_order_acq_rel);
            }
        }
    }

    /// For a class whose construction makes it the shared instance: `instance`, which its maker owns, takes the
    /// place of the current one until it is destroyed or purged.
    void registerConstructed(T* instance) {
        drop(m_instance.exchange(instance, std::memory_order_acq_rel));
        m_owned = false;
    }
    /// Forgets an instance that is being destroyed by other means, without releasing it again.
    void forget(const T* instance) {
        if (existing() != instance) return;
        m_instance.store(nullptr, std::memory_order_release);
        m_owned = false;
    }

    /// Tests only: puts `instance` in place of the current one (null empties the holder, so that the next use makes
    /// a new one) and forgets an end, as if the process had started anew. A counted instance is retained; any other
    /// passes to the holder.
    void replaceForTests(T* instance) {
        m_ended = false;
        if (instance) retainShared(instance);
        drop(m_instance.exchange(instance, std::memory_order_acq_rel));
        m_owned = true;
    }

private:
    static constexpr bool kCounted = std::is_base_of_v<CCObject, T>;

    /// The maker of a holder that names none. A class that hides its constructor befriends the holder.
    static T* makeNew() { return new T(); }

    static void retainShared(T* instance) {
        if constexpr (kCounted) {
            instance->retain();
        }
    }
    void drop(T* instance) {
        if (!instance || !std::exchange(m_owned, false)) return;
        if constexpr (kCounted) {
            Ref<T>::adopt(instance);
        } else {
            delete instance;
        }
    }

    Make m_make = &makeNew;
    Start m_start = nullptr;
    std::atomic<T*> m_instance = nullptr;  // owns one reference, or the object itself
    bool m_owned = false;                  // false for an instance that registered itself
    bool m_ended = false;
    bool m_making = false;
    std::recursive_mutex m_mutex;
};

}  // namespace quellix
