/*
 * Checks how the holder of the carried objects trails the head camera. Outside a dead zone of 30
 * degrees the holder turns by a fraction of the remaining yaw gap in each fixed step, and its
 * position eases toward the head less an offset. The tests pose the two transforms directly, run
 * frames and read the holder back. One switch stops both motions, and without a main camera
 * neither takes place.
 */
#include "progress/inventory/local_menu_controller.h"

#include "platform/log.h"
#include "platform/render_settings.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

// A head camera and the holder of the carried objects.
class CarriedMenuTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine->BeginScene("Level");
        head = GameObject::Create("Head");
        head->tag = "MainCamera";
        head->AddComponent<Camera>();
        holder = GameObject::Create("CarriedObjects");
        menu = holder->AddComponent<LocalMenuController>();
        engine->EndScene();
        Frame();  // start steps
    }

    // Sets both yaws outright and clears pitch and roll, so a test starts from a known gap
    // whatever the steps before it did.
    void Pose(float headYaw, float holderYaw) {
        head->transform()->SetRotation(Euler(0.0f, headYaw, 0.0f));
        holder->transform()->SetRotation(Euler(0.0f, holderYaw, 0.0f));
    }
    float HolderYaw() const { return holder->transform()->eulerAngles().y; }

    GameObject* head = nullptr;
    GameObject* holder = nullptr;
    LocalMenuController* menu = nullptr;
};

TEST_F(CarriedMenuTest, TurnsTowardTheHeadOutsideTheDeadZoneOnly) {
    struct Case {
        float headYaw;
        float difference;  // holder yaw minus head yaw
        float turn;        // degrees in one fixed step
    };
    // Each step closes a sixtieth of the gap by the shorter way: 90 gives -1.5, and 270, which is
    // -90 the other way, gives +1.5. At exactly 180 it does not turn at all. With the head at 200
    // and a difference of 270 the holder stands at 470, which reads back as 110. 110 - 200 is -90,
    // yet yDifference must come out as 270, so it is kept in the range from 0 to 360.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},           {0.0f, 29.0f, 0.0f},       {0.0f, 31.0f, -31.0f / 60.0f},
        {0.0f, 90.0f, -1.5f},         {0.0f, 179.0f, -179.0f / 60.0f}, {0.0f, 180.0f, 0.0f}, {0.0f, 181.0f, 179.0f / 60.0f},
        {0.0f, 270.0f, 1.5f},         {0.0f, 329.0f, 31.0f / 60.0f},   {0.0f, 331.0f, 0.0f},
        {200.0f, 90.0f, -1.5f},       {200.0f, 270.0f, 1.5f},          {200.0f, 10.0f, 0.0f},
    };
    // The turns in the table are for a fixed step of 0.02 s. With another step length the test
    // stops here and does not fail row by row.
    ASSERT_EQ(engine->fixedDeltaTime, 0.02f);
    for (const Case& c : cases) {
        SCOPED_TRACE("head " + std::to_string(c.headYaw) + ", difference " + std::to_string(c.difference));
        Pose(c.headYaw, c.headYaw + c.difference);
        const float before = HolderYaw();
        Frame();  // one fixed step
        EXPECT_NEAR(menu->yDifference, c.difference, 1e-3f);
        // The turn is measured as a signed short angle, so a step across 0 degrees would not read
        // as almost a full circle.
        EXPECT_NEAR(Mathf::DeltaAngle(before, HolderYaw()), c.turn, 1e-3f);
    }
}

