/*
 * Walks the player in and out of a trigger volume and checks what the dark area then does to the
 * fade image, sounds, waypoint, rock and particles. LoadArea builds the scene with the player
 * outside, and StandAt moves the player and runs a frame, so an entry or exit has been noticed
 * before the next check. The controller's updateMat tells whether a darkness is running, while
 * torchUsed and firstEntered steer what an entry does. A torch has to be in the bag before the
 * entry that is to spend it.
 */
#include "areas/creatures/dark_area_controller.h"

#include <string>
#include <vector>

#include "frame/particle_system_stop.h"
#include "frame/vr_waypoint1.h"
#include "platform/animator.h"
#include "platform/render.h"
#include "progress/characters/procket_npc.h"
#include "progress/quests/old_save_rules.h"
#include "progress/quests/quest_required_objects.h"
#include "treasure_level.h"

namespace keld::test {
namespace {

// The area's centre stands at the origin; its volume reaches 35 units out.
class DarkAreaTest : public TreasureLevel {
protected:
    // An item named twice in `items` is given twice. A cleared area starts with torchUsed set and
    // firstEntered off, the state it would have after the torch had done its work.
    void LoadArea(const std::vector<std::string>& items = {}, bool cleared = false) {
        Load({"Coins", "MagicalTorch"}, [this, cleared] {
            rig->transform()->SetPosition({0, 0, 60});  // outside the volume
            GameObject* go = GameObject::Create("DarkArea");
            auto* volume = go->AddComponent<BoxCollider>();
            volume->isTrigger = true;
            // The size is the full edge length, so 70 gives 35 units to each side: 34 is just
            // inside, 60 well outside.
            volume->size = Vector3(70.0f);
            area = go->AddComponent<DarkAreaController>();
            areaAudio = go->AddComponent<AudioSource>();
            area->torchUsed = cleared;
            area->firstEntered = !cleared;
            area->camFadeImage = GameObject::Create("DarkImage", cam->transform())->AddComponent<Image>();
            area->camFadeImage->color = Color{0, 0, 0, 0};
            area->firstEnteredVoice = Clip("WhoIsThere", 2.0f);
            area->destroyedClip = Clip("DarknessBreaks", 1.5f);
            area->destroyedVoice = Clip("ThatsBetter", 2.0f);

            GameObject* waypoint = GameObject::Create("WaypointDark");
            waypoint->transform()->SetPosition({0, 1, 10});
            auto* sphere = waypoint->AddComponent<SphereCollider>();
            // The waypoint starts locked in three ways: collider off, darkWaypoint set and arrow
            // hidden. Clearing the area has to reverse all of them.
            sphere->SetEnabled(false);
            darkWaypoint = waypoint->AddComponent<VRWaypoint1>();
            darkWaypoint->darkWaypoint = true;
            GameObject::Create("Marker", waypoint->transform());
            arrow = GameObject::Create("Arrow", waypoint->transform());
            arrowAnim = arrow->AddComponent<Animator>();
            arrow->SetActive(false);
            area->waypointColliders = {sphere};
            area->waypointArrows = {arrow};

            GameObject* rock = GameObject::Create("Procket");
            procket = rock->AddComponent<ProcketNPC>();
            area->procket = procket;

            cloud = GameObject::Create("DarkCloud");
            GameObject* puff = GameObject::Create("Puff", cloud->transform());
            auto* ps = puff->AddComponent<ParticleSystem>();
            ps->startLifetime = 0.5f;
            puff->AddComponent<ParticleSystemStop>()->hasParentLOD = false;
            area->darkParticles = {cloud};

            GameObject* glow = GameObject::Create("Glow");
            glow->AddComponent<ParticleSystem>();
            glowRenderer = glow->AddComponent<ParticleSystemRenderer>();
            glowRenderer->mesh = "DarkPuff";
            auto* lighten = glow->AddComponent<ParticlesToLighten>();
            lighten->lightParticle = "LightPuff";
            lighten->darkController = area;
            lighten->pRenderer = glowRenderer;
            area->particlesToLighten = {lighten};
        });
        for (const std::string& item : items) Give(item);
        Frame();
    }
    // The player walks to `distance` from the centre; the next fixed step sees it.
    void StandAt(float distance) {
        rig->transform()->SetPosition({0, 0, distance});
        Frame();
    }
    float Alpha() const { return area->camFadeImage->color.a; }
    // The count covers the source's whole history, so a total that stays at 1 after a second visit
    // proves that visit silent.
    int VoicePlays() const {
        int n = 0;
        for (const PlayedSound& s : areaAudio->history()) n += s.clip == "WhoIsThere";
        return n;
    }

