/*
 * Runs a texture decoder through its whole cycle: requests are queued by priority, worker threads
 * decode them once Start is called, and update hands the finished ones to their listeners on the
 * calling thread. Each listener writes what it hears into a Heard owned by the test and deletes
 * itself when freed, so the count of frees shows whether a request was leaked or released twice.
 * Tests that need a fixed state submit before Start, or wait on finishedCount without calling
 * update, which leaves the results undelivered. The last test goes through the shared decoder and
 * a scheduler instead.
 */
#include "quellix/sprites/texture_decoder.h"

#include <gmock/gmock.h>

#include <functional>
#include <thread>

#include "foundation/system/clock.h"
#include "image_samples.h"
#include "quellix/base/scheduler.h"
#include "support/manual_clock.h"

namespace quellix {
namespace {

using testing::ElementsAre;

/// What the listeners of a test heard, in order.
struct Heard {
    std::vector<uint32_t> answered;  // the tags of the answered listeners
    int freed = 0;
    std::vector<myTexDecoder::TextureDecoderResult> results;  // the last answer's, images retained
    bool allOk = false;
    std::thread::id thread;
};

// Must be created with new and left to the decoder, since Free deletes it. It holds a reference to
// Heard, which therefore has to outlive each request.
class Listener final : public myTexDecoder::Listner {
public:
    Listener(Heard& heard, uint32_t tag, std::function<void()> during = nullptr)
        : m_heard(heard), m_tag(tag), m_during(std::move(during)) {}

    void OnDecodeCompleted(const std::vector<myTexDecoder::TextureDecoderResult>& results, bool allOk) override {
        m_heard.answered.push_back(m_tag);
        m_heard.results = results;
        m_heard.allOk = allOk;
        m_heard.thread = std::this_thread::get_id();
        // Comes after the recording, so an answer counts even when the callback stops the decoder.
        if (m_during) m_during();
    }
    void Free() override {
        ++m_heard.freed;
        delete this;
    }

private:
    Heard& m_heard;
    const uint32_t m_tag;
    std::function<void()> m_during;
};

/// Polls until the condition holds; false after ten seconds.
bool eventually(const std::function<bool()>& condition) {
    for (int waited = 0; waited < 10'000; ++waited) {
        if (condition()) return true;
        PISleep(1);
    }
    // One more look after the last sleep, so that a condition met during it still counts.
    return condition();
}

// The parameters follow the order in which a TGA stores a pixel: blue, green, red.
Bytes tgaPixel(uint8_t blue, uint8_t green, uint8_t red) {
    const uint8_t file[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20, blue, green, red};
    return toBytes(asBytes(file, sizeof file));
}

class TextureDecoder : public testing::Test {
protected:
    // Drops the reference that came with new. This happens before the members are destroyed, so
    // heard is still there for listeners freed at this point.
    void TearDown() override { decoder->release(); }

    uint32_t submitOne(const Bytes& bytes, uint8_t priority, uint32_t tag, std::function<void()> during = nullptr) {
        return decoder->DecodeOneTextureAsync("one", bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr, 0,
                                              new Listener(heard, tag, std::move(during)), priority);
    }

    myTexDecoder* decoder = new myTexDecoder;
    Heard heard;
};

TEST_F(TextureDecoder, DecodesABatchOnItsWorkersAndAnswersOnTheCallingThread) {
    const Bytes png = samples::png(samples::gradient(6, 3, 4));
    const Bytes colour = samples::jpeg(samples::solid(8, 16, {255, 255, 255}));
    const Bytes alpha = samples::jpeg(samples::solid(8, 16, {60, 60, 60}));
    const Bytes tga = tgaPixel(3, 2, 1);
    // The start of the PNG is whole, so a decoder can learn its size before it fails at the
    // missing end.
    const Bytes cutPng(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() - 10));
    const uint8_t fourBytes[4] = {0xFF, 0xD8, 0xFF, 0xE0};

    decoder->BeginMultiDecode();
    decoder->AppendMultiDecode("png", 10, png.data(), static_cast<uint32_t>(png.size()), nullptr, 0);
    decoder->AppendMultiDecode("pair", 11, colour.data(), static_cast<uint32_t>(colour.size()), alpha.data(),
                               static_cast<uint32_t>(alpha.size()));
    // With no colour file, the alpha file serves as the image itself: the result is expected to be
    // good and of TGA format.
    decoder->AppendMultiDecode("alpha alone", 12, nullptr, 0, tga.data(), static_cast<uint32_t>(tga.size()));
    decoder->AppendMultiDecode("cut after its header", 13, cutPng.data(), static_cast<uint32_t>(cutPng.size()), nullptr,
                               0);
    decoder->AppendMultiDecode("four bytes", 14, fourBytes, 4, nullptr, 0);
    decoder->AppendMultiDecode("empty", 15, nullptr, 0, nullptr, 0);
    // The calls since BeginMultiDecode form one request, so the six items share one id, one
    // listener and one priority.
    const uint32_t id = decoder->EndMultiDecode(new Listener(heard, 1), 225);
    EXPECT_EQ(id, 1u);

