/*
 * A stone door opens when nine runes are put on nine spots in a randomly drawn layout. The door
 * keeps that layout in runeSpotsKey and the player's attempt in runeSpotsPlaced, both from spot to
 * rune, and an accept click judges the attempt. LoadDoor builds the scene and Begin starts the
 * puzzle; after that a rune is taken in hand first and then put on a spot. A right layout opens
 * the door for good, a wrong one drops the runes for another try, and leaving parks them outside
 * in a new layout.
 */
#include "areas/creatures/puzzle_door.h"

#include <set>
#include <string>
#include <vector>

#include "platform/random.h"
#include "platform/render.h"
#include "treasure_level.h"

namespace keld::test {
namespace {

class PuzzleDoorTest : public TreasureLevel {
protected:
    void LoadDoor(bool solved = false) {
        Load({"Coins"}, [this, solved] {
            GameObject* go = GameObject::Create("RuneDoor");
            go->transform()->SetPosition({0, 0, 10});
            door = go->AddComponent<PuzzleDoor>();
            // Set while the scene is being built, so a solved door can take its open state on
            // loading.
            door->puzzleSolved = solved;
            door->gameController = hub;
            door->inventoryController = inv;
            door->camFade = fade;
            door->eventSystem = eventSystem;
            door->player = rig->transform();
            door->waypoints = GameObject::Create("Waypoints");
            door->frontOfDoor = At("Front", {0, 0, 8});
            door->waypointPosition = At("Outside", {0, 0, 4});
            door->doorLOpenPosition = At("LOpen", {-3, 0, 10});
            door->doorROpenPosition = At("ROpen", {3, 0, 10});
            door->doorL = At("DoorL", {-1, 0, 10})->gameObject();
            door->doorR = At("DoorR", {1, 0, 10})->gameObject();
            door->runeGrid = GameObject::Create("Grid");
            door->selectedRuneTransform = At("Holder", {0, 1.4f, 8.5f});
            door->faceEyes = GameObject::Create("Eyes");
            door->localMenuHolder = GameObject::Create("LocalMenu");
            door->puzzleMenuHolder = GameObject::Create("PuzzleMenu");
            door->failParticles = GameObject::Create("Fail");
            door->successParticles = GameObject::Create("Success");
            door->runesGroundHitParticles = GameObject::Create("GroundHit");
            door->puzzleAudioSource = go->AddComponent<AudioSource>();
            door->faceAudioSource = At("Face", {0, 2, 10})->gameObject()->AddComponent<AudioSource>();
            door->faceAudioSource->clip = Clip("FaceWakes", 1.5f);
            door->faceCollider = door->faceAudioSource->gameObject()->AddComponent<BoxCollider>();
            door->signCollider = At("Sign", {2, 1, 9})->gameObject()->AddComponent<BoxCollider>();
            door->doorColliders = {door->doorL->AddComponent<BoxCollider>(), door->doorR->AddComponent<BoxCollider>()};
            door->failClip = Clip("Fail", 1);
            door->successClip = Clip("Success", 1);
            door->stoneDoorClip = Clip("StoneDoor", 2);
            door->runesFallingClip = Clip("RunesFalling", 1);
            door->runeSelectedClip = Clip("RuneSelected", 0.2f);
            door->runePlacedClip = Clip("RunePlaced", 0.2f);
            GameObject* templates = GameObject::Create("Templates");
            for (int i = 0; i < PuzzleDoor::kRunes; ++i) {
                // The spots form a 3 by 3 grid just in front of the door's plane: spot 5 has
                // column 2 and row 1, which puts it at x 2 and y 2.
                Transform* spot = At("", {-2.0f + static_cast<float>(i % 3) * 2.0f, 1.0f + static_cast<float>(i / 3), 9.9f},
                                     door->runeGrid->transform());
                spot->gameObject()->name = std::to_string(i);
                spot->gameObject()->AddComponent<BoxCollider>();
                GameObject* glow = GameObject::Create("Glow", spot);
                glow->AddComponent<ParticleSystem>()->playOnAwake = false;
                GameObject::Create("Inner", glow->transform())->AddComponent<ParticleSystem>()->playOnAwake = false;
                door->runeSpots.push_back(spot);

                GameObject* rune = GameObject::Create("RuneTemplate" + std::to_string(i), templates->transform());
                rune->AddComponent<BoxCollider>();
                rune->AddComponent<Rigidbody>();
                rune->AddComponent<Rune>();
                door->runeTemplates.push_back(rune);
            }
            // Switching off the parent hides the templates while their own flags stay on, so a
            // copy made under another parent is active.
            templates->SetActive(false);
        });
    }

