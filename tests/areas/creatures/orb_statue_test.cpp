/*
 * A statue blocks the way until it is used with the orb magnet in hand; then it breaks and gives
 * the magnet back. LoadOrbs builds the scene: three fragments, the magnet, a direction pointer,
 * two map icons and the statue with its far copy. The bag ties them together: fragments appear
 * while it holds the magnet, taking a fragment moves the pointer's aim on, and the breaking takes
 * the magnet out and puts it back. Tests call LoadOrbs first and then step time with Frame or Run.
 */
#include "areas/creatures/orb_block_statue.h"

#include <string>
#include <vector>

#include "areas/creatures/orb_fragment.h"
#include "areas/creatures/orb_magent_direction.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "progress/quests/map.h"
#include "treasure_level.h"

namespace keld::test {
namespace {

const std::vector<std::string> kItems = {"Coins", "OrbMagnet", "LeftOrbFragment", "CenterOrbFragment",
                                         "RightOrbFragment"};

class OrbTest : public TreasureLevel {
protected:
    // The argument puts the statue in its broken state while the scene is being built, which
    // stands for a save made in the middle of the breaking.
    void LoadOrbs(bool brokenBeforeTheSave = false) {
        // Tests with several cases load more than once on one fixture, and old pointers left in
        // front would shift the indices.
        fragments.clear();
        Load(kItems, [this, brokenBeforeTheSave] {
            GameObject* pointer = GameObject::Create("MagnetPointer");
            GameObject::Create("Glow", pointer->transform())->SetActive(false);
            direction = pointer->AddComponent<OrbMagentDirection>();
            direction->HotRockswaypoint = At("HotRocksPlace", {10, 0, 18});
            direction->Chestwaypoint = At("ChestPlace", {-10, 0, 18});
            direction->DarkAreawaypoint = At("DarkPlace", {0, 0, 40});
            GameObject* arrow = GameObject::Create("Arrow");
            arrow->SetActive(false);
            direction->OrbDirection = arrow;
            // The stream test relies on these times: one copy is out at 2.1 seconds and gone by
            // 3.3.
            direction->timeToMove = 1.0f;
            direction->timeToSpwn = 3.0f;

            // This order fixes the indices used below: 0 left, 1 center, 2 right.
            for (const char* name : {"LeftOrbFrag", "CenterOrbFrag", "RightOrbFrag"}) {
                GameObject* spot = GameObject::Create(std::string(name) + "Spot");
                spot->transform()->SetPosition({0, 0, 3});
                // A spot of its own lets a test switch a fragment off and on through its parent,
                // without touching the fragment's own flag.
                GameObject* go = GameObject::Create(name, spot->transform());
                go->AddComponent<MeshRenderer>()->enabled = false;
                go->AddComponent<BoxCollider>()->SetEnabled(false);
                auto* fragment = go->AddComponent<OrbFragment>();
                fragment->orbMagentDirection = direction;
                fragments.push_back(fragment);
            }
            fragments[2]->transform()->parent()->gameObject()->SetActive(false);

            GameObject* magnetSpot = GameObject::Create("MagnetSpot");
            magnetSpot->transform()->SetPosition({0, 0, 2});
            magnet = GameObject::Create("OrbMagnetW", magnetSpot->transform())->AddComponent<OrbMagentW>();
            magnet->gameObject()->AddComponent<BoxCollider>();

            GameObject* map = GameObject::Create("Map", quests->transform());
            quests->map = map->AddComponent<Map>();
            for (const char* icon : {"BlockIcon", "BlockBreakIcon"})
                quests->map->stateChangingImages.push_back(GameObject::Create(icon, map->transform()));
            // Entry 0 is the icon of the whole statue and entry 1 that of the broken one; the
            // breaking swaps which is active.
            quests->map->stateChangingImages[1]->SetActive(false);

            // Hiding this holder hides the statue, its glow, the burst and the breaking pieces at
            // once. The remains and the magnet's copy stand outside it and are not affected.
            holder = GameObject::Create("OrbStatue");
            holder->transform()->SetPosition({0, 0, 6});
            GameObject* go = GameObject::Create("Statue", holder->transform());
            go->AddComponent<BoxCollider>();
            go->AddComponent<MeshRenderer>();
            go->AddComponent<AudioSource>();
            statue = go->AddComponent<orbBlockStatue>();
            statue->isStatueBreak = brokenBeforeTheSave;
            statue->audioSource = go->AddComponent<AudioSource>();
            statue->OrbMovingSound = Clip("OrbMoving", 1);
            statue->OrbRotatingSound = Clip("OrbRotating", 2);
            statue->explosionSound = Clip("Explosion", 1);
            GameObject* glow = GameObject::Create("CenterGlow", holder->transform());
            glow->transform()->localPosition = Vector3(0, 1.5f, 0);
            statue->centerParticle = glow->AddComponent<ParticleSystem>();
            statue->explosionParticle = GameObject::Create("Burst", holder->transform());
            statue->explosionParticle->SetActive(false);
            GameObject* copy = GameObject::Create("MagnetCopy");
            copy->AddComponent<Animator>();
            copy->SetActive(false);
            statue->OrbMagentObj = copy;
            statue->BreakingStatue = GameObject::Create("Breaking", holder->transform());
            statue->BreakingStatue->AddComponent<Animator>()->SetEnabled(false);
            statue->BreakingStatue->SetActive(false);
            statue->BreakParts = {GameObject::Create("Piece", statue->BreakingStatue->transform())};
            statue->orbMegentDestination = At("MagnetGoes", {0, 3, 6});
            statue->BreakLOD = GameObject::Create("Remains");
            GameObject* far = GameObject::Create("StatueLOD");
            lodCopy = GameObject::Create("Copy", far->transform())->AddComponent<OrbBlockLODController>();
            lodCopy->orbBlock = statue;
            far->SetActive(false);
        });
    }
    // A fragment counts as shown only when its renderer and its collider are both on. The object's
    // active state is not looked at, so a fragment under a switched-off spot can be asked too.
    bool Shown(const OrbFragment* f) const {
        return f->GetComponent<MeshRenderer>()->enabled && f->GetComponent<Collider>()->enabled();
    }
    // A press within reach, and the next frame picks the item up.
    void PickUp(WorldItem* item) {
        item->PointerEnter();
        item->OnPointerDown();
        Frame();
    }
    // Find skips inactive objects, so a null result means that the icon is hidden.
    bool Icon(const char* name) const { return GameObject::Find(std::string("QuestBook/Map/") + name) != nullptr; }

