#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "quellix/sprites/keyframe/animation_manager.h"
#include "quellix/sprites/keyframe/game_animation_module.h"
#include "quellix/sprites/keyframe/key_frame_getter.h"

namespace quellix {
namespace {

AnimValue key(double time, double a, double b = 0, double c = 0, double d = 0) {
    AnimValue value;
    value.time = time;
    value.values[0] = a, value.values[1] = b, value.values[2] = c, value.values[3] = d;
    return value;
}

std::unique_ptr<KeyFrameAnimValGetter> track(AnimDataType type, bool spline, const std::vector<AnimValue>& keys) {
    auto getter = std::make_unique<KeyFrameAnimValGetter>(type, false, spline);
    for (const AnimValue& value : keys) getter->AddKeyFrame(value);
    return getter;
}

TEST(KeyFrameTrack, LinearTracksPassThroughTheirKeysAndHoldBeyondThem) {
    const auto numbers = track(ADT_NUMERIC, false, {key(1, 10, 99), key(0, 0, 99), key(3, 30, 99)});
    struct Case {
        double time, value;
    };
    // Unsorted keys are sorted; the unused components stay 0 in computed values.
    for (const Case c : {Case{-1, 0}, {0, 0}, {0.25, 2.5}, {1, 10}, {2, 20}, {3, 30}, {5, 30}}) {
        const AnimValue value = numbers->GetValue(c.time);
        EXPECT_DOUBLE_EQ(value.values[0], c.value) << c.time;
    }
    EXPECT_EQ(numbers->GetValue(0.5).values[1], 0);
    EXPECT_EQ(numbers->GetValue(9).keyIndex, 2u) << "past the last key: the key as stored";
    EXPECT_EQ(numbers->GetPeriod(), 3);

    // Keys closer than a millisecond: the earlier one holds between them.
    const auto close = track(ADT_VECTOR2, false, {key(0, 1, 1), key(0.0005, 9, 9)});
    EXPECT_EQ(close->GetValue(0.0002).values[0], 1);
    EXPECT_EQ(track(ADT_VECTOR4, false, {})->GetValue(1).values[0], 0);
}

TEST(KeyFrameTrack, SplineTracksPassThroughTheirKeysAndKeepTheFourthComponentLinear) {
    const auto colours =
        track(ADT_COLOUR, true, {key(0, 0, 0, 0, 0), key(1, 10, 20, 30, 1), key(2, 0, 40, 0, 3), key(3, 5, 5, 5, 5)});
    for (const AnimValue& expected : {key(1, 10, 20, 30, 1), key(2, 0, 40, 0, 3)}) {
        // Just after a key the curve starts from it.
        const AnimValue value = colours->GetValue(expected.time + 1e-4);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(value.values[i], expected.values[i], 0.05) << expected.time;
    }
    // Between keys 1 and 2: the fourth component is linear, the others bend away from the straight line.
    const AnimValue middle = colours->GetValue(1.25);
    EXPECT_DOUBLE_EQ(middle.values[3], 1.5);
    EXPECT_GT(std::abs(middle.values[0] - 7.5), 0.1);

    const auto rotations = track(ADT_QUATERNION, true, {key(0, 0, 0, 0, 1), key(1, 0, 0, 1, 0)});
    const AnimValue half = rotations->GetValue(0.5);
    EXPECT_NEAR(half.values[2] * half.values[2] + half.values[3] * half.values[3], 1, 1e-4);
}

/// Counts its values and its end.
class CountingSetter : public IAnimValSetter {
public:
    CountingSetter(std::vector<double>& values, int& ends) : m_values(values), m_ends(ends) {}
    bool OnSetValue(const AnimValue& value) override {
        m_values.push_back(value.values[0]);
        return false;
    }
    void OnRegularEnd() override { ++m_ends; }
    void Free() override { delete this; }

private:
    std::vector<double>& m_values;
    int& m_ends;
};

TEST(AnimationManager, AnimationsLoopWithAFloorAndEndOnlyPastTheirPeriod) {
    AnimationManager manager;
    std::vector<double> looped, once;
    int loopEnds = 0, onceEnds = 0;
    const AnimValue single = key(0, 7);
    auto* loop = new KeyFrameAnimValGetter(ADT_NUMERIC, true, false);
    loop->AddKeyFrame(single);
    ASSERT_TRUE(manager.CreateAnimStateAdv("loop", loop, new CountingSetter(looped, loopEnds), 1.0));
    const AnimValue keys[] = {key(0, 0), key(1, 10)};
    ASSERT_TRUE(manager.CreateAnimStateAdv(
        "once", AnimationManager::CreateKeyAnimGetterOnFly(ADT_NUMERIC, keys, 2, false, false),
        new CountingSetter(once, onceEnds), 1.0));
    EXPECT_FALSE(manager.CreateAnimStateAdv("once", nullptr, nullptr, 1.0)) << "the name is taken";
    for (double step : {0.5, 0.5, 0.5}) manager.Update(step);
    // Time exactly at the period gets one more step; the one past it gets the last value, then the end.
    EXPECT_THAT(once, testing::ElementsAre(5, 10, 10));
    EXPECT_EQ(onceEnds, 1);
    EXPECT_EQ(looped.size(), 3u);
    EXPECT_EQ(loopEnds, 0);
    EXPECT_EQ(manager.GetAnimationCount(), 1u);
    EXPECT_TRUE(manager.CreateAnimStateAdv("once", nullptr, nullptr, 1.0)) << "free again after the step";
}

/// Counts how often each getter and setter is freed, by name.
using Frees = std::map<std::string, int>;

/// Counts its frees under its name.
template <class Interface>
class Counted : public Interface {
public:
    Counted(Frees& frees, std::string name) : m_frees(frees), m_name(std::move(name)) {}
    void Free() override {
        ++m_frees[m_name];
        delete this;
    }

private:
    Frees& m_frees;
    std::string m_name;
};

class FreedGetter final : public Counted<IAnimValGetter> {
public:
    using Counted::Counted;
    AnimValue GetValue(double) override { return {}; }
    double GetPeriod() override { return 1; }
    bool IsLoop() override { return false; }
};

class FreedSetter final : public Counted<IAnimValSetter> {
public:
    FreedSetter(Frees& frees, std::string name, std::function<void()> onEnd = {})
        : Counted(frees, std::move(name)), m_onEnd(std::move(onEnd)) {}
    bool OnSetValue(const AnimValue&) override { return false; }
    void OnRegularEnd() override {
        if (m_onEnd) m_onEnd();
    }

private:
    std::function<void()> m_onEnd;
};

TEST(AnimationManager, EveryGetterAndSetterIsFreedOnceHoweverItsAnimationEnds) {
    Frees frees;
    GameAnimationModule module;
    AnimationManager& manager = *module.GetManager();
    const AnimValue keys[] = {key(0, 0), key(1, 10)};
    ASSERT_TRUE(manager.CreateKeyAnimGetterAsTemplate("shared", ADT_NUMERIC, keys, 2, false, false));

    // Ends by itself, and its setter clears everything from its end: the clear waits for the step's end.
    ASSERT_TRUE(module.CreateAnimationByCustomGetterWithName(
        "ends", new FreedGetter(frees, "ends getter"),
        new FreedSetter(frees, "ends setter", [&] { manager.ClearAllAnimationInfo(); }), 1.0));
    // Two animations read one template track.
    ASSERT_TRUE(module.CreateAnimationByTemplateGetterWithName("first", "shared", new FreedSetter(frees, "first"), 1));
    ASSERT_TRUE(
        module.CreateAnimationByTemplateGetterWithName("second", "shared", new FreedSetter(frees, "second"), 1));
    // A taken name is refused: the module frees the getter it was handed, the setter stays the caller's.
    auto* refused = new FreedSetter(frees, "refused setter");
    EXPECT_FALSE(
        module.CreateAnimationByCustomGetterWithName("ends", new FreedGetter(frees, "refused getter"), refused, 1.0));
    EXPECT_EQ(frees, (Frees{{"refused getter", 1}}));
    refused->Free();

    manager.Update(2);
    EXPECT_EQ(manager.GetAnimationCount(), 0u);
    EXPECT_EQ(frees, (Frees{{"refused getter", 1},
                            {"refused setter", 1},
                            {"ends getter", 1},
                            {"ends setter", 1},
                            {"first", 1},
                            {"second", 1}}));
    EXPECT_TRUE(manager.CreateKeyAnimGetterAsTemplate("shared", ADT_NUMERIC, keys, 2, false, false))
        << "the template went with the clear";

    // Stopped with the module: what is still running is freed once.
    ASSERT_TRUE(module.CreateAnimationByCustomGetter(new FreedGetter(frees, "left getter"),
                                                     new FreedSetter(frees, "left setter"), 1.0));
    module.Release();
    EXPECT_EQ(frees["left getter"], 1);
    EXPECT_EQ(frees["left setter"], 1);
}

}  // namespace
}  // namespace quellix
