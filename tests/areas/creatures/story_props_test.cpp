// Tombstones, the pushable rock, the flame skull, the blue stones and the
// chest of the past in a level that reloads from its save file.
#include <functional>
#include <string>
#include <vector>

#include "areas/creatures/blue_stone_controller.h"
#include "areas/creatures/chest_of_past_ref.h"
#include "areas/creatures/flame_skull.h"
#include "areas/creatures/fountain_fixture.h"
#include "areas/creatures/push_rock_controller.h"
#include "areas/creatures/tombstone.h"
#include "frame/choices.h"
#include "platform/director.h"
#include "platform/headset.h"
#include "platform/save_file.h"
#include "progress/characters/ghost_npc.h"
#include "progress/inventory/world_item.h"

namespace keld::test {

namespace {

// Props are pressed from 1 unit away without moving between them, because they share this point.
const Vector3 kPropsAt{0.0f, 50.0f, 0.0f};

// The position is set after the parenting and in world space, so a child made under a parent
// stands at kPropsAt too and not at an offset from it.
GameObject* At(const std::string& name, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetPosition(kPropsAt);
    return go;
}

// LoadProps builds the level, and a second call in one test plays the reload. MakeProps wires new
// objects with default values each time, and the fields named in the KeldSavedItem entries come
// back from the save file.
class StoryPropsTest : public FountainAreaTest {
protected:
    void LoadProps() {
        FountainArea area;
        area.extra = [this] { MakeProps(); };
        Load(area);
    }