    void Begin() {
        rig->transform()->SetPosition({0, 0, 7});  // 3 units from the face
        door->OnClickedFace();
        // Input is off for the first two seconds, and by the end of this wait the player stands at
        // the front and the runes can be clicked.
        Run(2.1f);
    }
    GameObject* RuneObj(int i) const { return door->spawnedRunes.at(i).get(); }
    Transform* Spot(int k) const { return door->runeSpots.at(k).get(); }
    // Rune `rune` taken and put on spot `spot`.
    void Place(int rune, int spot) {
        // The order matters: the click fills selectedRune, and the spot then takes the rune that
        // is there.
        RuneObj(rune)->GetComponent<Rune>()->OnPointerClick();
        door->RuneSpotSelected(Spot(spot));
    }
    void PlaceRightLayout() {
        // The key map runs from spot to rune, so the arguments swap here. It is walked while runes
        // are placed, so placing must not change it.
        for (const auto& [spot, rune] : door->runeSpotsKey) Place(rune, spot);
    }
    bool AllParkedOnTheDoor() const {
        // Parked means out of the pointer's way on layer 2, held still by a kinematic body and
        // attached to the door. One rune that fails this makes the whole answer false.
        for (const Ref<GameObject>& rune : door->spawnedRunes)
            if (rune->layer != 2 || !rune->GetComponent<Rigidbody>()->isKinematic ||
                rune->transform()->parent() != door->transform())
                return false;
        return true;
    }
    int Played(const std::string& clip) const {
        int n = 0;
        for (const PlayedSound& s : door->puzzleAudioSource->history()) n += s.clip == clip;
        return n;
    }

