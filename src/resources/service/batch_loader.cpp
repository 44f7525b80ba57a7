/*
 * Starts one request per path, counts the answers, and hands the listener all resource objects in
 * list order once the count equals the number of paths. The factory has to be set before
 * `startBatchLoad`; without it an error is logged and the listener hears nothing.
 */
#include "resources/service/batch_loader.h"

#include "foundation/log/log.h"
#include "foundation/object/ref.h"

namespace quellix {
namespace {

BatchRequestFactory g_requestFactory = nullptr;

/// Counts one path of its batch as finished.
class BatchLoadResListner final : public myResObj::Listner {
public:
    BatchLoadResListner(int index, BatchLoader* loader) : m_index(index), m_loader(loader) {}

    void OnPreparedCompleted(myResObj* object) override { m_loader->onResLoadFinish(m_index, object); }
    void Free() override { delete this; }

private:
    int m_index;
    /// The batch deletes its requests before it goes, and with them this listener's call.
    BatchLoader* m_loader;
};

}  // namespace

void setBatchRequestFactory(BatchRequestFactory factory) { g_requestFactory = factory; }

BatchLoader::BatchLoader(const std::vector<std::string>& paths, bool delete_when_done)
    : m_paths(paths), m_delete_when_done(delete_when_done) {}

BatchLoader::~BatchLoader() { clear(); }

void BatchLoader::startBatchLoad(IBatchLoadListner* listener) {
    if (m_paths.empty()) return;
    clear();
    m_listener = listener;
    if (!g_requestFactory) {
        CCLog(kLogError, "BatchLoader: no csprite requests can be made");
        return;
    }
    for (size_t i = 0; i < m_paths.size(); ++i) {
        m_loaders.push_back(
            g_requestFactory(m_paths[i], new BatchLoadResListner(static_cast<int>(i), this), kPriority));
    }
}

void BatchLoader::onResLoadFinish(int, myResObj*) {
    // Neither the index nor the object is looked at: a failed file counts like a good one, so one
    // bad path cannot hold up the batch.
    ++m_finished;
    checkFinishAndNotify();
}

void BatchLoader::clear() {
    std::vector<std::unique_ptr<BatchRequest>> loaders;
    // The member is emptied before the requests are destroyed, so code reached from a request's
    // destructor sees no half-cleared list.
    loaders.swap(m_loaders);
    loaders.clear();
    m_finished = 0;
}

void BatchLoader::checkFinishAndNotify() {
    // Three paths need three answers and also three stored requests, because `onAllFinish` reads
    // the objects from `m_loaders`.
    if (m_finished == static_cast<int>(m_paths.size()) && m_loaders.size() == m_paths.size()) onAllFinish();
}

void BatchLoader::onAllFinish() {
    // The listener may release this loader or start it again.
    const Ref<BatchLoader> alive(this);
    if (m_listener) {
        std::vector<myResObj*> objects;
        for (const auto& loader : m_loaders) objects.push_back(loader ? loader->GetResource() : nullptr);
        m_listener->batchLoadFinish(objects.data(), static_cast<int>(objects.size()));
    }
    // This gives up one reference; `alive` still holds the object until the function returns.
    if (m_delete_when_done) deleteMe();
}

}  // namespace quellix
