/*
 * Checks the inventory controller on the fixture's scene: counts by name, the icon refresh, the
 * item in the hand, its use on the world, the bag and loading. The usual path is to change
 * entries, announce a load so the display catches up, act on the controller, then read entries,
 * icons and transforms back. The suite names are aliases of one fixture, so they group the tests
 * without changing the setup. Table tests that reparent objects or use up items rebuild the scene
 * for each row, because one row would otherwise leak into the next.
 */
#include <filesystem>
#include <functional>

#include "areas/creatures/orb_fragment.h"
#include "platform/preferences.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "progress/inventory/inventory_fixture.h"
#include "progress/quests/quest_manager.h"

namespace keld {
namespace {

using InventoryItemsTest = test::InventoryFixture;
using InventoryDisplayTest = test::InventoryFixture;
using InventoryHandTest = test::InventoryFixture;
using InventoryUseTest = test::InventoryFixture;
using InventoryBagTest = test::InventoryFixture;
using InventoryLoadTest = test::InventoryFixture;

// ---- adding, removing and testing by name ----

struct CountCase {
    const char* what;
    // The held flag and the count are set separately because the controller treats them
    // separately: an entry can be not held and still carry an old count.
    bool held;
    int count;
    // Takes the controller as an argument, so the table needs no captures and each row runs on the
    // current one.
    std::function<bool(InventoryController&)> op;  // returns the operation's result (true for void ones)
    bool result;
    bool heldAfter;
    int countAfter;
};

TEST_F(InventoryItemsTest, CountsFollowTheOperations) {
    // RemoveItem and HasItem by name alone look at the held flag, while the counted forms compare
    // the number as well. So a held entry with count 0 can be removed by name, ending at 0 and not
    // -1, but refuses a removal of 1. A refused removal changes nothing: taking 3 from 2 leaves 2.
    const CountCase cases[] = {
        {.what = "add to an entry not held",
         .held = false,
         .count = 0,
         .op =
             [](auto& c) {
                 // With two arguments the bool overload is chosen, which adds exactly one; a count
                 // needs the three-argument form.
                 c.AddItem("Key", false);
                 return true;
             },
         .result = true,
         .heldAfter = true,
         .countAfter = 1},
        {.what = "add keeps a stale count",
         .held = false,
         .count = 3,
         .op =
             [](auto& c) {
                 // The add builds on whatever number is stored, even when the entry is not held: 3
                 // + 1 = 4, not 1.
                 c.AddItem("Key", true);
                 return true;
             },
         .result = true,
         .heldAfter = true,
         .countAfter = 4},
        {.what = "add five",
         .held = false,
         .count = 0,
         .op =
             [](auto& c) {
                 c.AddItem("Key", 5, false);
                 return true;
             },
         .result = true,
         .heldAfter = true,
         .countAfter = 5},
        {.what = "add five to two",
         .held = true,
         .count = 2,
         .op =
             [](auto& c) {
                 c.AddItem("Key", 5, false);
                 return true;
             },
         .result = true,
         .heldAfter = true,
         .countAfter = 7},
        {.what = "add zero is ignored",
         .held = false,
         .count = 0,
         .op =
             [](auto& c) {
                 // Zero must not set the held flag either, or the entry would be held with nothing
                 // in it.
                 c.AddItem("Key", 0, false);
                 return true;
             },
         .result = true,
         .heldAfter = false,
         .countAfter = 0},
        {.what = "add a negative count is ignored",
         .held = true,
         .count = 2,
         .op =
             [](auto& c) {
                 // A negative add is not a removal: 2 stays 2 instead of becoming -1.
                 c.AddItem("Key", -3, false);
                 return true;
             },
         .result = true,
         .heldAfter = true,
         .countAfter = 2},
        {.what = "remove one of two",
         .held = true,
         .count = 2,
         .op = [](auto& c) { return c.RemoveItem("Key"); },
         .result = true,
         .heldAfter = true,
         .countAfter = 1},
        {.what = "remove the last",
         .held = true,
         .count = 1,
         .op = [](auto& c) { return c.RemoveItem("Key"); },
         .result = true,
         .heldAfter = false,
         .countAfter = 0},
        {.what = "remove from an entry not held",
         .held = false,
         .count = 3,
         .op = [](auto& c) { return c.RemoveItem("Key"); },
         .result = false,
         .heldAfter = false,
         .countAfter = 3},
        {.what = "remove more than held",
         .held = true,
         .count = 2,
         .op = [](auto& c) { return c.RemoveItem("Key", 3); },
         .result = false,
         .heldAfter = true,
         .countAfter = 2},
        {.what = "remove exactly all",
         .held = true,
         .count = 3,
         .op = [](auto& c) { return c.RemoveItem("Key", 3); },
         .result = true,
         .heldAfter = false,
         .countAfter = 0},
        {.what = "remove part",
         .held = true,
         .count = 5,
         .op = [](auto& c) { return c.RemoveItem("Key", 3); },
         .result = true,
         .heldAfter = true,
         .countAfter = 2},
        {.what = "remove a negative count",
         .held = true,
         .count = 2,
         .op = [](auto& c) { return c.RemoveItem("Key", -1); },
         .result = false,
         .heldAfter = true,
         .countAfter = 2},
        {.what = "remove a held entry authored with 0",
         .held = true,
         .count = 0,
         .op = [](auto& c) { return c.RemoveItem("Key"); },
         .result = true,
         .heldAfter = false,
         .countAfter = 0},
        {.what = "remove 1 by count from a held entry authored with 0",
         .held = true,
         .count = 0,
         .op = [](auto& c) { return c.RemoveItem("Key", 1); },
         .result = false,
         .heldAfter = true,
         .countAfter = 0},
        {.what = "has a held entry",
         .held = true,
         .count = 1,
         .op = [](auto& c) { return c.HasItem("Key"); },
         .result = true,
         .heldAfter = true,
         .countAfter = 1},
        {.what = "has not an entry with a stale count",
         .held = false,
         .count = 2,
         .op = [](auto& c) { return c.HasItem("Key"); },
         .result = false,
         .heldAfter = false,
         .countAfter = 2},
        {.what = "has two of two",
         .held = true,
         .count = 2,
         .op = [](auto& c) { return c.HasItem("Key", 2); },
         .result = true,
         .heldAfter = true,
         .countAfter = 2},
        {.what = "has not three of two",
         .held = true,
         .count = 2,
         .op = [](auto& c) { return c.HasItem("Key", 3); },
         .result = false,
         .heldAfter = true,
         .countAfter = 2},
        {.what = "has not two of a stale count",
         .held = false,
         .count = 2,
         .op = [](auto& c) { return c.HasItem("Key", 2); },
         .result = false,
         .heldAfter = false,
         .countAfter = 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Give("Key", 0);
        Entry("Key").hasItem = c.held;
        Entry("Key").numberOfItems = c.count;
        // The fields above were written directly, so the icon is brought into line here. Rows
        // whose operation changes nothing, such as HasItem, need it to be right beforehand.
        KeldSaveManager::OnKeldLoaded.Invoke();
        // No frame runs between the operation and the checks, so a refresh put off to a later
        // frame would fail.
        EXPECT_EQ(c.op(*inv), c.result);
        EXPECT_EQ(Entry("Key").hasItem, c.heldAfter);
        EXPECT_EQ(Entry("Key").numberOfItems, c.countAfter);
        EXPECT_EQ(Icon("Key")->activeSelf(), c.heldAfter) << "the icon follows the held flag at once";
    }
}

TEST_F(InventoryItemsTest, UnknownNamesChangeNothingAndLogNothing) {
    Give("Key", 1);
    // A filled hand makes the selection and use checks below meaningful; with an empty hand they
    // would fail for any name.
    Click("Key");
    ClearLog();
    // A copy, not a reference, so it keeps the values from before the calls.
    const auto before = inv->inventoryItems;

    inv->AddItem("key", false);  // names match case-sensitively
    inv->AddItem("Nothing", 3, false);
    EXPECT_FALSE(inv->RemoveItem("Nothing"));
    EXPECT_FALSE(inv->RemoveItem("Nothing", 2));
    EXPECT_FALSE(inv->HasItem("Nothing"));
    EXPECT_FALSE(inv->HasItem("Nothing", 1));
    EXPECT_EQ(inv->GetItemProperties("Nothing"), nullptr);
    EXPECT_FALSE(inv->HasItemSelected("Nothing"));
    EXPECT_FALSE(inv->UseItemInWorld("Nothing"));

    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(inv->inventoryItems[i].hasItem, before[i].hasItem) << before[i].itemSceneObjectName;
        EXPECT_EQ(inv->inventoryItems[i].numberOfItems, before[i].numberOfItems) << before[i].itemSceneObjectName;
    }
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(InventoryItemsTest, SameNamedEntriesAllGainAndTheFirstHeldOneGives) {
    InventoryItem copy;
    copy.itemSceneObjectName = "Key";
    inv->inventoryItems.push_back(copy);  // a second entry named "Key", after the first

    // An add goes to every entry with the name, so both end at 2, unlike a removal, which takes
    // from a single entry.
    inv->AddItem("Key", 2, false);
    EXPECT_EQ(inv->inventoryItems[1].numberOfItems, 2);
    EXPECT_EQ(inv->inventoryItems.back().numberOfItems, 2);
    EXPECT_TRUE(inv->inventoryItems.back().hasItem);

    inv->inventoryItems[1].hasItem = false;  // the first is no longer held: the second gives
    // The first entry is skipped because it is not held. The second gives its 2, reaches 0 and
    // loses its flag, while the first keeps its count of 2.
    EXPECT_TRUE(inv->RemoveItem("Key", 2));
    EXPECT_EQ(inv->inventoryItems[1].numberOfItems, 2);
    EXPECT_FALSE(inv->inventoryItems.back().hasItem);
    // The tests read the first entry only.
    EXPECT_FALSE(inv->HasItem("Key"));
    // Returns a pointer into the live list, to the first entry with the name, whether or not it is
    // held.
    InventoryItem* key = inv->GetItemProperties("Key");
    EXPECT_EQ(key, &inv->inventoryItems[1]);
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(key->hasItem);
}

TEST_F(InventoryItemsTest, EntryZeroCountsTheCoins) {
    ASSERT_EQ(inv->inventoryItems[0].itemSceneObjectName, "Coins");
    // 200 here, one more from the two-argument call and 51 taken away leave 150, which is then
    // tested from both sides of the limit.
    inv->AddItem("Coins", 200, false);
    inv->AddItem("Coins", true);
    EXPECT_TRUE(inv->RemoveItem("Coins", 51));
    EXPECT_EQ(inv->inventoryItems[0].numberOfItems, 150);
    EXPECT_TRUE(inv->HasItem("Coins", 150));
    EXPECT_FALSE(inv->HasItem("Coins", 151));
}

TEST_F(InventoryItemsTest, AddingNeverWritesTheDisk) {
    inv->AddItem("Key", true);
    inv->AddItem("Coins", 25, true);
    // Gives a write put off to the next frame the chance to happen before the folder is checked.
    Frame();
    EXPECT_TRUE(std::filesystem::is_empty(dataDir));
}

TEST_F(InventoryItemsTest, QuestPassRunsAfterTheCountIsRaised) {
    auto quests = std::make_shared<Quests>();
    QuestRequiredObjects quest;
    quest.questName = "Two keys";
    // The quest needs two keys, so the first add must leave it open and the second must finish it.
    quest.finishItems = {{"Key", 2}};
    quests->questsInfo = {quest};
    engine->BeginScene("Quests");
    auto* questManager = GameObject::Create("QuestBook")->AddComponent<QuestManager>();
    questManager->quests = quests;
    // A second controller with a single entry keeps the fixture's own items out of the quest's
    // count.
    auto* controller = GameObject::Create("Inventory")->AddComponent<InventoryController>();
    InventoryItem key;
    key.itemSceneObjectName = "Key";
    controller->inventoryItems = {key};
    questManager->inventory = controller;
    engine->EndScene();
    ASSERT_EQ(QuestManager::instance.get(), questManager);
    // The frame runs the start steps; only after it does completedQuests have its one slot, which
    // is read by index below.
    Frame();
    ASSERT_EQ(questManager->completedQuests.size(), 1u);

    controller->AddItem("Key", false);
    EXPECT_FALSE(questManager->completedQuests[0]);
    // This add raises the count from 1 to 2. A quest pass run before the raise would still see 1
    // and leave the quest open until some later add.
    controller->AddItem("Key", false);
    EXPECT_TRUE(questManager->completedQuests[0]) << "the pass sees the count of the add that ran it";
}

// ---- the display refresh ----

TEST_F(InventoryDisplayTest, StartShowsHeldIconsOnlyAndFetchesTheAudioSource) {
    EXPECT_EQ(inv->aud.get(), aud);
    // Nothing is held in a fresh scene, so every icon is hidden. They all sit under a bag that is
    // itself inactive, so binding them needs a search that includes inactive objects.
    for (const auto& name : kItems) {
        EXPECT_FALSE(Icon(name)->activeSelf()) << name;
        EXPECT_EQ(Entry(name).itemSceneObject.get(), Icon(name)) << "bound under the inactive bag: " << name;
    }
}

TEST_F(InventoryDisplayTest, SceneKeyInThePreferencesSkipsTheStartRefresh) {
    // The key has the same name as the scene. It must be set before the rebuild, because the start
    // step runs inside BuildScene.
    PlayerPrefs::SetInt("Level", 1);
    BuildScene();
    // Icons are created active, so a visible Key together with an unbound entry shows that no
    // refresh has run.
    EXPECT_TRUE(Icon("Key")->activeSelf());
    EXPECT_FALSE(Entry("Key").itemSceneObject);
    // The preference is not part of the scene, so it is removed explicitly; left behind, it would
    // keep later starts from refreshing.
    PlayerPrefs::DeleteKey("Level");
}

TEST_F(InventoryDisplayTest, BindsTheLastIconUnderALayoutOnly) {
    // Same names elsewhere: one outside any layout, one under a second layout.
    GameObject* stray = GameObject::Create("Rope", inv->transform());
    // Has the layout name the search goes by and comes after the first layout, so its Rope is the
    // last match. The stray Rope has no such parent and must be left alone.
    GameObject* second = GameObject::Create("InventoryLayout", bag->transform());
    GameObject* later = GameObject::Create("Rope", second->transform());
    InventoryItem orphan;
    orphan.itemSceneObjectName = "Rope";
    InventoryItem iconless;
    iconless.itemSceneObjectName = "Sand";
    inv->inventoryItems.push_back(orphan);
    inv->inventoryItems.push_back(iconless);

    // The add refreshes the display, which binds the two new entries. The fixture's own Rope entry
    // was bound at start and is not searched for again.
    inv->AddItem("Rope", false);
    // Sand was pushed last, so the second entry from the end is the new Rope.
    EXPECT_EQ(inv->inventoryItems[inv->inventoryItems.size() - 2].itemSceneObject.get(), later);
    EXPECT_EQ(Entry("Rope").itemSceneObject.get(), Icon("Rope")) << "a bound icon is kept";
    EXPECT_TRUE(stray->activeSelf());

    inv->AddItem("Sand", 2, false);
    EXPECT_FALSE(inv->inventoryItems.back().itemSceneObject);
    EXPECT_TRUE(inv->HasItem("Sand", 2)) << "an entry without an icon still counts";
}

TEST_F(InventoryDisplayTest, MagnetShowsTheActiveOrbFragments) {
    InventoryItem magnet;
    magnet.itemSceneObjectName = "OrbMagnet";
    inv->inventoryItems.push_back(magnet);
    struct Fragment {
        MeshRenderer* mesh;
        SphereCollider* col;
    };
    // Mesh and collider both start switched off, so finding them on later can only be the work of
    // the refresh.
    auto makeFragment = [](const char* name) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<OrbFragment>();
        Fragment f{go->AddComponent<MeshRenderer>(), go->AddComponent<SphereCollider>()};
        f.mesh->enabled = false;
        f.col->SetEnabled(false);
        return f;
    };
    Fragment shown = makeFragment("LeftOrbFragment");
    Fragment inactive = makeFragment("RightOrbFragment");
    // Deactivates the whole object, not just the collider, to take this fragment out of what the
    // refresh switches.
    inactive.col->gameObject()->SetActive(false);

    inv->AddItem("OrbMagnet", false);
    EXPECT_TRUE(shown.mesh->enabled);
    EXPECT_TRUE(shown.col->enabled());
    EXPECT_FALSE(inactive.mesh->enabled);
    EXPECT_FALSE(inactive.col->enabled());

    // Losing the magnet must undo what gaining it did, not just stop showing further fragments.
    EXPECT_TRUE(inv->RemoveItem("OrbMagnet"));
    EXPECT_FALSE(shown.mesh->enabled);
    EXPECT_FALSE(shown.col->enabled());
}

// ---- the hand ----

TEST_F(InventoryHandTest, GazeSelectionAndPutBack) {
    Give("Key", 1);
    GameObject* key = Icon("Key");
    Transform* t = key->transform();
    const Vector3 pos = t->localPosition;
    const Quaternion rot = t->localRotation;
    // The icon's local scale of 2 under the layout's 0.5 gives a world scale of 1. That world size
    // must survive the change of parent, so the local scale has to change.
    const Vector3 worldScale = t->lossyScale();
    // Moves the icon away from its built place, so that the sibling index checked after the
    // put-back is not simply the one it left.
    t->SetSiblingIndex(3);

    Click("Key");
    EXPECT_EQ(inv->currentlySelectedItem.get(), key);
    EXPECT_EQ(t->parent(), gaze->transform());
    EXPECT_EQ(t->localPosition, kZero);
    EXPECT_NEAR(t->lossyScale().x, worldScale.x, 1e-5f) << "the gaze holder keeps the icon's size";
    EXPECT_FALSE(key->GetComponent<Collider>()->enabled());
    EXPECT_EQ(inv->SelectedItem(), "Key");
    EXPECT_TRUE(inv->HasItemSelected("Key"));
    // The name "any" matches whatever is in the hand, but not an empty hand, as the check after
    // the put-back shows.
    EXPECT_TRUE(inv->HasItemSelected("any"));
    EXPECT_FALSE(inv->HasItemSelected("Wood"));

    inv->ResetCurrentlySelectedItem();
    EXPECT_EQ(t->parent(), layout->transform());
    // The put-back places the icon first under the layout, neither at 3, where it was taken from,
    // nor at its built index of 1. Its position, rotation and scale are restored exactly.
    EXPECT_EQ(t->GetSiblingIndex(), 0);
    EXPECT_EQ(t->localPosition, pos);
    EXPECT_EQ(t->localRotation, rot);
    EXPECT_EQ(t->localScale, Vector3(2.0f));
    EXPECT_TRUE(key->GetComponent<Collider>()->enabled());
    EXPECT_FALSE(inv->currentlySelectedItem);
    EXPECT_EQ(inv->SelectedItem(), "");
    EXPECT_FALSE(inv->HasItemSelected("any"));

    inv->ResetCurrentlySelectedItem();  // an empty hand: nothing happens
    EXPECT_EQ(t->parent(), layout->transform());
}

TEST_F(InventoryHandTest, RemoteHolderFollowsTheRemoteInUse) {
    enum class Holder { Gaze, Left, Right };
    struct Case {
        const char* what;
        bool connected;
        bool model;
        bool laser;
        int leftPlace;  // 0: beside the models, 1: alone and hidden under its parent, 2: a root object
        Holder expected;
    };
    const Case cases[] = {
        {.what = "no remote",
         .connected = false,
         .model = true,
         .laser = true,
         .leftPlace = 0,
         .expected = Holder::Gaze},
        {.what = "left model shown",
         .connected = true,
         .model = true,
         .laser = false,
         .leftPlace = 0,
         .expected = Holder::Left},
        {.what = "left laser shown",
         .connected = true,
         .model = false,
         .laser = true,
         .leftPlace = 0,
         .expected = Holder::Left},
        {.what = "left hidden",
         .connected = true,
         .model = false,
         .laser = false,
         .leftPlace = 0,
         .expected = Holder::Right},
        {.what = "left holder alone and hidden",
         .connected = true,
         .model = true,
         .laser = true,
         .leftPlace = 1,
         .expected = Holder::Right},
        {.what = "left holder without a parent",
         .connected = true,
         .model = true,
         .laser = true,
         .leftPlace = 2,
         .expected = Holder::Right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildScene();
        Give("Key", 1);
        // The connection is decided first: without a remote the gaze holder is used even though
        // the left model and laser are both on.
        hub->isControllerConnected = c.connected;
        leftModel->SetActive(c.model);
        leftLaser->SetActive(c.laser);
        // The left hand counts as in use when something beside its holder is shown. Here the
        // holder is alone under a new parent and hidden itself, so the right hand is used although
        // the left model and laser are still on.
        if (c.leftPlace == 1) {
            leftHolder->transform()->SetParent(GameObject::Create("Bare", rig->transform())->transform());
            leftHolder->SetActive(false);
        } else if (c.leftPlace == 2) {
            // A root object has no parent whose children could be looked at; the choice must fall
            // to the right hand without reading one.
            leftHolder->transform()->SetParent(nullptr);
        }
        Transform* t = Icon("Key")->transform();
        const Vector3 worldScale = t->lossyScale();
        GameObject* expected = c.expected == Holder::Gaze ? gaze : c.expected == Holder::Left ? leftHolder : rightHolder;

        Click("Key");
        EXPECT_EQ(t->parent(), expected->transform());
        EXPECT_EQ(t->localPosition, kZero);
        // A hand holder shows the icon at half its world size, 1.0 to 0.5, while the gaze holder
        // keeps it.
        const float factor = c.connected ? 0.5f : 1.0f;
        EXPECT_NEAR(t->lossyScale().x, worldScale.x * factor, 1e-5f);
        inv->ResetCurrentlySelectedItem();
        // The put-back has to undo the halving too; otherwise each pick with a remote would shrink
        // the icon further.
        EXPECT_EQ(t->localScale, Vector3(2.0f));
    }
}

TEST_F(InventoryHandTest, MissingHoldersLeaveTheIconInItsSlot) {
    Give("Key", 1);
    hub->isControllerConnected = true;
    // With every holder null the item still counts as selected, but its icon has nowhere to go and
    // must not be moved at all.
    inv->currentlySelectedItemObject = nullptr;
    inv->currentlySelectedItemObjectLeftController = nullptr;
    inv->currentlySelectedItemObjectRightController = nullptr;
    Click("Key");
    EXPECT_EQ(inv->SelectedItem(), "Key");
    EXPECT_EQ(Icon("Key")->transform()->parent(), layout->transform());
    // Key is item 1 of the fixture's list, which puts its slot at x = 1.
    EXPECT_EQ(Icon("Key")->transform()->localPosition, Vector3(1.0f, 1.0f, 0.0f)) << "not moved to the slot's origin";
    inv->ResetCurrentlySelectedItem();
    EXPECT_EQ(Icon("Key")->transform()->localPosition, Vector3(1.0f, 1.0f, 0.0f));
}

TEST_F(InventoryHandTest, SingingShellSingsWhileHeld) {
    Give("SingingShell", 1);
    Click("SingingShell");
    EXPECT_TRUE(shellSound->isPlaying());
    // The clip has a length of 4, so it is not expected to end within this frame; the silence
    // below comes from the put-back.
    Frame();
    inv->ResetCurrentlySelectedItem();
    EXPECT_FALSE(shellSound->isPlaying());
}

// ---- using an item on the world ----

TEST_F(InventoryUseTest, OnlyTheItemInTheHandIsUsed) {
    struct Case {
        const char* what;
        const char* inHand;  // "" for an empty hand
        const char* used;
        int consume;  // -1: the one-argument form
        bool result;
        std::map<std::string, int> countsAfter;
    };
    // A use normally takes one of the item, as with Key going from 2 to 1. The orb stays even when
    // consuming is asked for, the lamp stays when it is not, and a used water bottle turns into an
    // empty one. A failed use changes no count.
    const Case cases[] = {
        {"empty hand", "", "WaterBottle", -1, false, {{"WaterBottle", 1}, {"EmptyBottle", 0}}},
        {"another item held", "Key", "WaterBottle", -1, false, {{"WaterBottle", 1}, {"Key", 2}, {"EmptyBottle", 0}}},
        {"water bottle", "WaterBottle", "WaterBottle", -1, true, {{"WaterBottle", 0}, {"EmptyBottle", 1}}},
        {"the orb is never used up", "PitifulOrb", "PitifulOrb", -1, true, {{"PitifulOrb", 1}}},
        {"the orb, consume asked", "PitifulOrb", "PitifulOrb", 1, true, {{"PitifulOrb", 1}}},
        {"lamp kept", "LavaLamp", "LavaLamp", 0, true, {{"LavaLamp", 1}}},
        {"one key of two", "Key", "Key", -1, true, {{"Key", 1}}},
        {"key consumed", "Key", "Key", 1, true, {{"Key", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildScene();
        Give("WaterBottle", 1);
        Give("PitifulOrb", 1);
        Give("LavaLamp", 1);
        Give("Key", 2);
        const std::string inHand = c.inHand;
        // The empty name stands for an empty hand and has no icon; looking it up would throw.
        if (!inHand.empty()) Click(inHand);

        const bool result = c.consume < 0 ? inv->UseItemInWorld(c.used) : inv->UseItemInWorld(c.used, c.consume == 1);
        EXPECT_EQ(result, c.result);
        for (const auto& [name, count] : c.countsAfter) {
            EXPECT_EQ(Entry(name).numberOfItems, count) << name;
            // Held must agree with the count after every use, so an item that reaches 0 is also no
            // longer held.
            EXPECT_EQ(Entry(name).hasItem, count > 0) << name;
        }
        // A successful use empties the hand even when the item remains, as with the orb or the
        // second key.
        if (c.result) {
            EXPECT_EQ(inv->SelectedItem(), "");
            EXPECT_EQ(Icon(inHand)->transform()->parent(), layout->transform()) << "the icon went back";
        } else {
            EXPECT_EQ(inv->SelectedItem(), inHand) << "a failed use leaves the hand as it was";
        }
    }
}

// ---- opening and closing the bag ----

TEST_F(InventoryBagTest, OpenAndCloseToggleTheBagAndTheWorld) {
    // Pitch, yaw and roll are all non-zero, so the checks below can tell that the bag takes over
    // only the yaw of 90 and stays upright.
    cam->transform()->SetRotation(Euler(30.0f, 90.0f, 10.0f));
    TweenArgs glide;
    glide.to = Vector3(0.0f, 0.0f, 10.0f);
    glide.time = 1.0f;
    glide.easeType = "linear";
    Tween::MoveTo(rig, glide);
    // Lets the linear glide get partway, so that there is a movement to halt when the bag opens.
    Run(0.2f);
    // Long enough to outlast all the runs in this test, so the text can only disappear because
    // closing clears it.
    hub->ShowMessage("Not useful here!", 10.0f);

    inv->ShowInventory(true);
    EXPECT_NEAR(inv->transform()->eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_NEAR(inv->transform()->eulerAngles().x, 0.0f, 1e-3f);
    EXPECT_NEAR(inv->transform()->eulerAngles().z, 0.0f, 1e-3f);
    EXPECT_EQ(LastSound(), "BagOpen");
    EXPECT_TRUE(inv->inventoryOpen);
    EXPECT_TRUE(bag->activeSelf());
    EXPECT_FALSE(carried->activeSelf());
    EXPECT_FALSE(waypoints->activeSelf());
    EXPECT_FALSE(vorrel->activeSelf());
    // Only the collider is switched off here, while the waypoints and Vorrel are deactivated as
    // whole objects.
    EXPECT_FALSE(rock->enabled());
    const Vector3 halted = rig->transform()->position();
    // An unpaused glide of 10 units per second would cover about 3 units in this time, so standing
    // still is a clear result.
    Run(0.3f);
    EXPECT_EQ(rig->transform()->position(), halted) << "the glide waits while the bag is open";
    EXPECT_EQ(hub->messageText->text, "Not useful here!");

    inv->ShowInventory(false);
    EXPECT_EQ(LastSound(), "BagClose");
    EXPECT_FALSE(inv->inventoryOpen);
    EXPECT_FALSE(bag->activeSelf());
    EXPECT_TRUE(carried->activeSelf());
    EXPECT_TRUE(waypoints->activeSelf());
    EXPECT_TRUE(vorrel->activeSelf());
    EXPECT_TRUE(rock->enabled());
    // Closing hides the hint panel by shrinking it to nothing and leaves its active flag alone.
    EXPECT_EQ(hint->transform()->localScale, kZero);
    EXPECT_EQ(hub->messageText->text, "");
    Run(0.1f);
    EXPECT_GT(rig->transform()->position().z, halted.z) << "the glide goes on";
}

TEST_F(InventoryBagTest, OpeningTwiceReplaysAndAHiddenHintPanelKeepsItsScale) {
    hint->SetActive(false);
    inv->ShowInventory(true);
    // A second open is not ignored: it plays the sound again, which gives the history its second
    // entry.
    inv->ShowInventory(true);
    ASSERT_EQ(aud->history().size(), 2u);
    EXPECT_EQ(aud->history()[1].clip, "BagOpen");
    inv->ShowInventory(false);
    // Closing shrinks only an active panel. A hidden one keeps its 30, so it has its full size
    // when it is shown again.
    EXPECT_EQ(hint->transform()->localScale, Vector3(30.0f));
}

TEST_F(InventoryBagTest, HeldIconStaysInTheHandWhenTheBagCloses) {
    Give("Key", 1);
    inv->ShowInventory(true);
    Click("Key");
    // Closing does not empty the hand. The held icon hangs under the gaze holder, outside the bag,
    // so hiding the bag does not hide it.
    inv->ShowInventory(false);
    EXPECT_EQ(inv->SelectedItem(), "Key");
    EXPECT_EQ(Icon("Key")->transform()->parent(), gaze->transform());
}

TEST_F(InventoryBagTest, MissingSceneObjectsAreSkipped) {
    Destroy(rock->gameObject());
    Destroy(hint);
    // Lets the two destructions take effect, so the controller meets references to objects that
    // are gone, next to the plain nulls set below.
    Frame();
    inv->localMenuObjects.push_back(nullptr);
    inv->inventoryBag = nullptr;
    inv->waypoints = nullptr;
    inv->gameScript = nullptr;
    // Without these tags, and with gameScript null, opening the bag has to go on and log the two
    // lines checked at the end.
    cam->tag = "Untagged";
    rig->tag = "Untagged";
    ClearLog();
    inv->ShowInventory(true);
    EXPECT_TRUE(inv->inventoryOpen);
    // What is still there must be switched as usual; a missing object may only skip its own step.
    EXPECT_FALSE(carried->activeSelf());
    inv->ShowInventory(false);
    EXPECT_FALSE(inv->inventoryOpen);
    EXPECT_TRUE(vorrel->activeSelf());
    EXPECT_TRUE(LogContains("no main camera"));
    EXPECT_TRUE(LogContains("no GameController"));
}

TEST_F(InventoryBagTest, MovingHidesTheCarriedObjects) {
    // Moving hides the carried objects without opening the bag, so this is a second path that
    // switches them.
    inv->PlayerMoving(true);
    EXPECT_TRUE(inv->playerMoving);
    EXPECT_FALSE(carried->activeSelf());
    inv->PlayerMoving(false);
    EXPECT_FALSE(inv->playerMoving);
    EXPECT_TRUE(carried->activeSelf());
}

// ---- load ----

TEST_F(InventoryLoadTest, LoadRefreshesPutsBackAndStopsMoving) {
    Give("Key", 1);
    Click("Key");
    inv->PlayerMoving(true);
    // Written straight to the entry, so Wood's icon stays hidden until the announcement below.
    Entry("Wood").hasItem = true;  // what the save manager merges
    Entry("Wood").numberOfItems = 3;

    // One announcement has to do three things: show the new icon, return the held one to the
    // layout and end the moving state.
    KeldSaveManager::OnKeldLoaded.Invoke();
    EXPECT_TRUE(Icon("Wood")->activeSelf());
    EXPECT_EQ(inv->SelectedItem(), "");
    EXPECT_EQ(Icon("Key")->transform()->parent(), layout->transform());
    EXPECT_FALSE(inv->playerMoving);
}

TEST_F(InventoryLoadTest, DisabledControllerDoesNotListen) {
    inv->SetEnabled(false);
    // The entry changes while nobody listens, so the icon stays hidden although Wood is held.
    Entry("Wood").hasItem = true;
    KeldSaveManager::OnKeldLoaded.Invoke();
    EXPECT_FALSE(Icon("Wood")->activeSelf());
    // Enabling has to subscribe again, or the second announcement would be missed like the first.
    inv->SetEnabled(true);
    KeldSaveManager::OnKeldLoaded.Invoke();
    EXPECT_TRUE(Icon("Wood")->activeSelf());
}

}  // namespace
}  // namespace keld