    void MakeProps() {
        // The tombstones and their reveal.
        GameObject* set = GameObject::Create("Tombstones");
        tombstones = set->AddComponent<TombstonesController>();
        revealDirector = set->AddComponent<PlayableDirector>();
        revealDirector->duration = 6.0f;
        tombstones->director = revealDirector;
        magnoShell = GameObject::Create("MagnoShell");
        magnoShell->SetActive(false);
        tombstones->magnoShell = magnoShell;
        // The controller saves the count and each stone saves its own flag, so after a load the
        // two agree only because both are entries.
        set->AddComponent<KeldSavedItem>()->objectsToSave = {
            {"numClickedTombstones", "System.Int32", "0", "TombstonesController"}};
        // A new material per load: finding this one on a stone after the reload shows that the
        // stone put it on again.
        readMaterial = std::make_shared<Material>();
        readMaterial->name = "Read";
        // The vector outlives a load; without this the stones of the earlier level would stay in
        // front of the new ones.
        stones.clear();
        // MessageFor picks a tombstone's text by this name and has no text of its own for the
        // large one, which gets the general one.
        for (const char* name : {"TombstoneSmall", "TombstoneMedium", "TombstoneLarge"}) {
            GameObject* go = At(name);
            go->AddComponent<BoxCollider>();
            // The renderer sits on a child, so the stone has to look below itself to change the
            // material.
            GameObject::Create("Face", go->transform())->AddComponent<MeshRenderer>();
            auto* stone = go->AddComponent<Tombstone>();
            stone->clickedMaterial = readMaterial;
            stone->tombstoneController = tombstones;
            go->AddComponent<KeldSavedItem>()->objectsToSave = {{"hasBeenCicked", "System.Boolean", "False", "Tombstone"}};
            stones.push_back(stone);
        }

        // The rock and its prompt.
        GameObject* promptObject = GameObject::Create("Prompt");
        prompt = promptObject->AddComponent<Choices>();
        promptObject->SetActive(false);
        GameObject* rockObject = At("PushRock");
        rockDirector = rockObject->AddComponent<PlayableDirector>();
        // Equal to the 3 s from which a restored rock plays, so the sequence starts at its end.
        rockDirector->duration = 3.0f;
        rock = rockObject->AddComponent<PushRockController>();
        rock->director = rockDirector;
        rock->choices = promptObject;
        rockObject->AddComponent<KeldSavedItem>()->objectsToSave = {
            {"hasFallen", "System.Boolean", "False", "PushRockController"}};

        // The skull on its stand, its copy, and the paper it leaves.
        skullStand = At("SkullStand");
        // The skull hangs under the stand and disappears with it; the paper is made outside so
        // that it can stay.
        GameObject* skullObject = At("FlameSkull", skullStand->transform());
        skullAud = skullObject->AddComponent<AudioSource>();
        flames = GameObject::Create("Flames", skullObject->transform());
        flames->SetActive(false);
        top = GameObject::Create("Top", skullObject->transform());
        bottom = GameObject::Create("Bottom", skullObject->transform());
        paper = At("TornPaper");
        paperItem = paper->AddComponent<WorldItem>();
        // Tells a reload whether the paper was taken, so that a burst skull does not lay it out a
        // second time.
        paper->AddComponent<KeldSavedItem>()->objectsToSave = {{"inInventory", "System.Boolean", "False", "WorldItem"}};
        paper->SetActive(false);
        skull = skullObject->AddComponent<FlameSkull>();
        skull->aud = skullAud;
        skull->destroyClip = Clip("SkullBurst", 1.0f);
        skull->flameParticles = flames;
        skull->skullTop = top;
        skull->skullBottom = bottom;
        skull->tornPaper = paper;
        skullObject->AddComponent<KeldSavedItem>()->objectsToSave = {{"isDestroyed", "System.Boolean", "False", "FlameSkull"}};
        skullCopy = GameObject::Create("SkullCopy");
        skullCopy->AddComponent<BoxCollider>();
        // The mirror is a child, yet has to act on the object above it: the copy's collider and
        // the copy itself go off.
        skullCopyMirror = GameObject::Create("Mirror", skullCopy->transform());
        skullCopyMirror->AddComponent<FlameSkullLODController>()->flameSkull = skull;
        skullCopy->SetActive(false);

        // The blue stones; the second hides the scroll.
        scroll = GameObject::Create("StoneScroll");
        scroll->SetActive(false);
        for (int i = 0; i < 2; ++i) {
            GameObject* go = At(i == 0 ? "BlueStoneA" : "BlueStoneB");
            go->AddComponent<MeshRenderer>();
            auto* source = go->AddComponent<AudioSource>();
            // Off at first, so the break has to switch it on before it can be heard.
            source->SetEnabled(false);
            auto* stone = go->AddComponent<BlueStoneController>();
            stone->aud = source;
            // The stone's one child, so a child count of 0 means that the dust has been removed.
            GameObject* dust = GameObject::Create("Dust", go->transform());
            dust->SetActive(false);
            stone->breakParticles = dust;
            go->AddComponent<KeldSavedItem>()->objectsToSave = {{"broken", "System.Boolean", "False", "BlueStoneController"}};
            blue[i] = stone;
        }
        // Linked both ways after both exist, so either stone can be the one pressed.
        blue[0]->otherStone = blue[1];
        blue[1]->otherStone = blue[0];
        // The tests press the other stone first, so the scroll comes up only if the break reaches
        // this one.
        blue[1]->scroll = scroll;

        // The chest of the past.
        GameObject* chestObject = At("ChestOfPast");
        chestCollider = chestObject->AddComponent<BoxCollider>();
        chestAnimator = chestObject->AddComponent<Animator>();
        chestAud = chestObject->AddComponent<AudioSource>();
        chestAud->clip = Clip("ChestOpens", 1.0f);
        chest = chestObject->AddComponent<ChestOfPastRef>();
        chest->aud = chestAud;
        chest->magicalMusic = Clip("Magic", 8.0f);
        GameObject* show = GameObject::Create("ShowHere");
        // One unit above the resting place and one off along z, so the two positions cannot be
        // mistaken for each other in the checks.
        show->transform()->SetPosition(kPropsAt + Vector3(0.0f, 1.5f, -1.0f));
        chest->ShowPosition = show->transform();
        GameObject* rest = GameObject::Create("RestHere");
        rest->transform()->SetPosition(kPropsAt + Vector3(0.0f, 0.5f, 0.0f));
        chest->DestinationPostion = rest->transform();
        chestScroll = GameObject::Create("ChestScroll");
        chestScroll->transform()->SetPosition(rest->transform()->position());
        chestScroll->AddComponent<Animator>();
        chest->Scroll = chestScroll;
        chestObject->AddComponent<KeldSavedItem>()->objectsToSave = {{"isOpen", "System.Boolean", "False", "ChestOfPastRef"}};
    }

    void Press(Component* prop) { PointAndPress(prop->gameObject()); }

