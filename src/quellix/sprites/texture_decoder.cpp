/*
 * Runs image decoding on worker threads and returns the results on the GL thread. The id map owns
 * a submitted batch, while raw pointers to it travel from the queue to a worker, the done list and
 * finally the delivery list, which the update works through. The two mutexes guard only the queue
 * and the done list; the map and the delivery list belong to the GL thread. Nothing is decoded
 * until the workers are started, and stopping joins them before it destroys requests they might be
 * writing.
 */
#include "quellix/sprites/texture_decoder.h"

#include <mutex>

#include "foundation/log/log.h"
#include "foundation/object/shared_instance.h"
#include "foundation/system/clock.h"
#include "quellix/base/performance_module.h"
#include "quellix/base/scheduler.h"

namespace quellix {
namespace {

SharedInstance<myTexDecoder> g_sharedTexDecoder;

}  // namespace

myTexDecoder* myTexDecoder::sharedTexDecoder() { return g_sharedTexDecoder.get(); }

void myTexDecoder::purgeSharedTexDecoder() {
    g_sharedTexDecoder.purge([](myTexDecoder& instance) { instance.Stop(); });
}

myTexDecoder::myTexDecoder() {
    checkThat(g_sharedTexDecoder.existing() == nullptr, "g_sharedTexDecoder == 0",
              "TexDecoder:Attempted to allocate a second instance of a singleton.");
    g_sharedTexDecoder.registerConstructed(this);
}

myTexDecoder::~myTexDecoder() {
    Stop();
    g_sharedTexDecoder.forget(this);
}

void myTexDecoder::Start() {
    if (m_started) return;
    m_started = true;
    // Cleared before the threads run; after an earlier Stop the workers would otherwise leave
    // their loop at once.
    m_stop = false;
    for (Thread& thread : m_threads) thread.Run([this] { runWorker(); }, kWorkerStackSize);
}

void myTexDecoder::Stop() {
    // Workers test this only between batches, so a join can last as long as the batch in progress.
    m_stop = true;
    if (m_started) {
        for (Thread& thread : m_threads) {
            m_wake.SignalAll();
            thread.Join();
        }
        m_started = false;
    }
    // The workers are gone: what is queued, done or taken for delivery is only in the id map now.
    {
        std::scoped_lock lock(m_queueMutex);
        m_queue.clear();
    }
    {
        std::scoped_lock lock(m_doneMutex);
        m_done.clear();
    }
    m_delivering.clear();
    m_nextDelivery = 0;
    // The swap empties the member before the requests are destroyed, so a listener that calls back
    // from Free finds an empty map, not one being torn down.
    std::unordered_map<uint32_t, std::unique_ptr<Request>>().swap(m_requests);
}

void myTexDecoder::BeginMultiDecode() {
    m_batch.clear();
    m_batchOpen = true;
}

void myTexDecoder::AppendMultiDecode(const char* name, uint32_t imageIndex, const void* colour, uint32_t colourLength,
                                     const void* alpha, uint32_t alphaLength) {
    SrcImageInfo& item = m_batch.emplace_back();
    item.name = name ? name : "";
    item.imageIndex = imageIndex;
    if (colour && colourLength) item.colour.append(colour, colourLength);
    if (alpha && alphaLength) item.alpha.append(alpha, alphaLength);
}

uint32_t myTexDecoder::EndMultiDecode(Listner* listener, uint8_t priority) {
    // The batch is copied into the request; an empty one is still queued and answered with no
    // results and allOk true.
    const uint32_t id = DecodeMultiTextureAsync(m_batch, listener, priority);
    m_batch.clear();
    m_batchOpen = false;
    return id;
}

uint32_t myTexDecoder::DecodeMultiTextureAsync(const std::vector<SrcImageInfo>& items, Listner* listener,
                                               uint8_t priority) {
    auto request = std::make_unique<Request>();
    request->items = items;
    request->results.resize(items.size());
    request->id = ++m_lastRequestId;
    request->priority = priority;
    request->listener.reset(listener);
    Request* queued = request.get();
    // The map must own the request before its pointer enters the queue, where a worker can take it
    // at once.
    m_requests.emplace(queued->id, std::move(request));
    {
        std::scoped_lock lock(m_queueMutex);
        // After any entries of an equal key.
        m_queue.emplace(GetCombinePriorityValue(queued->id, priority), queued);
    }
    m_wake.Signal();
    return queued->id;
}

uint32_t myTexDecoder::DecodeOneTextureAsync(const char* name, const void* colour, uint32_t colourLength,
                                             const void* alpha, uint32_t alphaLength, Listner* listener,
                                             uint8_t priority) {
    myPerformanceModule::sharePerformance()->TimePrintf("NotifyLoadFinish %s", name ? name : "");
    BeginMultiDecode();
    AppendMultiDecode(name, 0, colour, colourLength, alpha, alphaLength);
    return EndMultiDecode(listener, priority);
}

void myTexDecoder::AbortDecode(uint32_t id) {
    // Only a mark for update, which reads it on the same thread; an unknown or already delivered
    // id is ignored.
    if (auto found = m_requests.find(id); found != m_requests.end()) found->second->aborted = true;
}

EImageFormat myTexDecoder::GetImageFormatFromData(const void* bytes, uint32_t length) {
    return bytes ? sniffImageFormat(asBytes(bytes, length)) : kImageFormatUnknown;
}

std::vector<uint32_t> myTexDecoder::queuedRequestIds() {
    std::scoped_lock lock(m_queueMutex);
    std::vector<uint32_t> ids;
    for (const auto& [key, request] : m_queue) ids.push_back(request->id);
    return ids;
}

size_t myTexDecoder::finishedCount() {
    std::scoped_lock lock(m_doneMutex);
    return m_done.size() + (m_delivering.size() - m_nextDelivery);
}

// Finding and erasing under one lock keeps the two workers from taking the same batch.
myTexDecoder::Request* myTexDecoder::takeNext() {
    std::scoped_lock lock(m_queueMutex);
    if (m_queue.empty()) return nullptr;
    Request* request = m_queue.begin()->second;
    m_queue.erase(m_queue.begin());
    return request;
}

void myTexDecoder::runWorker() {
    CCLog(kLogInfo, "[threadid]TexDecoder::ThreadFun %lu\n", static_cast<unsigned long>(Thread::GetCurrentThreadID()));
    while (!m_stop) {
        Request* request = takeNext();
        if (!request) {
            m_wake.Wait(1000, [this] {
                std::scoped_lock lock(m_queueMutex);
                return m_stop || !m_queue.empty();
            });
            // However the wait ended, the other worker may have taken the batch, so the stop flag
            // and the queue are looked at again.
            continue;
        }
        for (size_t i = 0; i < request->items.size(); ++i) {
            request->nextItem = static_cast<uint32_t>(i);
            decodeItem(request->items[i], request->results[i]);
            if (!request->results[i].ok) request->allOk = false;
        }
        request->status = kDecodeDone;
        request->nextItem = 0;
        {
            std::scoped_lock lock(m_doneMutex);
            // The lock makes the results visible to the GL thread. After this push the worker must
            // not touch the request, which update may destroy.
            m_done.push_back(request);
        }
        PISleep(1);
    }
}

void myTexDecoder::decodeItem(const SrcImageInfo& item, TextureDecoderResult& result) {
    myTimer timer;
    result.image = Ref<CCImage>::adopt(new CCImage);
    result.ok = false;
    // Tells the log line which input was used: 0 none, 1 both, 2 colour alone, 3 alpha alone. With
    // 0 the item fails without a warning.
    int which = 0;
    bool decoded = false;
    if (item.colour.valid() && item.alpha.valid()) {
        which = 1;
        decoded = result.image->myinitWithTwoJpgForCsprite(item.colour.data(), static_cast<int>(item.colour.size()),
                                                           item.alpha.data(), static_cast<int>(item.alpha.size()));
    } else if (item.colour.valid() || item.alpha.valid()) {
        which = item.colour.valid() ? 2 : 3;
        const myByteBuffer& only = item.colour.valid() ? item.colour : item.alpha;
        const EImageFormat format = GetImageFormatFromData(only.data(), only.size());
        decoded = result.image->myinitWithImageData(only.data(), static_cast<int>(only.size()), format, 0, 0, 8);
        result.image->setSourceFormat(format);
    }
    // A decoder that failed after the header may have left a size behind: only its answer counts.
    if (decoded && result.image->getWidth() != 0 && result.image->getHeight() != 0) {
        result.width = result.image->getWidth();
        result.height = result.image->getHeight();
        result.imageIndex = item.imageIndex;
        result.ok = true;
    } else if (which != 0) {
        CCLog(kLogWarning, "TexDecoder: cannot decode %s", item.name.c_str());
    }
    myPerformanceModule::sharePerformance()->TimePrintf("DecodeImageImpl_time  %s  %lu %d", item.name.c_str(),
                                                        static_cast<unsigned long>(timer.getMicroseconds()), which);
}

void myTexDecoder::update(float) {
    // New batches are fetched only once the earlier list is used up, so those held over by the
    // time budget go first; the swap keeps the lock short.
    if (m_nextDelivery >= m_delivering.size()) {
        m_delivering.clear();
        m_nextDelivery = 0;
        std::scoped_lock lock(m_doneMutex);
        m_delivering.swap(m_done);
    }
    // A listener may abort, submit, or stop the decoder: each request leaves every list before it is answered.
    Ref<myTexDecoder> self(this);
    const myTimer clock;
    bool first = true;
    // The size is read again on each pass because a listener that calls Stop clears the list and
    // sets the index to 0, which ends the loop.
    while (m_nextDelivery < m_delivering.size()) {
        // The first batch goes out whatever the time, so each frame makes progress. With listeners
        // of about 3 ms each, three are answered before the total passes 8 ms.
        if (!first && clock.getMicroseconds() > kDeliveryBudgetMicroseconds) break;
        first = false;
        Request* next = m_delivering[m_nextDelivery++];
        auto found = m_requests.find(next->id);
        if (found == m_requests.end()) continue;
        // Local ownership keeps the results alive through the callback; the request and its
        // listener are released when this pass ends.
        std::unique_ptr<Request> request = std::move(found->second);
        m_requests.erase(found);
        if (!request->aborted && request->listener) {
            request->listener->OnDecodeCompleted(request->results, request->allOk);
        }
    }
}

myTexDecoder* startTextureDecoder() {
    myTexDecoder* decoder = myTexDecoder::sharedTexDecoder();
    decoder->Start();
    return decoder;
}

void stopTextureDecoder(myCCScheduler* scheduler) {
    // Asks for the existing instance so that stopping does not create one; unscheduling comes
    // before the release.
    myTexDecoder* decoder = g_sharedTexDecoder.existing();
    if (!decoder) return;
    if (scheduler) scheduler->unscheduleUpdateForTarget(decoder);
    myTexDecoder::purgeSharedTexDecoder();
}

}  // namespace quellix