    // Nothing is decoded on this thread: without workers the batch only waits.
    decoder->update(0);
    EXPECT_THAT(decoder->queuedRequestIds(), ElementsAre(1u));
    EXPECT_TRUE(heard.answered.empty());

    decoder->Start();
    // Waits for the free and not for the answer, as the free is the last thing a request does to
    // its listener.
    ASSERT_TRUE(eventually([&] {
        decoder->update(0);
        return heard.freed == 1;
    }));
    EXPECT_THAT(heard.answered, ElementsAre(1u));
    EXPECT_EQ(heard.thread, std::this_thread::get_id());
    EXPECT_FALSE(heard.allOk);
    ASSERT_EQ(heard.results.size(), 6u);
    std::vector<bool> ok;
    for (const auto& result : heard.results) ok.push_back(result.ok);
    // Results keep the order in which the items were appended. Three failures make allOk false but
    // do not spoil the other three.
    EXPECT_THAT(ok, ElementsAre(true, true, true, false, false, false));

    const auto& first = heard.results[0];
    EXPECT_EQ(first.width, 6u);
    EXPECT_EQ(first.height, 3u);
    EXPECT_EQ(first.imageIndex, 10u);
    EXPECT_EQ(first.image->getSourceFormat(), kImageFormatPng);
    const auto& pair = heard.results[1];
    EXPECT_EQ(pair.width, 8u);
    EXPECT_EQ(pair.height, 16u);
    ASSERT_TRUE(pair.image->hasAlpha());
    // Byte 3 is the first pixel's alpha, taken from the grey of the second JPEG; the margin of 2
    // allows for lossy compression.
    EXPECT_NEAR(pair.image->getData()[3], 60, 2);
    EXPECT_EQ(heard.results[2].image->getSourceFormat(), kImageFormatTga);
    EXPECT_EQ(heard.results[2].imageIndex, 12u);
    // A failed item keeps neither a size nor its index, whatever its decoder got to.
    EXPECT_EQ(heard.results[3].width, 0u);
    EXPECT_EQ(heard.results[3].imageIndex, 0u);
    decoder->Stop();
    // The batch was already delivered, so Stop must not free its listener a second time.
    EXPECT_EQ(heard.freed, 1);
}

TEST_F(TextureDecoder, QueuesByPriorityByteThenBySubmission) {
    const Bytes tga = tgaPixel(1, 2, 3);
    submitOne(tga, 220, 1);
    submitOne(tga, 225, 2);
    submitOne(tga, 220, 3);
    submitOne(tga, 225, 4);
    // 65507 & 0xFF is 227, which beats 225 and puts the last request first. Equal priorities keep
    // their order of submission: 2 before 4, then 1 before 3.
    submitOne(tga, static_cast<uint8_t>(65507 & 0xFF), 5);
    EXPECT_THAT(decoder->queuedRequestIds(), ElementsAre(5u, 2u, 4u, 1u, 3u));
    // The top byte is 255 - 225 = 30, so a higher priority gives a smaller value. Only the low 24
    // bits of the id are kept, which turns 0x1000002 into 2.
    EXPECT_EQ(myTexDecoder::GetCombinePriorityValue(0x1000002, 225), 30u << 24 | 2u);
}

TEST_F(TextureDecoder, AbortedRequestsAreFreedUntold) {
    const Bytes tga = tgaPixel(1, 2, 3);
    const uint32_t aborted = submitOne(tga, 220, 1);
    submitOne(tga, 220, 2);
    // The workers have not started, so this request is still waiting in the queue when it is
    // aborted.
    decoder->AbortDecode(aborted);
    // An id that was never given out is ignored.
    decoder->AbortDecode(999);
    decoder->Start();
    ASSERT_TRUE(eventually([&] {
        decoder->update(0);
        return heard.freed == 2;
    }));
    EXPECT_THAT(heard.answered, ElementsAre(2u));

    // Decoded already, but not yet delivered.
    const uint32_t late = submitOne(tga, 220, 3);
    // The condition does not call update, so the finished request stays undelivered until the
    // abort below.
    ASSERT_TRUE(eventually([&] { return decoder->finishedCount() == 1; }));
    decoder->AbortDecode(late);
    decoder->update(0);
    EXPECT_EQ(heard.freed, 3);
    EXPECT_THAT(heard.answered, ElementsAre(2u));
    EXPECT_EQ(decoder->finishedCount(), 0u);
}

TEST_F(TextureDecoder, StopFreesEveryRequestNotYetDelivered) {
    const Bytes tga = tgaPixel(1, 2, 3);
    for (uint32_t tag = 1; tag <= 3; ++tag) submitOne(tga, 220, tag);
    decoder->Start();
    ASSERT_TRUE(eventually([&] { return decoder->finishedCount() == 3; }));
    // By the time Stop runs, this one may be waiting, in a worker's hands or finished; it has to
    // be freed in each case.
    submitOne(tga, 220, 4);
    decoder->Stop();
    EXPECT_EQ(heard.freed, 4);
    EXPECT_TRUE(heard.answered.empty());
    // Nothing may be left over for a later update to deliver or free again.
    decoder->update(0);
    EXPECT_EQ(heard.freed, 4);
}

TEST_F(TextureDecoder, AListenerMayStopTheDecoderInMidDelivery) {
    // Two workers may finish in either order, so whichever answer comes first stops the decoder.
    const Bytes tga = tgaPixel(1, 2, 3);
    for (uint32_t tag = 1; tag <= 4; ++tag) submitOne(tga, 220, tag, [&] { decoder->Stop(); });
    decoder->Start();
    // All four must be finished first, so that the stop comes while three answers are still due in
    // the same update. Those three are freed untold, and the one being delivered is freed just
    // once.
    ASSERT_TRUE(eventually([&] { return decoder->finishedCount() == 4; }));
    decoder->update(0);
    EXPECT_THAT(heard.answered, testing::SizeIs(1));
    EXPECT_EQ(heard.freed, 4);
}

TEST_F(TextureDecoder, SpreadsDeliveryOverFramesByItsBudget) {
    // Only the callbacks move this clock, so real decoding time does not use up the budget. The
    // wait below is not held up by it, because eventually counts its polls.
    ManualClock clock;
    const Bytes tga = tgaPixel(1, 2, 3);
    // Each answer takes 5 ms of the frame's 8: two fit in a frame.
    for (uint32_t tag = 1; tag <= 5; ++tag) submitOne(tga, 220, tag, [&] { clock.advanceMicroseconds(5'000); });
    // One that takes the whole budget still goes first in its frame.
    submitOne(tga, 219, 6, [&] { clock.advanceMicroseconds(20'000); });
    decoder->Start();
    ASSERT_TRUE(eventually([&] { return decoder->finishedCount() == 6; }));
    std::vector<size_t> perFrame;
    while (heard.freed < 6) {
        const size_t before = heard.answered.size();
        decoder->update(0);
        perFrame.push_back(heard.answered.size() - before);
        // Ends the test if update stops delivering, where the loop would otherwise run forever.
        ASSERT_LT(perFrame.size(), 10u);
    }
    // The workers finish in their own order; which frames the long answer shares is theirs.
    size_t total = 0;
    for (size_t count : perFrame) {
        // After one answer 5 ms are spent and a second may start; after two, 10 ms exceed the 8.
        // The 20 ms answer ends its frame whether it comes first or second.
        EXPECT_GE(count, 1u);
        EXPECT_LE(count, 2u);
        total += count;
    }
    EXPECT_EQ(total, 6u);
    // Six answers at no more than two a frame need at least three frames.
    EXPECT_GE(perFrame.size(), 3u);
}

TEST(TextureDecoderService, DeliversInTheSchedulersUpdate) {
    auto scheduler = Ref<myCCScheduler>::adopt(new myCCScheduler);
    scheduler->scheduleUpdateForTarget(startTextureDecoder(), myCCScheduler::kPrioritySystem, false);
    Heard heard;
    const Bytes tga = tgaPixel(1, 2, 3);
    myTexDecoder::sharedTexDecoder()->DecodeOneTextureAsync("one", tga.data(), static_cast<uint32_t>(tga.size()),
                                                            nullptr, 0, new Listener(heard, 1), 225);
    // Only the scheduler is updated here, so an answer proves that the decoder was registered with
    // it.
    ASSERT_TRUE(eventually([&] {
        scheduler->update(0.016f);
        return heard.freed == 1;
    }));
    EXPECT_THAT(heard.answered, ElementsAre(1u));
    EXPECT_EQ(heard.results.at(0).width, 1u);
    stopTextureDecoder(scheduler);
    // A later director starts a decoder of its own.
    startTextureDecoder();
    stopTextureDecoder();
}

}  // namespace
}  // namespace quellix