    TombstonesController* tombstones = nullptr;
    PlayableDirector* revealDirector = nullptr;
    GameObject* magnoShell = nullptr;
    MaterialRef readMaterial;
    std::vector<Tombstone*> stones;
    Choices* prompt = nullptr;
    PlayableDirector* rockDirector = nullptr;
    PushRockController* rock = nullptr;
    GameObject* skullStand = nullptr;
    AudioSource* skullAud = nullptr;
    GameObject* flames = nullptr;
    GameObject* top = nullptr;
    GameObject* bottom = nullptr;
    GameObject* paper = nullptr;
    WorldItem* paperItem = nullptr;
    FlameSkull* skull = nullptr;
    GameObject* skullCopy = nullptr;
    GameObject* skullCopyMirror = nullptr;
    GameObject* scroll = nullptr;
    BlueStoneController* blue[2]{};
    BoxCollider* chestCollider = nullptr;
    Animator* chestAnimator = nullptr;
    AudioSource* chestAud = nullptr;
    ChestOfPastRef* chest = nullptr;
    GameObject* chestScroll = nullptr;
};

// Each prop played as far as it goes, then a save and a reload: what stays.
TEST_F(StoryPropsTest, ClickAndReloadRules) {
    struct Case {
        std::string prop;
        // The lambdas are made before the first load, while the members are still null. They read
        // them when called, so afterReload sees the objects of the second load.
        std::function<void()> play;
        std::function<void()> afterReload;
    };
    const std::vector<Case> cases = {
        {"tombstones",
         [&] {
             for (Tombstone* t : stones) Press(t);
             Run(4.1f);
             EXPECT_TRUE(magnoShell->activeSelf());
         },
         [&] {
             EXPECT_EQ(tombstones->numClickedTombstones, 3);
             for (Tombstone* t : stones) {
                 EXPECT_TRUE(t->hasBeenCicked);
                 EXPECT_EQ(t->GetComponentInChildren<MeshRenderer>()->sharedMaterial(), readMaterial);
             }
             EXPECT_EQ(revealDirector->time, revealDirector->duration) << "the reveal stands at its end";
             EXPECT_FALSE(magnoShell->activeSelf()) << "the reveal does not show the shell again";
         }},
        {"rock",
         [&] {
             Press(rock);
             prompt->ChoiceSelected(true);
         },
         [&] {
             EXPECT_TRUE(rock->hasFallen);
             EXPECT_GE(rockDirector->playedFrom(), 3.0f) << "lies fallen: the sequence from 3 s";
             Press(rock);
             EXPECT_FALSE(prompt->gameObject()->activeSelf()) << "a fallen rock asks nothing";
         }},
        {"skull",
         [&] {
             Press(skull);
             // The stand is gone by 2.55 s after the press, so the burst is over when the save is
             // made.
             Run(3.0f);
         },
         [&] {
             EXPECT_TRUE(skull->isDestroyed);
             EXPECT_FALSE(skullStand->activeSelf());
             EXPECT_TRUE(paper->activeSelf());
             skullCopy->SetActive(true);
             EXPECT_FALSE(skullCopy->activeSelf()) << "the copy hides itself";
             EXPECT_FALSE(skullCopy->GetComponent<BoxCollider>()->enabled());
         }},
        {"stones",
         [&] {
             Press(blue[0]);
             Run(1.5f);
         },
         [&] {
             for (BlueStoneController* s : blue) {
                 EXPECT_TRUE(s->broken);
                 EXPECT_FALSE(s->GetComponent<MeshRenderer>()->enabled);
                 EXPECT_EQ(s->transform()->childCount(), 0) << "the dust is gone";
             }
             EXPECT_FALSE(scroll->activeSelf()) << "the scroll keeps its own state, not shown again";
         }},
        {"chest",
         [&] {
             Press(chest);
             Run(1.5f);
         },
         [&] {
             EXPECT_TRUE(chest->isOpen);
             EXPECT_EQ(chestAnimator->history().back(), "Play(Open)");
             // The opening clip lasts 1 s and this is 0.1 s after the load, so the music must have
             // started without it.
             EXPECT_EQ(LastClip(chestAud), "Magic");
             EXPECT_TRUE(chestAud->loop);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prop);
        // Each case starts unsaved, or the checks at the end of the loop would find props played
        // by earlier cases.
        SaveFile::DeleteAll();
        LoadProps();
        PlayerAt(kPropsAt, 1.0f);
        c.play();
        manager->Save();
        LoadProps();
        Run(0.1f);
        c.afterReload();
        // Nothing else changed.
        EXPECT_EQ(tombstones->numClickedTombstones, c.prop == "tombstones" ? 3 : 0);
        EXPECT_EQ(rock->hasFallen, c.prop == "rock");
        EXPECT_EQ(skullStand->activeSelf(), c.prop != "skull");
        EXPECT_EQ(blue[0]->broken && blue[1]->broken, c.prop == "stones");
        EXPECT_EQ(chest->isOpen, c.prop == "chest");
    }
}

TEST_F(StoryPropsTest, EachTombstoneCountsOnceAndTheThirdRevealsTheShellFourSecondsLater) {
    LoadProps();
    PlayerAt(kPropsAt, 1.0f);
    Press(stones[0]);
    // The second press on the same stone must leave the count at 1, or one stone could bring the
    // reveal by itself.
    Press(stones[0]);
    EXPECT_EQ(tombstones->numClickedTombstones, 1);
    EXPECT_EQ(Message(), Tombstone::MessageFor("TombstoneSmall"));
    Run(9.9f);
    EXPECT_EQ(Message(), Tombstone::MessageFor("TombstoneSmall")) << "shown for 10 s";
    Press(stones[1]);
    // The 4 s count from this third stone, not from the first: it is pressed 9.9 s in, and the
    // shell is still hidden 3.9 s later and shown at 4.1 s.
    Press(stones[2]);
    EXPECT_EQ(stones[2]->GetComponent<BoxCollider>()->center.y, -1.0f);
    // The large stone's collider has dropped by 1; this one was pressed too and has not moved.
    EXPECT_EQ(stones[1]->GetComponent<BoxCollider>()->center.y, 0.0f);
    Run(3.9f);
    EXPECT_FALSE(magnoShell->activeSelf());
    EXPECT_EQ(revealDirector->plays(), 0);
    Run(0.2f);
    EXPECT_TRUE(magnoShell->activeSelf());
    EXPECT_EQ(revealDirector->plays(), 1);
    EXPECT_EQ(revealDirector->playedFrom(), 0.0f);
    EXPECT_EQ(Tombstone::MessageFor("TombstoneLarge"), Tombstone::MessageFor("AnyOther"));
}

TEST_F(StoryPropsTest, TheRockAsksEachTimeAndFallsOnlyOnYes) {
    LoadProps();
    PlayerAt(kPropsAt, 1.0f);
    Press(rock);
    EXPECT_TRUE(prompt->IsAsking(rock));
    EXPECT_EQ(Message(), "Push?");
    Press(rock);  // while the prompt is shown
    // A single no closes the prompt even after two presses, so the second did not queue another
    // question.
    prompt->ChoiceSelected(false);
    EXPECT_FALSE(rock->hasFallen);
    EXPECT_EQ(rockDirector->plays(), 0);
    EXPECT_FALSE(prompt->gameObject()->activeSelf());

    // A moving player's press is dropped, not kept: nothing appears until a new press below.
    inv->playerMoving = true;
    Press(rock);
    EXPECT_FALSE(prompt->gameObject()->activeSelf()) << "ignored while the player moves";
    inv->playerMoving = false;

    Press(rock);
    EXPECT_TRUE(prompt->IsAsking(rock)) << "a later click asks again";
    prompt->ChoiceSelected(true);
    EXPECT_TRUE(rock->hasFallen);
    EXPECT_TRUE(rockDirector->isPlaying());
    // From 0 for a live fall; a restored one starts at 3 s.
    EXPECT_EQ(rockDirector->playedFrom(), 0.0f);
}

TEST_F(StoryPropsTest, ARockGoneWithItsPromptOpenHearsNoLaterAnswer) {
    LoadProps();
    PlayerAt(kPropsAt, 1.0f);
    Press(rock);
    ASSERT_TRUE(prompt->IsAsking(rock));
    // The level reloads (a death, a portal) with the question open.
    LoadProps();
    EXPECT_FALSE(prompt->gameObject()->activeSelf());
    // Shown by hand, so no rock is registered as the asker when the answer comes.
    prompt->gameObject()->SetActive(true);
    prompt->ChoiceSelected(true);  // an answer to nobody's question
    EXPECT_FALSE(rock->hasFallen);
    EXPECT_EQ(rockDirector->plays(), 0);
}

TEST_F(StoryPropsTest, TheSkullBurstsOnceAndLeavesItsPaper) {
    LoadProps();
    PlayerAt(kPropsAt, 1.0f);
    Press(skull);
    Press(skull);
    EXPECT_EQ(skullAud->history().size(), 1u);
    EXPECT_TRUE(flames->activeSelf());
    // The checks at 1.45 and 1.55 s bracket the moment when both halves vanish and the paper
    // appears. The stand outlasts them and is gone by 2.55 s.
    Run(1.45f);
    EXPECT_TRUE(top->activeSelf());
    Run(0.1f);
    EXPECT_FALSE(top->activeSelf());
    EXPECT_FALSE(bottom->activeSelf());
    EXPECT_TRUE(paper->activeSelf());
    EXPECT_TRUE(skullStand->activeSelf());
    Run(1.0f);
    EXPECT_FALSE(skullStand->activeSelf());

    // The paper taken into the bag is not shown again by a reload.
    paperItem->inInventory = true;
    // The active state is not in the paper's saved entry; the flag set above is what the load has
    // to go by.
    paper->SetActive(false);
    manager->Save();
    LoadProps();
    Run(0.1f);
    EXPECT_FALSE(paper->activeSelf());
    EXPECT_FALSE(skullStand->activeSelf());
}

TEST_F(StoryPropsTest, EitherBlueStoneBreaksBothAndTheScrollIsFoundOnce) {
    LoadProps();
    PlayerAt(kPropsAt, 1.0f);
    Press(blue[0]);
    for (BlueStoneController* s : blue) {
        EXPECT_TRUE(s->broken);
        EXPECT_TRUE(s->aud->enabled());
        // On this layer pointer rays pass through a broken stone.
        EXPECT_EQ(s->gameObject()->layer, BlueStoneController::kIgnoreRaycastLayer);
    }
    Run(0.3f);
    EXPECT_TRUE(scroll->activeSelf());
    EXPECT_EQ(std::count(Triggers().begin(), Triggers().end(), "ScrollFound"), 1);
    Press(blue[1]);
    Run(1.5f);
    EXPECT_EQ(std::count(Triggers().begin(), Triggers().end(), "ScrollFound"), 1) << "a broken stone ignores clicks";
    for (BlueStoneController* s : blue) EXPECT_EQ(s->transform()->childCount(), 0);
}

TEST_F(StoryPropsTest, TheChestsScrollIsShownUntilAButtonAndCannotBeClickedMeanwhile) {
    LoadProps();
    PlayerAt(kPropsAt, 1.0f);
    Press(chest);
    EXPECT_TRUE(chest->isOpen) << "outside Tolvanir the chest opens at once";
    EXPECT_EQ(LastClip(chestAud), "ChestOpens");
    // Just past the 1 s opening clip, after which the music takes over.
    Run(1.1f);
    EXPECT_EQ(LastClip(chestAud), "Magic");

    // The chest is open now, so this press brings out the scroll.
    Press(chest);
    EXPECT_FALSE(chestCollider->enabled());
    // An animator left on could write its own pose over the movement.
    EXPECT_FALSE(chestScroll->GetComponent<Animator>()->enabled());
    Run(1.6f);
    EXPECT_EQ(chestScroll->transform()->position(), chest->ShowPosition->position());
    // The scroll waits for a button; a press given before the first second counted nothing.
    Run(2.0f);
    EXPECT_EQ(chestScroll->transform()->position(), chest->ShowPosition->position());
    // The scripted press is read in the next frame, hence the Frame call.
    Headset::Script().Click(HeadsetButton::One, HeadsetController::Touch);
    Frame();
    // With the 0.2 s below, the way back ends between 1.4 and 1.6 s after the button; the collider
    // stays off until then, so no click can start a second showing in the middle.
    Run(1.4f);
    EXPECT_FALSE(chestCollider->enabled());
    Run(0.2f);
    EXPECT_TRUE(chestCollider->enabled());
    EXPECT_EQ(chestScroll->transform()->position(), chest->DestinationPostion->position());
    Frame();
    Press(chest);
    EXPECT_FALSE(chestCollider->enabled()) << "shown again with a later click";
}

// The chest in the second chapter's level waits for the ghost to vanish.
class ChestOfPastInTolvanirTest : public EngineTest {};

// The level's name matters: elsewhere the chest opens without a ghost, so the scene is built by
// hand under the name Tolvanir.
TEST_F(ChestOfPastInTolvanirTest, OpensOnlyOnceTheGhostHasVanished) {
    ChestOfPastRef* chest = nullptr;
    GhostNPC* ghost = nullptr;
    engine->AddScene("Tolvanir", [&] {
        GameObject::Create("VRMain")->tag = "Player";
        chest = GameObject::Create("ChestOfPast")->AddComponent<ChestOfPastRef>();
        ghost = GameObject::Create("Ghost")->AddComponent<GhostNPC>();
        chest->ghostNPC = ghost;
    });
    engine->LoadScene("Tolvanir");
    Frame();
    chest->Interact();
    // Waits to show that the refused call is not carried out later.
    Run(1.2f);
    EXPECT_FALSE(chest->isOpen);
    // Set by hand in place of the vanishing; the refused chest must accept a new call at once,
    // with no time run in between.
    ghost->disappeared = true;
    chest->Interact();
    EXPECT_TRUE(chest->isOpen);
}

}  // namespace
}  // namespace keld::test
