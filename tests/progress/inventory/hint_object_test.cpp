/*
 * Exercises the hint panel through ShowMessage and HideMessage, stepping frames to see when it
 * disappears. Visibility is read from the panel's scale, which is kShown or zero, while the object
 * itself stays active. Showing a message also places the panel between the bag's anchor and the
 * camera, after turning a closed bag to the camera's yaw. One pending hide is tracked at a time,
 * so a new message or an explicit hide cancels the earlier one.
 */
#include "progress/inventory/hint_object.h"

#include "hint_panel_fixture.h"
#include "platform/log.h"

namespace keld {
namespace {

using HintObjectTest = test::HintPanelFixture;

TEST_F(HintObjectTest, MessageShowsBesideTheBagAndHidesAfterThreeSeconds) {
    // The pitch of 20 degrees is there to be ignored: the bag takes over the yaw of 90 and stays
    // level.
    cam->transform()->SetRotation(Euler(20.0f, 90.0f, 0.0f));
    panel->ShowMessage("Key", "Opens a chest.");

    EXPECT_TRUE(Shown());
    EXPECT_EQ(Texts(), "Key|Opens a chest.|");
    // The bag faced the view's yaw, so its anchor lies to the right of the camera.
    EXPECT_NEAR(inv->transform()->eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_NEAR(inv->transform()->eulerAngles().x, 0.0f, 1e-3f);
    // The anchor 2 ahead of the bag ends up at (2, 0, 0) after the turn. Moving 20 percent towards
    // the camera gives x = 2 * 0.8 = 1.6 and y = 1.6 * 0.2 = 0.32.
    const Vector3 at = hint->transform()->position();
    EXPECT_NEAR(at.x, 1.6f, 1e-4f) << "20 percent of the way from (2, 0, 0) to (0, 1.6, 0)";
    EXPECT_NEAR(at.y, 0.32f, 1e-4f);
    EXPECT_NEAR(at.z, 0.0f, 1e-4f);
    EXPECT_TRUE(hint->activeSelf());

    // At 0.02 s a frame this is 149 frames, one short of the default 3 s.
    Run(2.98f);
    EXPECT_TRUE(Shown());
    Frame();
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(Texts(), "||");
    EXPECT_TRUE(hint->activeSelf()) << "hiding never deactivates the panel";
}

TEST_F(HintObjectTest, EmptyTitleFillsTheSingleLineOnly) {
    panel->ShowMessage("Key", "Opens a chest.", 10.0f);
    panel->ShowMessage("", "Not useful here!");
    EXPECT_EQ(Texts(), "||Not useful here!") << "the old title and description are gone";
    panel->ShowMessage("Rope", "");
    EXPECT_EQ(Texts(), "Rope||") << "a titled message clears the single line";
}

TEST_F(HintObjectTest, NewMessageReplacesTheOldAndGetsItsFullTime) {
    panel->ShowMessage("First", "one");
    Run(2.0f);
    panel->ShowMessage("Second", "two");
    EXPECT_EQ(Texts(), "Second|two|");
    // This brings the total to 4.5 s. The second message started at 2 s, so its own end is at 5 s,
    // which the last half second reaches.
    Run(2.5f);  // past the first message's end
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Texts(), "Second|two|");
    Run(0.5f);
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(Texts(), "||");
}

TEST_F(HintObjectTest, GivenDurationDecidesWhenItHides) {
    struct Case {
        float duration;
        int framesShown;  // frames of 0.02 s after which the panel still shows
    };
    // The panel hides on the frame that completes the duration: 0.5 / 0.02 = 25, so it still shows
    // after 24. A duration of zero still shows the message until the next frame.
    for (const Case c : {Case{0.0f, 0}, Case{0.5f, 24}, Case{5.0f, 249}}) {
        SCOPED_TRACE(c.duration);
        panel->ShowMessage("Lava", "Hot.", c.duration);
        for (int i = 0; i < c.framesShown; ++i) Frame();
        EXPECT_TRUE(Shown());
        Frame();
        EXPECT_TRUE(Hidden());
    }
}

TEST_F(HintObjectTest, HideMessageHidesAtOnceAndForgetsTheHide) {
    panel->ShowMessage("", "Not useful here!");
    Frame();
    panel->HideMessage();
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(Texts(), "||");

    // Something else now shows the panel without a time of its own: the old
    // hide must not come back for it.
    hint->transform()->localScale = Vector3(kShown);
    title->text = "Tooltip";
    Run(4.0f);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(title->text, "Tooltip");
}

TEST_F(HintObjectTest, OpenBagKeepsItsFacing) {
    inv->ShowInventory(true);
    cam->transform()->SetRotation(Euler(0.0f, 45.0f, 0.0f));
    panel->ShowMessage("Key", "Opens a chest.");
    EXPECT_NEAR(inv->transform()->eulerAngles().y, 0.0f, 1e-3f) << "the open bag stays where it was opened";
    // The camera has turned 45 degrees, but the anchor stays at (0, 0, 2), giving z = 2 * 0.8 =
    // 1.6. Had the bag followed the view, z would be about 1.13.
    EXPECT_NEAR(hint->transform()->position().z, 1.6f, 1e-4f) << "placed from the anchor ahead of the bag";
}

TEST_F(HintObjectTest, PanelWithoutItsPartsStillShowsAndHides) {
    GameObject* bare = GameObject::Create("BarePanel");
    auto* lonely = bare->AddComponent<HintObject>();
    Frame();
    EXPECT_TRUE(LogContains("no title or description text"));
    EXPECT_TRUE(LogContains("no InventoryController set"));

    lonely->ShowMessage("Key", "Opens a chest.");
    EXPECT_EQ(bare->transform()->localScale, Vector3(kShown));
    Run(3.0f);
    EXPECT_EQ(bare->transform()->localScale, kZero);
    // Hiding a panel that is already hidden and has no texts only has to return without crashing.
    lonely->HideMessage();
}

TEST_F(HintObjectTest, MessageBeforeThePanelStartsIsNotLost) {
    GameObject* late = GameObject::Create("LatePanel");
    // Nothing assigns this text to the panel, so ShowMessage has to find it among the children by
    // itself.
    auto* lateTitle = GameObject::Create("T", late->transform())->AddComponent<Text>();
    GameObject::Create("D", late->transform())->AddComponent<Text>();
    auto* latePanel = late->AddComponent<HintObject>();
    latePanel->ShowMessage("Key", "Opens a chest.");  // its start step has not run yet
    EXPECT_EQ(lateTitle->text, "Key");
}

}  // namespace
}  // namespace keld
