/*
 * Checks how the terrain helper answers whether a zone cell of a map file is blocked, including
 * bad files, cache expiry and its own destruction. A question goes in with a callback that notes
 * the answer and its own release in a shared record. An answer comes either at once, inside the
 * call, or after the file has been fetched, so tests wait on the total number of answers. Cache
 * age is measured on a wall clock that the tests move by hand.
 */
#include "world/zone_check.h"

#include <gtest/gtest.h>

#include "foundation/io/whole_file.h"
#include "support/sample_writer.h"
#include "support/service_fixture.h"

namespace quellix {
namespace {

struct Answers {
    std::vector<bool> blocked;
    int freed = 0;
};

// Deletes itself in Free, so it must be created with new and not be touched afterwards. The record
// it writes to has to outlive it.
class RecordingAnswer final : public IMapFileLoadCallBack {
public:
    explicit RecordingAnswer(Answers& answers) : m_answers(answers) {}
    void LoadFileFinish(bool blocked) override { m_answers.blocked.push_back(blocked); }
    void Free() override {
        ++m_answers.freed;
        delete this;
    }

private:
    Answers& m_answers;
};

// In microseconds. It is not reset between tests, so they may rely only on differences.
std::atomic<int64_t> g_wallClock = 0;

class ZoneCheck : public ServiceTest {
protected:
    ZoneCheck() {
        setWallClock([] { return g_wallClock.load(); });
        // The zone list runs along y first: index 1 is (0, 1) and index 2 is (1, 0). The second
        // map has three values for its four cells, which makes it a bad file.
        service->AddDevelopFilePack("/map", "develop");
        // 64 x 64 world units: 2 x 2 zone cells, of which (0, 1) is blocked.
        runSampleWriter("map", gameRoot + "/map/field.map",
                        R"({"tile_size": 32, "width": 64, "height": 64, "zones": [0, 1, 0, 0]})");
        runSampleWriter("map", gameRoot + "/map/cut.map",
                        R"({"tile_size": 32, "width": 64, "height": 64, "zones": [0, 1, 0]})");
    }
    ~ZoneCheck() override { setWallClock(nullptr); }

    void ask(const char* path, kmVec2 cell) { helper->CheckBlockZone(path, cell, new RecordingAnswer(answers)); }
    // The count is the total since the test began, including answers given at once.
    bool answered(size_t count) {
        return deliverUntil([&] { return answers.blocked.size() >= count; });
    }

    Ref<myCCTerrianHelper> helper = makeRef<myCCTerrianHelper>();
    Answers answers;
};

TEST_F(ZoneCheck, AnswersFromTheFileThenFromItsCache) {
    // Fractions are cut off, so (0.5, 1.9) asks about cell (0, 1).
    ask("/map/field.map", {0.5f, 1.9f});
    EXPECT_TRUE(helper->IsBusy());
    ask("/map/field.map", {1, 1});
    // The second question is answered first, so the first question's answer lands at index 1.
    EXPECT_EQ(answers.blocked, (std::vector<bool>{true})) << "blocked at once while a file is fetched";
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(answers.blocked[1], true) << "the cell (0, 1)";
    EXPECT_FALSE(helper->IsBusy());

    ask("/map/field.map", {1, 1});
    ask("/map/field.map", {2, 0});
    ask("", {0, 0});
    // The last three come at once: (1, 1) is free in the cached map, (2, 0) lies outside its 2 x 2
    // cells, and an empty path counts as blocked.
    EXPECT_EQ(answers.blocked, (std::vector<bool>{true, true, false, true, true}));
    EXPECT_EQ(answers.freed, 5);
}

TEST_F(ZoneCheck, AnswersBlockedForABadOrMissingFileAndAsksAgainNextTime) {
    ask("/map/missing.map", {0, 0});
    ASSERT_TRUE(answered(1));
    EXPECT_FALSE(helper->IsBusy());
    ask("/map/cut.map", {0, 0});
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(answers.blocked, (std::vector<bool>{true, true}));
    // Neither failure leaves an entry, which is why the repaired file below is read anew.
    EXPECT_EQ(helper->GetCachedCount(), 0u);

    runSampleWriter("map", gameRoot + "/map/cut.map",
                    R"({"tile_size": 32, "width": 64, "height": 64, "zones": [0, 0, 0, 0]})");
    ask("/map/cut.map", {0, 0});
    ASSERT_TRUE(answered(3));
    EXPECT_FALSE(answers.blocked[2]) << "a file that was bad is fetched again";
}

TEST_F(ZoneCheck, ForgetsMapsNotAskedAboutFor30Seconds) {
    ask("/map/field.map", {1, 0});
    ASSERT_TRUE(answered(1));
    g_wallClock += 29'000'000;
    helper->Update();
    EXPECT_EQ(helper->GetCachedCount(), 1u);
    ask("/map/field.map", {1, 0});
    g_wallClock += 29'000'000;
    helper->Update();
    EXPECT_EQ(helper->GetCachedCount(), 1u) << "each question renews the entry";
    // Now 31 seconds have passed since the last question, just over the limit; the 58 seconds
    // since the first one did not matter.
    g_wallClock += 2'000'000;
    helper->Update();
    EXPECT_EQ(helper->GetCachedCount(), 0u);
    EXPECT_EQ(answers.blocked, (std::vector<bool>{false, false}));
}

TEST_F(ZoneCheck, SendsNoAnswerToADestroyedZoneCheck) {
    ask("/map/field.map", {0, 0});
    helper = nullptr;
    // Gives the pending fetch ample chance to deliver. The callback must still be freed exactly
    // once, though it gets no answer.
    for (int frame = 0; frame < 50; ++frame) service->update(0);
    stop();
    EXPECT_TRUE(answers.blocked.empty());
    EXPECT_EQ(answers.freed, 1);
}

}  // namespace
}  // namespace quellix