    PuzzleDoor* door = nullptr;
};

TEST_F(PuzzleDoorTest, TheShuffleGivesEveryRuneASpotOfItsOwnTakingTheNextFreeOneWithWrap) {
    struct Case {
        const char* label;
        float spotDraw;  // the same draw for every rune
        std::vector<int> spots;
    };
    // Rune 0 gets the drawn spot and the later ones find it taken. A draw of 0.95 gives 0.95 x 9 =
    // 8.55, so spot 8; rune 1 then wraps from 8 to 0, and rune 8 ends on 7.
    for (const Case& c : {Case{"all draw spot 0", 0.0f, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                          Case{"all draw spot 8", 0.95f, {8, 0, 1, 2, 3, 4, 5, 6, 7}}}) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        // The numbers are queued before LoadDoor because the layout is drawn during loading. Two
        // are queued for each rune, with the spot draw first.
        for (int i = 0; i < PuzzleDoor::kRunes; ++i) Random::Engine().Script({c.spotDraw, 0.5f});
        LoadDoor();
        ASSERT_EQ(door->runeSpotsKey.size(), 9u);
        for (int i = 0; i < PuzzleDoor::kRunes; ++i) {
            EXPECT_EQ(door->runeSpotsKey.at(c.spots[i]), i);
            EXPECT_EQ(RuneObj(i)->name, std::to_string(i));
            EXPECT_LT(Distance(RuneObj(i)->transform()->position(), Spot(c.spots[i])->position()), 1e-4f);
        }
        EXPECT_TRUE(AllParkedOnTheDoor());
    }
}

TEST_F(PuzzleDoorTest, TheFaceBeginsOnlyFromNearAndStandingButAlwaysCountsTheClick) {
    struct Case {
        const char* label;
        float distance;
        bool moving;
        bool begins;
    };
    // The limit is strict: 4.99 units begins the puzzle and 5.0 does not. Moving prevents it even
    // from within reach.
    for (const Case& c : {Case{.label = "near", .distance = 4.99f, .moving = false, .begins = true},
                          Case{.label = "at the reach", .distance = 5.0f, .moving = false, .begins = false},
                          Case{.label = "moving", .distance = 3.0f, .moving = true, .begins = false}}) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        LoadDoor();
        // Height 2 is the face's own height, so the distance to the face is exactly the one in the
        // table.
        rig->transform()->SetPosition({0, 2, 10.0f - c.distance});
        inv->playerMoving = c.moving;
        door->OnClickedFace();
        EXPECT_TRUE(Called("StoneClick"));
        EXPECT_EQ(door->tryingPuzzle, c.begins);
        EXPECT_EQ(eventSystem->activeSelf(), !c.begins);  // input off for the first 2 s
        Run(2.1f);
        EXPECT_EQ(Distance(rig->transform()->position(), door->frontOfDoor->position()) < 1e-4f, c.begins);
        EXPECT_TRUE(eventSystem->activeSelf());
        EXPECT_EQ(RuneObj(0)->layer, c.begins ? 0 : 2);
    }
}

TEST_F(PuzzleDoorTest, TheRightLayoutOpensTheDoorForGood) {
    LoadDoor();
    Begin();
    PlaceRightLayout();
    door->AcceptButtonOnPointerClick();
    // The result is stored at the click, while the leaves need about five seconds more to open.
    // The completion event is expected between 4.9 and 5.1 seconds.
    EXPECT_TRUE(door->puzzleSolved);
    EXPECT_FALSE(eventSystem->activeSelf());
    Run(4.9f);
    EXPECT_FALSE(Called("StoneDoorComplete"));
    Run(0.2f);
    EXPECT_TRUE(Called("StoneDoorComplete"));
    EXPECT_LT(Distance(door->doorL->transform()->position(), door->doorLOpenPosition->position()), 1e-4f);
    EXPECT_LT(Distance(door->doorR->transform()->position(), door->doorROpenPosition->position()), 1e-4f);
    for (const Ref<Collider>& c : door->doorColliders) EXPECT_FALSE(c->enabled());
    EXPECT_FALSE(door->faceCollider->enabled());
    EXPECT_TRUE(eventSystem->activeSelf());
    EXPECT_LT(Distance(rig->transform()->position(), door->waypointPosition->position()), 1e-4f);
    EXPECT_TRUE(AllParkedOnTheDoor());
}

TEST_F(PuzzleDoorTest, AWrongOrIncompleteLayoutFailsKeepsTheLayoutAndDropsTheRunes) {
    struct Case {
        const char* label;
        int placed;    // runes put on their right spots first
        bool swapped;  // all nine, two of them swapped
        bool fallSound;
    };
    for (const Case& c : {Case{.label = "two placed", .placed = 2, .swapped = false, .fallSound = false},
                          Case{.label = "three placed", .placed = 3, .swapped = false, .fallSound = true},
                          Case{.label = "eight placed", .placed = 8, .swapped = false, .fallSound = true},
                          Case{.label = "nine, one pair swapped", .placed = 9, .swapped = true, .fallSound = true}}) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        LoadDoor();
        Begin();
        // A copy, because it serves both for placing the runes and for checking at the end that
        // the door kept its layout.
        const std::map<int, int> layout = door->runeSpotsKey;
        for (int k = 0; k < c.placed; ++k) {
            // In the swapped case k = 0 goes to spot 1 and k = 1 to spot 0. The other seven are
            // right, so a full board with a single wrong pair is still a fail.
            const int spot = c.swapped && k < 2 ? 1 - k : k;
            Place(layout.at(k), spot);
        }
        door->AcceptButtonOnPointerClick();
        EXPECT_TRUE(door->isFailing);
        door->AcceptButtonOnPointerClick();  // ignored while failing
        Run(2.05f);
        EXPECT_FALSE(door->isFailing);
        EXPECT_TRUE(door->runeSpotsPlaced.empty());
        EXPECT_EQ(door->runeSpotsKey, layout);
        // Placing a rune hides its spot, so a fail has to bring the spots back before the next
        // try.
        for (int k = 0; k < PuzzleDoor::kRunes; ++k) EXPECT_TRUE(Spot(k)->gameObject()->activeSelf());
        EXPECT_FALSE(RuneObj(layout.at(0))->GetComponent<Rigidbody>()->isKinematic);
        EXPECT_EQ(RuneObj(layout.at(0))->layer, 0);
        Run(1.1f);
        // A count of 1 shows that the second accept click started no second fail.
        EXPECT_EQ(Played("Fail"), 1);
        // Two placed runes fall without a sound and three with one, so the limit lies between
        // them.
        EXPECT_EQ(Played("RunesFalling"), c.fallSound ? 2 : 1);  // the first fell when the puzzle began
        EXPECT_FALSE(door->puzzleSolved);
    }
}

