// Quality by frame rate and level of detail, played end to end through
// `keld play` in the demo scene QualityDemo along its own walkthrough: the
// device table at the start, the governor stepping the render scale as the
// frame rate changes, and a level-of-detail group switching as the player
// comes and goes, its sparks dying out before their form switches off, and
// the governor settling.
#include <string>

#include "app/played_transcript.h"

namespace keld {
namespace {

class QualityDemoTest : public test::WalkthroughTest {};

TEST_F(QualityDemoTest, TheDeviceRowThenTheGovernorThenTheLevelOfDetailAsThePlayerMoves) {
    const Played p = Play({"--scene", "QualityDemo"});
    ASSERT_EQ(p.exit, 0) << p.err;
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    test::ExpectInOrder(p, {
        // The row with the empty key fits; the one before it does not.
        "Cull distances of 'CenterEyeAnchor': layers 11 at 100, 12 at 100, 13 at 120, 14 at 120, 19 at 30",
        "Quality level 1, render scale 1",
        "LOD group 'Ruins' shows lod2",
        "LOD group 'Ruins' shows lod1",
        // Under 75 fps: five steps of 0.1 in float, to just under 0.5, and no further.
        "Quality level 1, render scale 0.9",
        "Quality level 1, render scale 0.8",
        "Quality level 1, render scale 0.6999999",
        "Quality level 1, render scale 0.5999999",
        "Quality level 1, render scale 0.4999999",
        "> fps 90",
        "LOD group 'Ruins' shows lod0",
        "LOD group 'Ruins' shows lod0, lod1; 'Sparks' dying out",
        "LOD group 'Ruins' shows lod1",
        "> fps 120",
        "Message \"Render Scale is 0.6\"",
        "Quality level 1, render scale 0.5999999",
        "> fps 30",
        "Message \"Render Scale is 0.5\"",
        "Quality level 1, render scale 0.4999999; the governor has settled",
    });
    // Between the targets at 90 fps nothing changed: five steps down, one
    // up, one down, and none once the governor has settled.
    EXPECT_EQ(p.Count("Message \"Render Scale is"), 7);
    const int settled = p.Find("Quality level 1, render scale 0.4999999; the governor has settled");
    ASSERT_GE(settled, 0);
    EXPECT_GT(p.Time(static_cast<int>(p.lines.size()) - 1) - p.Time(settled), 15.0);
    for (std::size_t i = static_cast<std::size_t>(settled) + 1; i < p.lines.size(); ++i)
        EXPECT_NE(p.Text(i).rfind("Message \"Render Scale", 0), 0u) << p.lines[i];
    const int fast = p.Find("> fps 120");
    const int up = p.Find("Message \"Render Scale is 0.6\"", fast);
    ASSERT_GE(up, 0);
    // The window at 90 fps lasts 30 s; the step comes at the first window
    // that is mostly 120 fps.
    EXPECT_GT(p.Time(up) - p.Time(fast), 30.0);
}

}  // namespace
}  // namespace keld
