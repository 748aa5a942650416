// The simple props of the demo world Quarnel along their walkthroughs: the
// landmark's lore, the vase broken and the jar opened, and a second visit
// from the save that finds both as they were left.
#include <string>

#include "app/played_transcript.h"

namespace keld {
namespace {

class PropsDemoTest : public test::WalkthroughTest {};

TEST_F(PropsDemoTest, TheVaseBreaksTheJarOpensAndBothStaySoAfterAReload) {
    const std::string lore = "Message \"A landmark belonging to the past of the vorrel,\\nperhaps!\"";
    const Played first = PlayBundled("Quarnel", "quarnel-props.txt");
    ASSERT_EQ(first.exit, 0) << first.err;
    test::ExpectInOrder(first, {"> aim head Props/Landmark", lore, "> aim head Props/Vase", "Vase 'Vase' broken",
                                "> aim head Props/Jar", "Jar 'Jar' open", "Saved Quarnel.txt"});
    EXPECT_NE(first.lines.back().find("0 warnings, 0 errors"), std::string::npos) << first.lines.back();

    const Played again = PlayBundled("Quarnel", "quarnel-props-again.txt");
    ASSERT_EQ(again.exit, 0) << again.err;
    // Restored as the level loads, before any press; the landmark still tells its lore.
    test::ExpectInOrder(again, {"Scene 'Quarnel' loaded", "Vase 'Vase' broken", "Jar 'Jar' open", "> wait 3",
                                "> aim head Props/Landmark", lore});
    EXPECT_EQ(again.Count("Vase 'Vase' broken"), 1);
    EXPECT_EQ(again.Count("Jar 'Jar' open"), 1);
}

}  // namespace
}  // namespace keld