    DarkAreaController* area = nullptr;
    AudioSource* areaAudio = nullptr;
    VRWaypoint1* darkWaypoint = nullptr;
    GameObject* arrow = nullptr;
    Animator* arrowAnim = nullptr;
    ProcketNPC* procket = nullptr;
    GameObject* cloud = nullptr;
    ParticleSystemRenderer* glowRenderer = nullptr;
};

// The expected values follow (33 - distance) / 8, held between 0 and 1: 29 gives 4 / 8 = 0.5 and
// 25 gives 8 / 8 = 1. The last row steps back out from 10 to 31, for 2 / 8 = 0.25, so the fade
// must follow the player both ways.
TEST_F(DarkAreaTest, TheViewDarkensByTheDistanceToTheCentre) {
    LoadArea();
    StandAt(34.0f);
    ASSERT_TRUE(area->updateMat);
    struct Row {
        float distance;
        float alpha;
    };
    for (const Row& row : {Row{34, 0}, Row{33, 0}, Row{29, 0.5f}, Row{25, 1}, Row{10, 1}, Row{31, 0.25f}}) {
        SCOPED_TRACE(row.distance);
        StandAt(row.distance);
        EXPECT_FLOAT_EQ(Alpha(), row.alpha);
    }
    // The function itself isn't clamped: (33 - 10) / 8 = 2.875. The limit to 1 applies to the
    // image's alpha.
    EXPECT_FLOAT_EQ(DarkAreaController::DarknessAt(10.0f), 2.875f);  // shown as fully black
}

TEST_F(DarkAreaTest, TheDarknessEndsOnlyAfterThirtyFramesAndOnceThePlayerIsOutOfReach) {
    LoadArea();
    StandAt(34.0f);  // the entry frame counts as the first
    int frames = 1;
    // The bound of 100 turns a darkness that never ends into a failed count instead of an endless
    // loop.
    while (area->updateMat && frames < 100) {
        Frame();
        ++frames;
    }
    // Thirty frames, counting the entry, leave the darkness on and the 31st ends it, although at
    // 34 nothing was ever visible.
    EXPECT_EQ(frames, 31);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);

