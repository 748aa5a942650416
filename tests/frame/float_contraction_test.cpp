// Built with -mfma where the compiler supports it (see CMakeLists.txt): the
// float sums below must round as separate operations even on such a target.
#include <gtest/gtest.h>

namespace {

#if defined(KELD_FMA_TARGET) && (defined(__x86_64__) || defined(__i386__))
bool CanRunHere() { return __builtin_cpu_supports("fma"); }
#else
bool CanRunHere() { return true; }
#endif

// Kept out of reach of constant folding.
volatile float g_one = 1.0f;
volatile float g_tenth = 0.1f;
volatile float g_ten = 10.0f;

TEST(FloatContraction, RenderScaleStepsAndProductsRoundAsWritten) {
#if !defined(KELD_FMA_TARGET) && !defined(__aarch64__)
    GTEST_SKIP() << "the compiler cannot build this file for a fused multiply-add target";
#endif
    if (!CanRunHere()) GTEST_SKIP() << "this processor has no fused multiply-add";
    const float one = g_one, tenth = g_tenth, ten = g_ten;

    // 1 - 5 x 0.1 as five render-scale steps: just under 0.5, so the
    // governor's "above 0.5" test stops it there.
    float scale = one;
    for (int i = 0; i < 5; ++i) scale = scale - tenth;
    EXPECT_EQ(scale, 0.49999991f);
    EXPECT_FALSE(scale > 0.5f);
    EXPECT_LT(scale, 0.5f);

    // A product and a sum: 0.1f x 10 rounds to 1 on its own, so the
    // difference is 0; fused into one rounding it would be 1.49e-8.
    const float fusedIfContracted = tenth * ten - one;
    EXPECT_EQ(fusedIfContracted, 0.0f);
}

}  // namespace