TEST_F(CarriedMenuTest, CatchesUpAfterALargeTurnAndStopsAtTheDeadZone) {
    Pose(0.0f, 0.0f);
    head->transform()->SetRotation(Euler(0.0f, 20.0f, 0.0f));
    Run(2.0f);
    EXPECT_NEAR(HolderYaw(), 0.0f, 1e-4f) << "a glance within 30 degrees leaves the menu where it is";

    head->transform()->SetRotation(Euler(0.0f, 120.0f, 0.0f));
    Frame();
    const float firstStep = Mathf::DeltaAngle(0.0f, HolderYaw());
    // A gap of 120 degrees gives 120 / 60 = 2 degrees in the first step.
    EXPECT_NEAR(firstStep, 2.0f, 1e-3f);
    // Each step leaves 59/60 of the gap, so getting from 120 to 30 takes about 83 steps, or 1.7 s.
    // The last one starts just above 30 and takes off about half a degree, which is why the gap
    // must end between 29 and 30.
    Run(5.0f);
    const float gap = Mathf::DeltaAngle(HolderYaw(), 120.0f);
    EXPECT_GT(gap, 29.0f);
    EXPECT_LE(gap, 30.0f + 1e-3f) << "it closes in to the edge of the dead zone and no further";
}

TEST_F(CarriedMenuTest, FollowsTheHeadSmoothlyKeepingTheOffset) {
    struct Case {
        Vector3 offset;
    };
    for (const Case c : {Case{kZero}, Case{Vector3(0.0f, 0.5f, -0.2f)}}) {
        SCOPED_TRACE(c.offset.y);
        // Position and velocity are both reset, so the second case starts at rest from the origin
        // whatever the first one left behind.
        holder->transform()->SetPosition(kZero);
        menu->velocity = kZero;
        menu->offset = c.offset;
        head->transform()->SetPosition(Vector3(0.0f, 1.6f, 4.0f));
        // The offset is subtracted: (0, 1.6, 4) less (0, 0.5, -0.2) puts the second target at (0,
        // 1.1, 4.2).
        const Vector3 target = Vector3(0.0f, 1.6f, 4.0f) - c.offset;

        Frame();
        const float firstStep = Distance(holder->transform()->position(), kZero);
        EXPECT_GT(firstStep, 0.0f);
        EXPECT_LT(firstStep, 0.01f) << "a smooth start, not a jump";
        Run(3.0f);
        EXPECT_LT(Distance(holder->transform()->position(), target), Distance(kZero, target) * 0.5f);
        Run(30.0f);
        EXPECT_LT(Distance(holder->transform()->position(), target), 1e-3f) << "it settles at the head less the offset";
    }
}

TEST_F(CarriedMenuTest, SwitchedOffItNeitherTurnsNorFollows) {
    // Despite its name, the flag also stops the position from following, as the check against the
    // origin shows.
    menu->shouldUpdateRotation = false;
    Pose(0.0f, 90.0f);
    head->transform()->SetPosition(Vector3(0.0f, 1.6f, 4.0f));
    Run(1.0f);
    EXPECT_NEAR(HolderYaw(), 90.0f, 1e-4f);
    EXPECT_EQ(holder->transform()->position(), kZero);

    menu->shouldUpdateRotation = true;
    Frame();
    // Switched on again, it goes on with the usual step: a gap of 90 closes by 1.5, from 90 to
    // 88.5.
    EXPECT_NEAR(HolderYaw(), 88.5f, 1e-3f);
}

TEST_F(CarriedMenuTest, WithoutAMainCameraItStaysPut) {
    // A new scene drops the objects made in SetUp, so head, holder and menu must not be used from
    // here on.
    engine->BeginScene("NoCamera");
    GameObject* lonely = GameObject::Create("CarriedObjects");
    // A yaw of 90 lies well outside the dead zone around zero, so a controller that fell back to a
    // default heading would visibly turn.
    lonely->transform()->SetRotation(Euler(0.0f, 90.0f, 0.0f));
    lonely->AddComponent<LocalMenuController>();
    engine->EndScene();
    Run(0.5f);
    EXPECT_TRUE(LogContains("no main camera"));
    EXPECT_NEAR(lonely->transform()->eulerAngles().y, 90.0f, 1e-4f);
    EXPECT_EQ(lonely->transform()->position(), kZero);
}

}  // namespace
}  // namespace keld
