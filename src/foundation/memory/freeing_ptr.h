#pragma once

#include <memory>

namespace quellix {

/// Ends a listener that deletes itself, by its own `Free`.
struct CallFree {
    template <class T>
    void operator()(T* listener) const {
        listener->Free();
    }
};

/// The one owner of a listener that frees itself: `Free` runs exactly once, when the holder is reset, replaced or
/// destroyed, and never for a listener that was released. A service takes the raw pointer and wraps it on entry.
///
///     FreeingPtr<IResourceLoadListner> owned(listener);  // freed however the request ends
template <class T>
using FreeingPtr = std::unique_ptr<T, CallFree>;

}  // namespace quellix
