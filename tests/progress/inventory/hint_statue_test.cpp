/*
 * Drives one hint statue through paging, clicking, moving and disabling, and reads the outcome
 * from the active flags of its child objects. SetUp builds the scene and runs one frame, so each
 * test starts with a statue that has already read its pages. A click is a direct call of
 * OnHintStatueClick, and a move is an Invoke of the static VRWaypoint1::onwaypointClick. That
 * event is shared by all statues and outlives a test, so it is cleared on both sides of each one.
 */
#include "progress/inventory/hint_statue.h"

#include "frame/vr_waypoint1.h"
#include "platform/log.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

// A statue 5 units from the player with three pages, the second one shown.
class HintStatueTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        VRWaypoint1::onwaypointClick.Clear();
        engine->BeginScene("Level");
        player = GameObject::Create("VRMain");
        player->tag = "Player";
        statueObject = GameObject::Create("HintStatue");
        statueObject->transform()->SetPosition(Vector3(0.0f, 0.0f, 5.0f));
        statue = statueObject->AddComponent<HintStatue>();
        questionMark = GameObject::Create("QuestionMark", statueObject->transform());
        effect = GameObject::Create("Effect", statueObject->transform());
        holder = GameObject::Create("Pages", statueObject->transform());
        for (int i = 0; i < 3; ++i) {
            pages.push_back(GameObject::Create("Page" + std::to_string(i), holder->transform()));
            // Only page 1 is active, so a start index of 1 can only come from reading the scene,
            // not from a default of 0.
            pages.back()->SetActive(i == 1);
            statue->hintTexts.push_back(pages.back());
        }
        holder->SetActive(false);
        statue->questionMark = questionMark;
        statue->regularEffect = effect;
        statue->hintHolder = holder;
        engine->EndScene();
        Frame();
    }
    void TearDown() override {
        VRWaypoint1::onwaypointClick.Clear();
        EngineTest::TearDown();
    }

    // Open and Closed each need all three objects to agree, so they are not opposites: a
    // half-switched statue fails both.
    bool Open() const { return holder->activeSelf() && !questionMark->activeSelf() && !effect->activeSelf(); }
    bool Closed() const { return !holder->activeSelf() && questionMark->activeSelf() && effect->activeSelf(); }
    // Gives the index of the single active page, or -1 when none is active. Comparing it with an
    // index therefore also proves that the other pages are hidden. It reads each page's own flag,
    // so it works while the holder is closed.
    int ShownPage() const {
        int shown = -1;
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i]->activeSelf()) {
                if (shown != -1) return -2;  // more than one
                shown = static_cast<int>(i);
            }
        return shown;
    }

    GameObject* player = nullptr;
    GameObject* statueObject = nullptr;
    HintStatue* statue = nullptr;
    GameObject* questionMark = nullptr;
    GameObject* effect = nullptr;
    GameObject* holder = nullptr;
    std::vector<GameObject*> pages;
};

TEST_F(HintStatueTest, PagesWrapBothWays) {
    EXPECT_EQ(statue->activeHint, 1) << "the page shown in the scene comes first";
    EXPECT_EQ(statue->Player.get(), player);
    struct Step {
        bool goNext;
        int page;
    };
    // From page 1 the forward steps give 2, 0, 1 and the backward ones 0, 2, 1, so each direction
    // crosses the end of the list once.
    const Step steps[] = {{true, 2}, {true, 0}, {true, 1}, {false, 0}, {false, 2}, {false, 1}};
    for (const Step& s : steps) {
        statue->ChangeHint(s.goNext);
        EXPECT_EQ(statue->activeHint, s.page);
        EXPECT_EQ(ShownPage(), s.page) << "exactly the new page is shown";
    }
}

TEST_F(HintStatueTest, NoPagesOrNoneShownAreHandled) {
    // SetUp left page 1 active; it has to be hidden before the second statue's start step looks
    // for a shown page.
    for (GameObject* p : pages) p->SetActive(false);
    auto* second = GameObject::Create("Statue2")->AddComponent<HintStatue>();
    second->hintTexts = {pages[0], pages[1], pages[2]};
    auto* bare = GameObject::Create("Statue3")->AddComponent<HintStatue>();
    Frame();
    EXPECT_EQ(second->activeHint, 0) << "none shown: start at the first page";
    second->ChangeHint(false);
    EXPECT_EQ(second->activeHint, 2);
    EXPECT_EQ(ShownPage(), 2);

    // With an empty list there is no size to wrap by, so both directions must leave the index at
    // 0.
    bare->ChangeHint(true);
    bare->ChangeHint(false);
    EXPECT_EQ(bare->activeHint, 0);
    bare->OnHintStatueClick();  // nothing to show or hide
    bare->DisableUI();
}

TEST_F(HintStatueTest, ClickFromNearbyOpensAndTheNextMoveClosesIt) {
    struct Case {
        float distance;
        bool opens;
    };
    // The reach is 10 units, inclusive: 10.0 opens and 10.01 does not. The statue stands at z = 5,
    // so a distance of 10 puts the player at z = -5.
    for (const Case c : {Case{10.01f, false}, Case{10.0f, true}, Case{2.0f, true}}) {
        SCOPED_TRACE(c.distance);
        player->transform()->SetPosition(Vector3(0.0f, 0.0f, 5.0f - c.distance));
        statue->OnHintStatueClick();
        EXPECT_EQ(Open(), c.opens);
        EXPECT_EQ(Closed(), !c.opens);
        EXPECT_EQ(VRWaypoint1::onwaypointClick.HasListeners(), c.opens);
        // Also run after a refused click, where nobody listens and the statue must simply stay
        // closed.
        VRWaypoint1::onwaypointClick.Invoke();
        EXPECT_TRUE(Closed());
        EXPECT_FALSE(VRWaypoint1::onwaypointClick.HasListeners()) << "the close unsubscribes itself";
    }
}

TEST_F(HintStatueTest, ClickingAgainWhileOpenStillClosesOnOneMove) {
    statue->OnHintStatueClick();
    statue->OnHintStatueClick();
    // Each click adds its own listener, so a close has to remove both, not just one.
    EXPECT_EQ(VRWaypoint1::onwaypointClick.Count(), 2u);
    VRWaypoint1::onwaypointClick.Invoke();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(VRWaypoint1::onwaypointClick.Count(), 0u);
}

TEST_F(HintStatueTest, DisabledStatueClosesAndIgnoresLaterMoves) {
    statue->OnHintStatueClick();
    statue->OnHintStatueClick();
    statue->SetEnabled(false);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(VRWaypoint1::onwaypointClick.Count(), 0u);

    // Showing the holder by hand makes a leftover listener visible, since it would hide the holder
    // again on the next move.
    holder->SetActive(true);  // shown by something else while the statue is off
    VRWaypoint1::onwaypointClick.Invoke();
    EXPECT_TRUE(holder->activeSelf()) << "the disabled statue no longer acts on moves";
}

TEST_F(HintStatueTest, QuestionMarkScaleIsSetOnEveryAxis) {
    statue->ChangeQuestionMarkScale(1.25f);
    EXPECT_EQ(questionMark->transform()->localScale, Vector3(1.25f));
}

}  // namespace
}  // namespace keld