TEST_F(PuzzleDoorTest, APlacedRuneCannotBeTakenAndASecondRuneNotWhileOneIsInHand) {
    LoadDoor();
    Begin();
    door->RuneSpotSelected(Spot(4));  // nothing in hand: nothing happens
    EXPECT_TRUE(Spot(4)->gameObject()->activeSelf());
    RuneObj(0)->GetComponent<Rune>()->OnPointerClick();
    RuneObj(1)->GetComponent<Rune>()->OnPointerClick();
    // Clicking rune 1 must not replace the rune in hand, or rune 0 would be left in the holder
    // with selectedRune no longer pointing to it.
    EXPECT_EQ(door->selectedRune.get(), RuneObj(0));
    door->RuneSpotSelected(Spot(4));
    EXPECT_EQ(door->runeSpotsPlaced, (std::map<int, int>{{4, 0}}));
    EXPECT_FALSE(Spot(4)->gameObject()->activeSelf());
    EXPECT_EQ(RuneObj(0)->layer, 2);  // out of the pointer's way
}

TEST_F(PuzzleDoorTest, LeavingLiftsTheRunesAndShowsANewLayoutOutside) {
    LoadDoor();
    Begin();
    const std::map<int, int> before = door->runeSpotsKey;
    Place(before.at(0), 0);
    door->OnClickedFace();  // the face click leaves
    EXPECT_FALSE(door->tryingPuzzle);
    EXPECT_TRUE(door->gravityReversed);
    EXPECT_FALSE(eventSystem->activeSelf());
    // A pitch of -1 plays the face's clip backwards.
    EXPECT_FLOAT_EQ(door->faceAudioSource->history().back().pitch, -1.0f);
    Run(1.0f);
    EXPECT_GT(RuneObj(1)->transform()->position().y, 1.0f);  // rising meanwhile
    // Together 1.6 seconds have passed, enough for the lift to end, the runes to be parked and
    // input to come back.
    Run(0.6f);
    EXPECT_FALSE(door->gravityReversed);
    EXPECT_TRUE(AllParkedOnTheDoor());
    EXPECT_TRUE(door->runeSpotsPlaced.empty());
    EXPECT_NE(door->runeSpotsKey, before);  // seed 1 draws another layout
    EXPECT_TRUE(Spot(0)->gameObject()->activeSelf());
    EXPECT_TRUE(door->signCollider->enabled());
    EXPECT_TRUE(eventSystem->activeSelf());
    EXPECT_LT(Distance(rig->transform()->position(), door->waypointPosition->position()), 1e-4f);
}