    OrbMagentDirection* direction = nullptr;
    std::vector<OrbFragment*> fragments;
    OrbMagentW* magnet = nullptr;
    GameObject* holder = nullptr;
    orbBlockStatue* statue = nullptr;
    OrbBlockLODController* lodCopy = nullptr;
};

TEST_F(OrbTest, FragmentsShowOnlyWhileTheBagHoldsTheMagnet) {
    LoadOrbs();
    EXPECT_FALSE(Shown(fragments[0]));
    Give("OrbMagnet");
    Frame();
    EXPECT_TRUE(Shown(fragments[0]));
    EXPECT_TRUE(Shown(fragments[1]));
    EXPECT_FALSE(Shown(fragments[2]));  // switched off: not told
    fragments[2]->transform()->parent()->gameObject()->SetActive(true);
    EXPECT_TRUE(Shown(fragments[2]));  // shows as it is enabled
    inv->RemoveItem("OrbMagnet");
    Frame();
    for (OrbFragment* f : fragments) EXPECT_FALSE(Shown(f));
    fragments[0]->transform()->parent()->gameObject()->SetActive(false);
    fragments[0]->transform()->parent()->gameObject()->SetActive(true);
    EXPECT_FALSE(Shown(fragments[0]));  // enabled without the magnet: stays hidden
}

TEST_F(OrbTest, TheMagnetGoesIntoTheBagAndOnlyItsOwnObjectGoes) {
    LoadOrbs();
    PickUp(magnet);
    EXPECT_EQ(Count("OrbMagnet"), 1);
    EXPECT_TRUE(Shown(fragments[0]));
    // The bag has the magnet after one frame, while its object in the world may take up to 5.2
    // seconds to go.
    Run(5.2f);  // the flight
    EXPECT_FALSE(magnet->gameObject()->activeSelf());
    EXPECT_TRUE(magnet->transform()->parent()->gameObject()->activeSelf());
}

TEST_F(OrbTest, ThePointerAimsAtTheFirstPlaceWhoseFragmentIsStillOutThere) {
    struct Case {
        const char* label;
        std::vector<int> taken;  // fragments in the order taken: 0 hot stones, 1 chest, 2 dark area
        // Entry i is the aim expected after taking fragment taken[i]. The pointer prefers the hot
        // stones, then the chest, then the dark area. Taking 1, 0, 2 gives the hot stones, since 0
        // is still out, then the dark area, and the last aim stays when nothing is left.
        std::vector<OrbMagentDirectionEnum> aims;
    };
    using D = OrbMagentDirectionEnum;
    for (const Case& c : {Case{"chest first", {1, 0, 2}, {D::HotRocks, D::DarkArea, D::DarkArea}},
                          Case{"dark area first", {2, 0, 1}, {D::HotRocks, D::Chest, D::Chest}},
                          Case{"in order", {0, 1, 2}, {D::Chest, D::DarkArea, D::DarkArea}}}) {
        SCOPED_TRACE(c.label);
        // The framework has already called SetUp once, so each case first tears that world down
        // and then builds its own.
        TearDown();
        SetUp();
        LoadOrbs();
        Give("OrbMagnet");
        fragments[2]->transform()->parent()->gameObject()->SetActive(true);
        Frame();
        for (std::size_t i = 0; i < c.taken.size(); ++i) {
            PickUp(fragments[c.taken[i]]);
            EXPECT_EQ(direction->currentlyActiveDirection, c.aims[i]) << "after " << i + 1;
        }
        EXPECT_TRUE(direction->allPickup);
        EXPECT_EQ(Count("LeftOrbFragment"), 1);
        EXPECT_EQ(Count("CenterOrbFragment"), 1);
        EXPECT_EQ(Count("RightOrbFragment"), 1);
        direction->StartDirectionShow();
        EXPECT_FALSE(direction->transform()->GetChild(0)->gameObject()->activeSelf());
        EXPECT_FALSE(direction->IsInvoking("StartDireacting"));
    }
}

TEST_F(OrbTest, TheDirectionPointerSendsOneStreamOfCopiesToThePlace) {
    LoadOrbs();
    // Marking the hot stones as done makes the chest the first place still open.
    direction->isHotRockPickup = true;
    direction->StartDirectionShow();
    direction->StartDirectionShow();  // a second call does not double the stream
    EXPECT_TRUE(direction->transform()->GetChild(0)->gameObject()->activeSelf());
    EXPECT_EQ(direction->currentDirection.get(), direction->Chestwaypoint.get());
    auto copies = [] {
        int n = 0;
        for (const Transform* t : FindObjectsOfType<Transform>()) n += t->gameObject()->name.starts_with("Arrow");
        return n;
    };
    // The inactive template may be counted as well, so the checks compare with this number and not
    // with zero.
    const int before = copies();
    Run(2.1f);
    EXPECT_EQ(copies(), before + 1);
    Run(1.2f);  // arrived and destroyed
    EXPECT_EQ(copies(), before);
    direction->StopDirection();
    EXPECT_FALSE(direction->transform()->GetChild(0)->gameObject()->activeSelf());
    // Four seconds is longer than timeToSpwn, so a stream still running would have had time to
    // send another copy.
    Run(4.0f);
    EXPECT_EQ(copies(), before);
}

TEST_F(OrbTest, WithoutTheMagnetInHandTheStatueOnlyComplains) {
    LoadOrbs();
    Give("OrbMagnet");  // in the bag, not in the hand
    statue->Interact();
    Frame();
    EXPECT_EQ(hub->messageText->text, "Who in their right mind \nputs a statue in the middle of a pathway?!");
    EXPECT_TRUE(Called("BlockStatueClick"));
    EXPECT_EQ(Count("OrbMagnet"), 1);
    EXPECT_FALSE(statue->isStatueBreak);
}

TEST_F(OrbTest, BreakingTheStatueGivesTheMagnetBackAtFivePointEightSeconds) {
    LoadOrbs();
    Hold("OrbMagnet");
    const double start = Engine::Current().time();
    statue->Interact();
    EXPECT_TRUE(statue->isStatueBreak);
    // The magnet leaves the bag in the same call that starts the breaking; until the end it exists
    // as the moving copy.
    EXPECT_EQ(Count("OrbMagnet"), 0);
    ASSERT_TRUE(statue->OrbMagentclone);
    EXPECT_FLOAT_EQ(statue->OrbMagentclone->transform()->localScale.x, 1.0f);  // no remote: full size

    // The negative value means not seen yet; if the end never comes, the check for at least 5.8
    // fails on it.
    double back = -1;
    while (Engine::Current().time() - start < 6.5) {
        // Steps of 0.01 seconds fix the moment to within a frame, which is why the window can be
        // as narrow as 5.8 to 5.83.
        Frame(0.01f);
        const bool magnetBack = Count("OrbMagnet") == 1;
        const bool trigger = Called("BlockStatueBreak");
        const bool icons = !Icon("BlockIcon") && Icon("BlockBreakIcon");
        // Whichever sign comes first opens the check, and the other two must be there as well.
        // Later frames are passed over because back is set by then.
        if (back < 0 && (magnetBack || trigger || icons)) {
            back = Engine::Current().time() - start;
            EXPECT_TRUE(magnetBack && trigger && icons);  // all three in the same frame
            EXPECT_FALSE(statue->GetComponent<Collider>()->enabled());
            EXPECT_FALSE(statue->OrbMagentclone);
        }
    }
    EXPECT_GE(back, 5.8 - 1e-6);
    EXPECT_LT(back, 5.83);
    EXPECT_TRUE(holder->activeSelf());
    EXPECT_FALSE(statue->BreakParts[0]->activeSelf());
    EXPECT_TRUE(statue->explosionParticle->activeSelf());
    Run(0.4f);
    EXPECT_FALSE(holder->activeSelf());
    EXPECT_TRUE(statue->BreakLOD->activeSelf());
}

TEST_F(OrbTest, WithARemoteTheMagnetsCopyStartsSmaller) {
    LoadOrbs();
    // The flag has to be set before Interact, which chooses the copy's starting size: 0.8 with a
    // remote, 1 without.
    hub->isControllerConnected = true;
    Hold("OrbMagnet");
    statue->Interact();
    ASSERT_TRUE(statue->OrbMagentclone);
    EXPECT_FLOAT_EQ(statue->OrbMagentclone->transform()->localScale.x, 0.8f);
    Run(2.0f);  // spinning faster and the glow fading in
    EXPECT_NEAR(statue->OrbMagentclone->GetComponent<Animator>()->speed, 2.5f, 0.1f);
    EXPECT_NEAR(statue->centerParticle->startColor.a, 0.5f, 0.05f);
}

// A save during the breaking holds the broken statue while the magnet is
// still out of the bag; the load makes the end of the breaking good.
TEST_F(OrbTest, AStatueSavedBrokenBeforeTheMagnetCameBackLoadsWithItsEndState) {
    LoadOrbs(true);
    // Nothing in this test gives the magnet, so a count of 1 can come only from the load.
    EXPECT_EQ(Count("OrbMagnet"), 1);
    EXPECT_TRUE(Called("BlockStatueBreak"));
    EXPECT_FALSE(Icon("BlockIcon"));
    EXPECT_TRUE(Icon("BlockBreakIcon"));
    EXPECT_FALSE(holder->activeSelf());
    EXPECT_TRUE(statue->BreakLOD->activeSelf());
    EXPECT_TRUE(Shown(fragments[0]));
    // Enabling the far copy of a broken statue makes it switch off its whole parent.
    lodCopy->transform()->parent()->gameObject()->SetActive(true);
    EXPECT_FALSE(lodCopy->transform()->parent()->gameObject()->activeSelf());
}

TEST_F(OrbTest, TheIdleOrbTurnsAboutOneAxisEveryThreeToNineWholeSeconds) {
    LoadOrbs();
    GameObject* orb = GameObject::Create("IdleOrb");
    auto* anim = orb->AddComponent<Animator>();
    orb->AddComponent<OrbAnimation>();
    std::vector<double> times;
    // Gaps of at most 9 seconds fit at least 13 times into 120, so asking for 12 turns leaves one
    // to spare.
    for (double t = 0; t < 120.0; t += 0.05) {
        const std::size_t seen = anim->history().size();
        Frame(0.05f);
        if (anim->history().size() != seen) {
            EXPECT_EQ(anim->history().size(), seen + 1);
            const std::string& step = anim->history().back();
            EXPECT_TRUE(step == "SetTrigger(rotateX)" || step == "SetTrigger(rotateZ)") << step;
            times.push_back(Engine::Current().time());
        }
    }
    ASSERT_GE(times.size(), 12u);
    for (std::size_t i = 1; i < times.size(); ++i) {
        const double gap = times[i] - times[i - 1];
        // A turn is noticed up to one frame of 0.05 seconds late, hence the slack of 0.06: a gap
        // of 4.05 still passes as 4.
        EXPECT_GE(gap, 3.0 - 0.06);
        EXPECT_LE(gap, 9.0 + 0.06);
        EXPECT_NEAR(gap, std::round(gap), 0.06);
    }
}

}  // namespace
}  // namespace keld::test
