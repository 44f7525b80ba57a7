#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/data/byte_buffer.h"
#include "foundation/memory/freeing_ptr.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "foundation/system/synchronization.h"
#include "foundation/system/thread.h"
#include "quellix/sprites/image.h"

namespace quellix {

class myCCScheduler;

/// Decodes batches of encoded images on two worker threads, higher priority first, and hands each finished batch to
/// its listener in the scheduled update on the GL thread, at most about 8 ms of them a frame.
class myTexDecoder : public CCObject {
public:
    /// The stack of each worker.
    static constexpr size_t kWorkerStackSize = 1'024'000;
    /// Delivery stops for the frame once this many microseconds have passed.
    static constexpr uint32_t kDeliveryBudgetMicroseconds = 8'000;

    /// One image of a batch; it owns copies of its bytes. The name only shows in log lines.
    struct SrcImageInfo {
        std::string name;
        uint32_t imageIndex = 0;
        myByteBuffer colour;
        myByteBuffer alpha;
    };

    /// What became of one item, in the items' order. The image lives until the listener returns; retain it to keep
    /// it.
    struct TextureDecoderResult {
        uint32_t width = 0;
        uint32_t height = 0;
        Ref<CCImage> image;
        std::string text;
        uint32_t imageIndex = 0;
        bool ok = false;
    };

    /// Told on the GL thread. `Free` comes exactly once, after the answer or instead of it when the request was
    /// aborted or the decoder stopped.
    class Listner {
    public:
        virtual void OnDecodeCompleted(const std::vector<TextureDecoderResult>& results, bool allOk) = 0;
        virtual void Free() = 0;

    protected:
        ~Listner() = default;
    };

    enum DecodeStatus { kDecodeWaiting = 0, kDecodeDone = 1 };

    /// One batch. A worker writes its results while the batch is in neither the queue nor the done list.
    struct TextureDecoderRequestInfo {
        std::vector<SrcImageInfo> items;
        std::vector<TextureDecoderResult> results;
        DecodeStatus status = kDecodeWaiting;
        uint32_t nextItem = 0;
        uint32_t id = 0;
        uint8_t priority = 0;
        bool aborted = false;  // GL thread only
        FreeingPtr<Listner> listener;
        bool allOk = true;
    };

    /// Created on first use.
    static myTexDecoder* sharedTexDecoder();
    /// Stops the decoder and releases the singleton.
    static void purgeSharedTexDecoder();

    myTexDecoder();
    ~myTexDecoder() override;

    void Start();
    /// Joins the workers; every request not yet delivered has its listener freed untold.
    void Stop();

    void BeginMultiDecode();
    void AppendMultiDecode(const char* name, uint32_t imageIndex, const void* colour, uint32_t colourLength,
                           const void* alpha, uint32_t alphaLength);
    /// Submits the batch built since `BeginMultiDecode`; returns its request id.
    uint32_t EndMultiDecode(Listner* listener, uint8_t priority);
    uint32_t DecodeMultiTextureAsync(const std::vector<SrcImageInfo>& items, Listner* listener, uint8_t priority);
    uint32_t DecodeOneTextureAsync(const char* name, const void* colour, uint32_t colourLength, const void* alpha,
                                   uint32_t alphaLength, Listner* listener, uint8_t priority);
    /// The request's listener is never called, only freed; a batch already taken is still decoded.
    void AbortDecode(uint32_t id);

    static EImageFormat GetImageFormatFromData(const void* bytes, uint32_t length);
    /// The queue key: the priority's complement in the top byte, the id's low 24 bits below; smaller goes first.
    static uint32_t GetCombinePriorityValue(uint32_t id, uint8_t priority) {
        return (~uint32_t{priority} & 0xFF) << 24 | (id & 0xFFFFFF);
    }

    /// Delivers finished batches; the scheduler calls it every frame.
    void update(float dt) override;

    /// The ids still waiting for a worker, in the order the workers will take them.
    std::vector<uint32_t> queuedRequestIds();
    /// The batches decoded and not yet delivered. GL thread.
    size_t finishedCount();

private:
    using Request = TextureDecoderRequestInfo;

    void runWorker();
    Request* takeNext();
    static void decodeItem(const SrcImageInfo& item, TextureDecoderResult& result);

    std::atomic<bool> m_stop = false;
    bool m_started = false;
    Thread m_threads[2];
    Event m_wake;
    Mutex m_queueMutex;
    std::multimap<uint32_t, Request*> m_queue;  // m_queueMutex
    Mutex m_doneMutex;
    std::vector<Request*> m_done;  // m_doneMutex

    // GL thread only. Every request lives in the id map until it is delivered or discarded.
    std::unordered_map<uint32_t, std::unique_ptr<Request>> m_requests;
    std::vector<Request*> m_delivering;
    size_t m_nextDelivery = 0;
    uint32_t m_lastRequestId = 0;
    std::vector<SrcImageInfo> m_batch;
    bool m_batchOpen = false;
};

/// Creates the decoder and starts its workers: the director's start, which schedules its delivery at the system
/// priority.
myTexDecoder* startTextureDecoder();
/// Unschedules (from the scheduler, when there still is one), stops and releases it: the director's end.
void stopTextureDecoder(myCCScheduler* scheduler = nullptr);

}  // namespace quellix