TEST_F(PuzzleDoorTest, RunesRiseOnlyBelowTheHeightOfSix) {
    LoadDoor();
    // The flag is set by hand to test the lift alone, without the rest of the leaving sequence.
    door->gravityReversed = true;
    RuneObj(0)->transform()->SetPosition({0, 5.9f, 0});
    RuneObj(1)->transform()->SetPosition({5, 6.0f, 0});
    for (int i : {0, 1}) {
        auto* body = RuneObj(i)->GetComponent<Rigidbody>();
        // Parked runes are kinematic and would not respond to forces, and with gravity off a
        // change in velocity comes from the lift. One rune starts just below 6 and the other
        // exactly on it, which shows that the limit itself no longer rises.
        body->isKinematic = false;
        body->useGravity = false;
    }
    Frame();
    EXPECT_GT(RuneObj(0)->GetComponent<Rigidbody>()->velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(RuneObj(1)->GetComponent<Rigidbody>()->velocity.y, 0.0f);
}

// The rune in hand must never stay behind in the hidden holder, nor keep the
// hand full so that no other rune can be taken.
TEST_F(PuzzleDoorTest, ARuneInHandGoesBackToTheDoorWhenThePlayerLeavesOrFails) {
    for (const bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "leaving" : "failing");
        TearDown();
        SetUp();
        LoadDoor();
        Begin();
        RuneObj(3)->GetComponent<Rune>()->OnPointerClick();
        ASSERT_EQ(door->selectedRune.get(), RuneObj(3));
        if (leave) {
            door->ExitButtonOnPointerClick(At("Exit", {}));
            Run(1.6f);
            EXPECT_TRUE(AllParkedOnTheDoor());
            // The layout is new after leaving, so the spot is looked up by its rune. If rune 3
            // were missing, -1 would make at() throw rather than read a wrong spot.
            const int spot = [&] {
                for (const auto& [k, rune] : door->runeSpotsKey)
                    if (rune == 3) return k;
                return -1;
            }();
            EXPECT_LT(Distance(RuneObj(3)->transform()->position(), Spot(spot)->position()), 1e-4f);
            // The puzzle is begun again so that another rune can be taken; after a fail the player
            // is still inside it.
            Begin();
        } else {
            door->AcceptButtonOnPointerClick();
            Run(2.05f);
            EXPECT_EQ(RuneObj(3)->transform()->parent(), door->transform());
            EXPECT_FALSE(RuneObj(3)->GetComponent<Rigidbody>()->isKinematic);
        }
        EXPECT_FALSE(door->selectedRune);
        RuneObj(5)->GetComponent<Rune>()->OnPointerClick();
        EXPECT_EQ(door->selectedRune.get(), RuneObj(5));
    }
}

// Input stays on during a fail; leaving then must not let the fail's drop
// release the runes outside the puzzle.
TEST_F(PuzzleDoorTest, LeavingDuringAFailLeavesTheRunesParkedOutside) {
    LoadDoor();
    Begin();
    Place(0, 0);
    door->AcceptButtonOnPointerClick();
    // The fail takes about two seconds, so half a second puts the click in the middle of it, with
    // the drop still to come.
    Run(0.5f);
    door->OnClickedFace();
    EXPECT_FALSE(door->isFailing);
    EXPECT_FALSE(door->failParticles->activeSelf());
    Run(3.0f);  // past the fail's drop and its sound
    EXPECT_TRUE(AllParkedOnTheDoor());
    EXPECT_FALSE(door->tryingPuzzle);
    EXPECT_TRUE(door->runeSpotsPlaced.empty());
    EXPECT_EQ(Played("RunesFalling"), 1);
}

TEST_F(PuzzleDoorTest, ASolvedDoorStartsOpenWithItsCollidersOff) {
    LoadDoor(true);
    EXPECT_LT(Distance(door->doorL->transform()->position(), door->doorLOpenPosition->position()), 1e-4f);
    EXPECT_LT(Distance(door->doorR->transform()->position(), door->doorROpenPosition->position()), 1e-4f);
    for (const Ref<Collider>& c : door->doorColliders) EXPECT_FALSE(c->enabled());
    EXPECT_FALSE(door->faceCollider->enabled());
    EXPECT_FALSE(door->signCollider->enabled());
    // From here the face is about 2.8 units away, well within the reach of 5, so the refusal is
    // due to puzzleSolved and not to distance.
    rig->transform()->SetPosition({0, 0, 8});
    door->OnClickedFace();  // a bound event still reaching it begins nothing
    EXPECT_FALSE(door->tryingPuzzle);
}

TEST_F(PuzzleDoorTest, ButtonsGrowUnderThePointerAndShowMessagesCountAsClicks) {
    LoadDoor();
    Transform* button = At("Accept", {});
    door->ButtonOnPointerEnter(button);
    EXPECT_FLOAT_EQ(button->localScale.x, 1.2f);
    door->ButtonOnPointerExit(button);
    EXPECT_FLOAT_EQ(button->localScale.x, 1.0f);
    door->ShowMessage("The face stares back.");
    // The message reaches the text by the next frame.
    Frame();
    EXPECT_EQ(hub->messageText->text, "The face stares back.");
    EXPECT_TRUE(Called("StoneClick"));
}

}  // namespace
}  // namespace keld::test
