/*
 * Drives the inventory controller by clicking icons and checks crafting, the choice of the area
 * that holds a picked icon, and a bag built from JSON. In the crafting tests the first click picks
 * an icon up and the second tries it against the recipes, after which counts, icon placement and
 * the last sound are compared. Table cases rebuild the scene on each pass, so pointers such as inv
 * and layout must be read again after BuildScene. The content test makes its own scene and calls
 * the controller by method name through the type registry.
 */
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/content.h"
#include "platform/headset.h"
#include "progress/inventory/inventory_fixture.h"

namespace keld {
namespace {

using CraftingTest = test::InventoryFixture;
using InventoryHandAreaTest = test::InventoryFixture;
using InventoryContentTest = test::EngineTest;

TEST_F(CraftingTest, RecipeFoundInEitherOrder) {
    struct Case {
        const char* what;
        bool firstItemNotConsumed;
        const char* held;
        const char* clicked;
        int wood, rope, raft;
    };
    // The recipe is authored as (Wood, Rope) -> Raft.
    const Case cases[] = {
        {"both used, authored order", false, "Wood", "Rope", 0, 0, 1},
        {"both used, reversed order", false, "Rope", "Wood", 0, 0, 1},
        {"first kept, authored order", true, "Wood", "Rope", 1, 0, 1},
        {"first kept, reversed order", true, "Rope", "Wood", 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildScene();
        // The first recipe matches neither item, so the search has to go past it. The keep flag
        // belongs to the first name in the recipe, not to the icon picked up first: with Rope held
        // and Wood clicked, Wood still stays at 1 and Rope drops to 0.
        inv->recipesList->recipes = {Recipe({"Key", "Coins"}, false, "Nothing"),
                                     Recipe({"Wood", "Rope"}, c.firstItemNotConsumed, "Raft")};
        Give("Wood", 1);
        Give("Rope", 1);
        Transform* held = Icon(c.held)->transform();
        // Recorded before the first click so that the icon's place after crafting can be compared
        // with where it was before being picked up.
        const Vector3 slot = held->localPosition;

        Click(c.held);
        Click(c.clicked);
        EXPECT_EQ(Entry("Wood").numberOfItems, c.wood);
        EXPECT_EQ(Entry("Wood").hasItem, c.wood > 0);
        EXPECT_EQ(Entry("Rope").numberOfItems, c.rope);
        EXPECT_FALSE(Entry("Rope").hasItem);
        EXPECT_EQ(Entry("Raft").numberOfItems, c.raft);
        EXPECT_TRUE(Icon("Raft")->activeSelf());
        EXPECT_EQ(inv->SelectedItem(), "");
        EXPECT_EQ(held->parent(), layout->transform());
        // Wood and Rope are siblings in the same layout, yet index 0 is expected whichever was
        // held. A returned icon therefore goes to the front of the layout, while its local
        // position is the old one.
        EXPECT_EQ(held->GetSiblingIndex(), 0);
        EXPECT_EQ(held->localPosition, slot);
        EXPECT_TRUE(held->gameObject()->GetComponent<Collider>()->enabled());
        // Calling back() on an empty history would be undefined, so the test stops here if no
        // sound was played.
        ASSERT_FALSE(aud->history().empty());
        EXPECT_EQ(aud->history().back().clip, "CraftSuccess");
        EXPECT_FLOAT_EQ(aud->history().back().volume, 0.2f);
    }
}

TEST_F(CraftingTest, NoRecipePlaysTheFailSoundAndUsesNothing) {
    struct Case {
        const char* what;
        std::function<void(InventoryController&)> recipes;
    };
    // A recipe counts only when it has exactly two names and both match. The three-name case
    // contains Wood and Rope and must still fail, and a null recipe list has to end in the same
    // fail sound rather than a crash.
    const Case cases[] = {
        {"no matching pair", [](auto& c) { c.recipesList->recipes = {Recipe({"Wood", "Key"}, false, "Raft")}; }},
        {"one-name recipe", [](auto& c) { c.recipesList->recipes = {Recipe({"Wood"}, false, "Raft")}; }},
        {"three-name recipe", [](auto& c) { c.recipesList->recipes = {Recipe({"Wood", "Rope", "Key"}, false, "Raft")}; }},
        {"no recipe asset", [](auto& c) { c.recipesList = nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildScene();
        c.recipes(*inv);
        Give("Wood", 1);
        Give("Rope", 1);

        Click("Wood");
        Click("Rope");
        EXPECT_TRUE(inv->HasItem("Wood", 1));
        EXPECT_TRUE(inv->HasItem("Rope", 1));
        EXPECT_FALSE(inv->HasItem("Raft"));
        EXPECT_EQ(inv->SelectedItem(), "") << "the held icon went back";
        EXPECT_EQ(Icon("Wood")->transform()->parent(), layout->transform());
        EXPECT_EQ(Icon("Rope")->transform()->parent(), layout->transform()) << "the clicked icon never moved";
        ASSERT_FALSE(aud->history().empty());
        EXPECT_EQ(aud->history().back().clip, "CraftFail");
        EXPECT_FLOAT_EQ(aud->history().back().volume, 0.2f);
    }
}

TEST_F(CraftingTest, NewCraftSoundReplacesTheRunningOne) {
    inv->recipesList->recipes = {Recipe({"Wood", "Rope"}, true, "Raft")};
    Give("Wood", 1);
    Give("Rope", 1);
    Give("Key", 1);

    // Counting only the Run calls, the fail clip would end at 0.5 s, while the success clip starts
    // at 0.2 s and ends at 1.2 s. The first volume check falls at 0.7 s, after the fail clip's end
    // but during the success clip, and the second at 1.3 s, when the volume must be back to 1.
    Click("Wood");
    Click("Key");  // fail: 0.5 s clip
    Run(0.2f);
    Click("Wood");
    Click("Rope");  // success: 1 s clip, stops the fail sequence
    Run(0.5f);
    EXPECT_FLOAT_EQ(aud->volume, 0.2f) << "the stopped fail sequence does not restore the volume";
    Run(0.6f);
    EXPECT_FLOAT_EQ(aud->volume, 1.0f);
    EXPECT_EQ(aud->history().back().clip, "CraftSuccess");
}

TEST_F(InventoryHandAreaTest, HeldItemAreaFollowsTheConnectedRemote) {
    struct Case {
        const char* what;
        HeadsetController connect;
        bool withLeftHolder;
        const char* expected;
    };
    // The left remote wins when both are connected. The last case connects both but clears the
    // left holder, so the choice falls through to the right one; without remotes the gaze holder
    // is used.
    const Case cases[] = {
        {"no remote", HeadsetController::None, true, "GazeHolder"},
        {"left remote", HeadsetController::LeftRemote, true, "LeftHolder"},
        {"both remotes", HeadsetController::Remotes, true, "LeftHolder"},
        {"right remote", HeadsetController::RightRemote, true, "RightHolder"},
        {"left remote, no left holder", HeadsetController::Remotes, false, "RightHolder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildScene();
        // Both remotes are disconnected first so that the previous case's connection does not
        // carry over. The None case then connects nothing.
        Headset::Script().Disconnect(HeadsetController::Remotes);
        if (HasAny(c.connect)) Headset::Script().Connect(c.connect);
        if (!c.withLeftHolder) inv->currentlySelectedItemObjectLeftController = nullptr;
        Frame();  // the runtime samples the connection
        Transform* area = inv->GetSelectedItemAreaTranform();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->gameObject()->name, c.expected);
    }
    // With every holder cleared the lookup must return null, whatever remotes the last case left
    // connected.
    inv->currentlySelectedItemObject = nullptr;
    inv->currentlySelectedItemObjectLeftController = nullptr;
    inv->currentlySelectedItemObjectRightController = nullptr;
    EXPECT_EQ(inv->GetSelectedItemAreaTranform(), nullptr);
}

// The scene's icons reach the controller by name; its list and recipes come from content.
TEST_F(InventoryContentTest, SceneContentBuildsAWorkingBag) {
    // Raft carries no hasItem or count, so its icon must start inactive. Object references are
    // written as names or paths, and "Rock" has to resolve to the collider on that object because
    // the field is a list of colliders.
    const Json scene = Json::parse(R"({"objects": [
        {"name": "VRMain", "tag": "Player", "children": [
            {"name": "Inventory",
             "components": [
                {"type": "AudioSource"},
                {"type": "InventoryController", "fields": {
                    "inventoryBag": "VRMain/Inventory/Bag",
                    "localMenuObjects": ["VRMain/CarriedBag"],
                    "otherCollidersToDisableList": ["Rock"],
                    "currentlySelectedItemObject": "VRMain/Gaze",
                    "recipesList": {"recipes": [
                        {"neededItems": ["Wood", "Rope"], "firstItemNotConsumed": true, "craftedItem": "Raft"}]},
                    "craftSuccess": {"name": "CraftSuccess", "length": 1.0},
                    "inventoryItems": [
                        {"itemName": "Coins", "itemDescription": "Shiny", "hasItem": true, "numberOfItems": 12,
                         "itemSceneObject": null, "itemSceneObjectName": "Coins"},
                        {"itemName": "Wood", "hasItem": true, "numberOfItems": 1, "itemSceneObjectName": "Wood"},
                        {"itemName": "Rope", "hasItem": true, "numberOfItems": 1, "itemSceneObjectName": "Rope"},
                        {"itemName": "Raft", "itemSceneObjectName": "Raft"}]}}],
             "children": [{"name": "Bag", "active": false, "children": [{"name": "InventoryLayout", "children": [
                {"name": "Coins"}, {"name": "Wood"}, {"name": "Rope"}, {"name": "Raft"}]}]}]},
            {"name": "Gaze"},
            {"name": "CarriedBag"}]},
        {"name": "Rock", "components": [{"type": "SphereCollider"}]}]})");
    engine->BeginScene("Level");
    const Outcome built = Content::BuildSceneFromJson(scene, "inline");
    ASSERT_TRUE(built.ok) << built.error;
    engine->EndScene();
    Frame();

    auto* inv = GameObject::Find("VRMain/Inventory")->GetComponent<InventoryController>();
    ASSERT_NE(inv, nullptr);
    ASSERT_EQ(inv->inventoryItems.size(), 4u);
    EXPECT_EQ(inv->inventoryItems[0].itemDescription, "Shiny");
    EXPECT_TRUE(inv->HasItem("Coins", 12));
    // The bag is inactive at this point, so the icons are reached through the controller's own
    // reference to it. activeSelf reads an icon's own flag, which is why Coins can be active under
    // an inactive bag.
    Transform* layout = inv->inventoryBag->transform()->Find("InventoryLayout");
    EXPECT_TRUE(layout->Find("Coins")->gameObject()->activeSelf());
    EXPECT_FALSE(layout->Find("Raft")->gameObject()->activeSelf());

    ASSERT_TRUE(TypeRegistry::Call(inv, "ShowInventory", true));
    EXPECT_FALSE(inv->otherCollidersToDisableList.at(0)->enabled());
    // This relies on a lookup by path not returning inactive objects: opening the bag has switched
    // the carried one off.
    EXPECT_FALSE(GameObject::Find("VRMain/CarriedBag"));
    // Rope is picked up first and Wood clicked second, the reverse of the recipe, so keeping Wood
    // shows that the position in the recipe decides.
    ASSERT_TRUE(TypeRegistry::Call(inv, "SelectedItem", Ref<Object>(layout->Find("Rope")->gameObject())));
    ASSERT_TRUE(TypeRegistry::Call(inv, "SelectedItem", Ref<Object>(layout->Find("Wood")->gameObject())));
    EXPECT_TRUE(inv->HasItem("Wood")) << "the recipe's first item is kept";
    EXPECT_FALSE(inv->HasItem("Rope"));
    EXPECT_TRUE(inv->HasItem("Raft"));
    EXPECT_EQ(inv->aud->history().back().clip, "CraftSuccess");
}

}  // namespace
}  // namespace keld
