// The engine's one random generator: seeded, scripted, and its ranges.
#include <set>
#include <vector>

#include "support/engine_fixture.h"

namespace keld {
namespace {

using EngineRandom = test::EngineTest;

// Takes the generator by reference, so each call moves it on by n draws.
std::vector<float> Draws(Random& r, int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) out.push_back(r.value());
    return out;
}

TEST_F(EngineRandom, SameSeedSameDrawsInEveryEngine) {
    const std::vector<float> first = Draws(Random::Engine(), 20);
    // Destroys the old engine before the new one is constructed; a plain assignment would have
    // both alive for a moment.
    engine.reset();
    engine = std::make_unique<Engine>();
    EXPECT_EQ(Draws(Random::Engine(), 20), first) << "a fresh engine starts from the same seed";

    Random::Engine().InitState(1234);
    const std::vector<float> seeded = Draws(Random::Engine(), 20);
    EXPECT_NE(seeded, first);
    Random::Engine().InitState(1234);
    EXPECT_EQ(Draws(Random::Engine(), 20), seeded);
    EXPECT_EQ(std::set<float>(seeded.begin(), seeded.end()).size(), seeded.size()) << "no repeats in a short run";
}

TEST_F(EngineRandom, ScriptedDrawsComeFirstThenTheGeneratorGoesOn) {
    Random& r = Random::Engine();
    // A separate generator with the same seed shows what the engine's would draw without a script.
    Random twin(7);
    r.InitState(7);
    r.Script({0.0f, 0.5f, 0.999f});
    EXPECT_EQ(r.Range(0, 10), 0);
    // Half of 10 gives 5; 0.999 gives 9.99, cut down to 9.
    EXPECT_EQ(r.Range(0, 10), 5);
    EXPECT_EQ(r.Range(0, 10), 9);
    EXPECT_EQ(r.value(), twin.value()) << "the script did not use up generator draws";

    r.Script({0.25f});
    r.ClearScript();
    // The cleared 0.25 is gone, and both generators are at their second draw.
    EXPECT_EQ(r.value(), twin.value());
}

TEST_F(EngineRandom, IntegerRangesExcludeTheTopFloatRangesIncludeIt) {
    Random& r = Random::Engine();
    struct Case {
        float unit;
        int intResult;      // Range(2, 5)
        float floatResult;  // Range(-1.0f, 3.0f)
    } cases[] = {
        {0.0f, 2, -1.0f},
        {0.5f, 3, 1.0f},
        {0.9999999f, 4, 3.0f},
        {1.0f, 4, 3.0f},    // scripted values are kept below 1
        {-0.5f, 2, -1.0f},  // and at or above 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        // Two values, since each Range call uses one. For 0.5 the int range gives 2 + 1, from 1.5
        // cut down, and the float range -1 + 0.5 * 4 = 1.
        r.Script({c.unit, c.unit});
        EXPECT_EQ(r.Range(2, 5), c.intResult);
        EXPECT_NEAR(r.Range(-1.0f, 3.0f), c.floatResult, 1e-5f);
    }
    EXPECT_EQ(r.Range(5, 5), 5) << "an empty range gives its bottom";
    EXPECT_EQ(r.Range(5, 2), 5);

    // Collects the integers drawn, to show that all four values of the range turn up and not
    // merely that none falls outside it.
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(0, 4);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 4);
        seen.insert(v);
        const float f = r.Range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        ASSERT_LE(glm::length(r.insideUnitSphere()), 1.0f);
        ASSERT_NEAR(glm::length(r.onUnitSphere()), 1.0f, 1e-4f);
        ASSERT_LE(glm::length(r.insideUnitCircle()), 1.0f);
    }
    EXPECT_EQ(seen.size(), 4u);
}

}  // namespace
}  // namespace keld
