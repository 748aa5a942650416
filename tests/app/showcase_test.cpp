// The scenery showcase played end to end along its bundled walkthrough:
// every behaviour is seen acting in the transcript, and the field comes out
// the same on every run.
#include <filesystem>
#include <string>
#include <vector>

#include "app/played_transcript.h"

namespace keld {
namespace {

class ShowcaseTest : public test::WalkthroughTest {
protected:
    Played Play() const { return test::WalkthroughTest::Play({"--scene", "Showcase"}); }
    static void ExpectInOrder(const Played& p, const std::vector<std::string>& texts) { test::ExpectInOrder(p, texts); }
};

TEST_F(ShowcaseTest, EveryBehaviourIsSeenActingAlongTheWalkthrough) {
    const Played p = Play();
    ASSERT_EQ(p.exit, 0) << p.err;
    EXPECT_EQ(p.err, "");

    // The field at load, then what runs on its own.
    ExpectInOrder(p, {"Scene 'Showcase' loaded", "Planet field 'PlanetField': 60 planets, 3 gates",
                      "Planet colours varied on 60 planets", "Lob 'Lob' thrown", "Chest 'Chest' opened",
                      "Lob 'Lob' landed"});
    for (const char* line : {"Relic text 'RelicText' glowing", "Eye 'Eye' looks at the player",
                             "Eye 'Eye' widens its iris", "Texture of 'Water' scrolling", "Texture of 'Lava' scrolling",
                             "Texture of 'Waterfall' scrolling", "Lightmap of 'Rock': index 2", "'Buoy' bobbing",
                             "Alarm light 'AlarmLight' pulsing", "'Rocker' rocking", "'Gear' rotating", "'Fan' rotating",
                             "'Compass' pointing to (0, 45, 0)", "Billboard 'Sign' turned to yaw 180",
                             "Ambience 'Cave' plays Drip"})
        EXPECT_GE(p.Find(line), 0) << line << " missing in\n" << p.out;
    ExpectInOrder(p, {"'Turntable' turning once", "'Turntable' at rest"});
    ExpectInOrder(p, {"'ShakyCam' shaking", "'ShakyCam' at rest"});
    // The gates wander and blink: each changes its state several times.
    EXPECT_GE(p.Find("Gate 1 points wandering"), 0);
    EXPECT_GE(p.Count("Gate 1 shown") + p.Count("Gate 1 hidden"), 4);
    EXPECT_GE(p.Count("Gate 2 shown") + p.Count("Gate 2 hidden"), 4);

    // What the player does.
    ExpectInOrder(p, {"> click one", "Broke 'Vase'", "> click one", "Explosion at 'Blast': 7 colliders, 2 pushed",
                      "> click one", "Pushed 'Crate'", "> click one", "Sky blending from day to night", "Sky at night"});
    // The dragged sliders call their setters with every whole value passed.
    ExpectInOrder(p, {"> drag Showcase/ColorSlider/Marks/M10", "Slider 'ColorSlider' = 1",
                      "'Orb' emission colour 0, 1, 0", "'Orb' main colour 0, 1, 0", "Slider 'ColorSlider' = 10",
                      "> drag Showcase/ColorSlider/Marks/M3", "'Orb' emission colour 1, 0.6, 0",
                      "'Orb' main colour 1, 0.68, 0", "Slider 'ColorSlider' = 3",
                      "> drag Showcase/ItemSlider/Marks/M2", "Showing on 'Shelf': Item1",
                      "Showing on 'Shelf': Item2", "Slider 'ItemSlider' = 2", "'Zoom' zoomed to (2, 1, 1)"});
    EXPECT_GE(p.Find("Application quit"), 0);
}

TEST_F(ShowcaseTest, TheSameWalkthroughGivesTheSameTranscript) {
    const Played a = Play();
    std::filesystem::remove_all(data());
    const Played b = Play();
    EXPECT_EQ(a.out, b.out);
}

}  // namespace
}  // namespace keld
