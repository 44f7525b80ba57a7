#pragma once

#include <cstdint>

#include "resources/packs/res_load_info.h"

namespace quellix {

/// Told, on the GL thread, how a load of the resource service ended. The service calls `Free` exactly once for
/// every request it was handed, whether it was answered, aborted or dropped when the service stopped.
class IResourceLoadListner {
public:
    /// Never called by the service.
    virtual void ParserResource(ResLoadInfo& info) = 0;
    /// The record and its bytes belong to the service: copy what you keep.
    virtual void myOperationCompleted(unsigned long long request_id, ResLoadInfo& info) = 0;
    /// Deletes the listener.
    virtual void Free() = 0;

protected:
    ~IResourceLoadListner() = default;
};

/// A listener for requests whose answer nobody reads.
class DummyHttpListner final : public IResourceLoadListner {
public:
    void ParserResource(ResLoadInfo&) override {}
    void myOperationCompleted(unsigned long long, ResLoadInfo&) override {}
    void Free() override { delete this; }
};

}  // namespace quellix