    // Back in, staying near: it runs on however long that takes.
    StandAt(60.0f);
    StandAt(20.0f);
    Run(3.0f);
    EXPECT_TRUE(area->updateMat);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    // At 33 the darkness is exactly 0 and the thirty frames are long past, so a single frame ends
    // it while the player is still inside the volume.
    StandAt(33.0f);
    EXPECT_FALSE(area->updateMat);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
}

TEST_F(DarkAreaTest, TheFirstVisitPlaysTheVoiceAndWakesTheRockAfterAFifthOfASecond) {
    LoadArea();
    StandAt(30.0f);
    EXPECT_EQ(VoicePlays(), 1);
    EXPECT_TRUE(Called("DarkAreaEntered"));
    EXPECT_FALSE(area->firstEntered);
    // The two runs bracket the 0.2 s delay: 0.16 falls short of it, and 0.16 + 0.06 = 0.22 lies
    // beyond.
    Run(0.16f);
    EXPECT_FALSE(procket->startAwakening);
    Run(0.06f);
    EXPECT_TRUE(procket->startAwakening);

    // A later visit is dark again, without the voice.
    StandAt(60.0f);
    // The first darkness needs this time to run out, because an entry made while it is still on
    // starts nothing.
    Run(1.0f);
    StandAt(30.0f);
    EXPECT_TRUE(area->updateMat);
    EXPECT_EQ(VoicePlays(), 1);
}

TEST_F(DarkAreaTest, AFirstEntryWithTheTorchClearsTheAreaForGood) {
    // With two torches, the count left over shows that clearing takes exactly one.
    LoadArea({"MagicalTorch", "MagicalTorch"});
    StandAt(30.0f);
    EXPECT_TRUE(area->torchUsed);
    EXPECT_EQ(Count("MagicalTorch"), 1);
    EXPECT_TRUE(Called("DarkAreaGone"));
    EXPECT_FALSE(Called("DarkAreaEntered"));
    EXPECT_EQ(VoicePlays(), 0);
    // Three runs of 0.3 s sample the dip: still darkening at 0.3, waypoint open by 0.6, view clear
    // again by 0.9.
    Run(0.3f);
    EXPECT_NEAR(Alpha(), 0.48f, 0.05f);  // dipping toward 0.75
    EXPECT_FALSE(arrow->activeSelf());
    Run(0.3f);  // the darkness has broken
    EXPECT_TRUE(arrow->activeSelf());
    EXPECT_EQ(darkWaypoint->myAnim.get(), arrowAnim);
    EXPECT_FALSE(darkWaypoint->darkWaypoint);
    EXPECT_TRUE(area->waypointColliders[0]->enabled());
    EXPECT_EQ(glowRenderer->mesh, "LightPuff");
    Run(0.3f);
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(procket->startAwakening);
    EXPECT_FALSE(cloud->GetComponentInChildren<ParticleSystem>()->isEmitting());
    // The clip lengths set in LoadArea give 1.5 + 2.0, and the extra second makes 4.5.
    Run(4.5f);  // the breaking sound, the voice and a second more
    EXPECT_FALSE(cloud->activeSelf());
    EXPECT_EQ(areaAudio->history().back().clip, "ThatsBetter");

    // Cleared: no entry starts anything again.
    StandAt(60.0f);
    StandAt(30.0f);
    // A torch is still in the bag, so it is the cleared state that stops a new start, not a lack
    // of torches.
    EXPECT_FALSE(area->updateMat);
    EXPECT_EQ(Count("MagicalTorch"), 1);
}

TEST_F(DarkAreaTest, NothingStartsForOtherCollidersOrWhileTheDarknessRuns) {
    LoadArea();
    GameObject* stone = GameObject::Create("Stone");
    stone->AddComponent<SphereCollider>();
    // At 20 the stone is well within the volume. It must neither start the darkness nor use up the
    // first visit.
    stone->transform()->SetPosition({0, 0, 20});
    Frame();
    EXPECT_FALSE(area->updateMat);
    EXPECT_TRUE(area->firstEntered);

    StandAt(30.0f);
    // The torch arrives after the entry, so the darkness already running began without it.
    Give("MagicalTorch");
    StandAt(60.0f);  // left the volume, but still within the first 30 frames
    StandAt(30.0f);
    EXPECT_FALSE(area->torchUsed);
    EXPECT_EQ(Count("MagicalTorch"), 1);
    Run(1.0f);  // now the darkness has ended out there
    // Going out past 33 lets the darkness end and leaves the volume, which makes the return to 30
    // a new entry. The torch works on it although the first visit is over.
    StandAt(60.0f);
    StandAt(30.0f);
    EXPECT_TRUE(area->torchUsed);
}

TEST_F(DarkAreaTest, AClearedAreaLoadsUnlockedAndSwitchedOffAndTheOldSaveRulesStillFindIt) {
    LoadArea({}, true);
    EXPECT_FALSE(area->gameObject()->activeSelf());
    EXPECT_FALSE(cloud->activeSelf());
    EXPECT_TRUE(arrow->activeSelf());
    EXPECT_EQ(darkWaypoint->myAnim.get(), arrowAnim);
    EXPECT_FALSE(darkWaypoint->darkWaypoint);
    EXPECT_TRUE(area->waypointColliders[0]->enabled());
    EXPECT_EQ(glowRenderer->mesh, "LightPuff");

    QuestRequiredObjects quest;
    quest.questName = "Dark Area";
    const OldSaveRule* rule = FindOldSaveRule(quest.questName);
    ASSERT_NE(rule, nullptr);
    // The area's object is inactive by now, so a lookup limited to active objects would miss it
    // and the quest would not count as completed.
    EXPECT_TRUE(rule->completed(OldSaveCheck(*quests, quest)));
    EXPECT_TRUE(Called("DarkAreaEntered"));
}

}  // namespace
}  // namespace keld::test
