#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/object/object.h"
#include "resources/service/res_obj.h"

namespace quellix {

/// Told once, when every file of a batch has finished loading, well or not: check each object's `IsOk()`. The
/// array lives only during the call.
class IBatchLoadListner {
public:
    virtual void batchLoadFinish(myResObj** objects, int count) = 0;

protected:
    ~IBatchLoadListner() = default;
};

/// A request that a batch holds while one csprite file loads; deleting it cancels or gives back the request.
class BatchRequest {
public:
    virtual ~BatchRequest() = default;
    virtual myResObj* GetResource() const = 0;
};

/// Starts a whole-resource request for a csprite file. The listener is told on the GL thread, never during the call.
using BatchRequestFactory = std::unique_ptr<BatchRequest> (*)(const std::string& path, myResObj::Listner* listener,
                                                              uint16_t priority);
/// Set by the application's composition: the csprite resources live above this level.
void setBatchRequestFactory(BatchRequestFactory factory);

/// Loads a list of csprite files together and reports once, with every resource object in list order. GL thread.
class BatchLoader : public CCObject {
public:
    static constexpr uint16_t kPriority = 65500;

    BatchLoader(const std::vector<std::string>& paths, bool delete_when_done);
    ~BatchLoader() override;

    /// Nothing happens for an empty list. A second start abandons the first.
    void startBatchLoad(IBatchLoadListner* listener);
    void onResLoadFinish(int index, myResObj* object);
    /// Gives back every request; their listeners are never called.
    void clear();
    void deleteMe() { release(); }

private:
    void checkFinishAndNotify();
    void onAllFinish();

    std::vector<std::unique_ptr<BatchRequest>> m_loaders;
    std::vector<std::string> m_paths;
    IBatchLoadListner* m_listener = nullptr;
    int m_finished = 0;
    bool m_delete_when_done = false;
};

}  // namespace quellix
