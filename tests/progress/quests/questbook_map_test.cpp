/*
 * Tests the quest book: first its map, with state icons, item icons and collectable pieces, then
 * the opening and closing of the book itself. Map tests build a level through Level, act on it,
 * and in several cases save and build it again to see what survives. Book tests use a smaller
 * scene without saving, put together by Build. Delays and flights are followed by advancing time
 * with Frame and Run, so the order of those calls and the assertions between them matters.
 */
#include <gtest/gtest.h>

#include "platform/analytics.h"
#include "platform/physics.h"
#include "platform/preferences.h"
#include "platform/render.h"
#include "progress/inventory/basic_world_item.h"
#include "progress/inventory/local_menu_controller.h"
#include "progress/quests/map_item.h"
#include "progress/quests/map_piece_w.h"
#include "progress/save/save_scene_fixture.h"

namespace keld {
namespace {

using test::LevelSpec;

class QuestbookMapTest : public test::SaveSceneTest {
protected:
    // The fixture's level with `icons` state icons ("DieIcon", "GhostIcon",
    // "BlockBreakIcon"; the last authored off) on its map, and `more`.
    void Level(int icons, std::function<void()> more = {}, int savedStates = 2) {
        // The number of icons and the length of the state list are set separately, so a test can
        // make them disagree: Level(3, {}, 1) puts three icons on a map whose list has one entry.
        LevelSpec level;
        level.mapIcons = savedStates;
        // Both arguments are captured by value, so the callback stays usable even if it is kept
        // after Level returns.
        level.extra = [this, icons, more] {
            // Three names are available, so icons must not exceed 3.
            const char* names[] = {"DieIcon", "GhostIcon", "BlockBreakIcon"};
            for (int i = 0; i < icons; ++i) {
                GameObject* icon = GameObject::Create(names[i], book->transform());
                icon->SetActive(i < 2);
                map->stateChangingImages.emplace_back(icon);
            }
            if (more) more();
        };
        BuildLevel(level);
        Frame();
    }
    GameObject* Icon(const std::string& name) const {
        // Entries are tested before use because a reference in the list may be empty. An unknown
        // name gives null, which the callers do not check, so they ask only for icons that Level
        // created.
        for (const auto& icon : map->stateChangingImages)
            if (icon && icon->name == name) return icon.get();
        return nullptr;
    }
};

TEST_F(QuestbookMapTest, GridPicksThePieceByStrictBoundsAfterScaleAndOffset) {
    // Nine pieces in rows of three, from 0 at the top left through 4 in the centre to 8 at the
    // bottom right.
    Level(0, [this] {
        for (int i = 0; i < 9; ++i)
            map->mapPieces.push_back({"Piece" + std::to_string(i), GameObject::Create("Piece" + std::to_string(i), book->transform())});
    });
    struct Case {
        float k;
        Vector2 offset;
        Vector2 world;
        int piece;  // -1: the map itself
    };
    // The cells meet at -140 and 140 and the grid ends at 420 either way. A point exactly on a
    // line belongs to no piece, so 419 gives a corner but 140 and 420 give the map itself. With k
    // 2, x 100 becomes 200 and lands in the right column, piece 5; an offset of -100 brings it
    // back to 100, in the middle, piece 4.
    const Case cases[] = {
        {1, {0, 0}, {200, 300}, 2},     {1, {0, 0}, {0, 0}, 4},         {1, {0, 0}, {140, 0}, -1},
        {1, {0, 0}, {0, -140}, -1},     {1, {0, 0}, {-419, 419}, 0},    {1, {0, 0}, {419, -419}, 8},
        {1, {0, 0}, {-200, -200}, 6},   {1, {0, 0}, {0, -200}, 7},      {1, {0, 0}, {-300, 0}, 3},
        {1, {0, 0}, {420, 0}, -1},      {1, {0, 0}, {500, 0}, -1},      {2, {0, 0}, {100, 0}, 5},
        {2, {-100, 0}, {100, 0}, 4},    {0.5f, {0, 300}, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        // The lookup reads scale and offset from the map, not from its arguments, so both must be
        // set before each call.
        map->conversionMultiplier = c.k;
        map->xzOffset = c.offset;
        Transform* got = map->ParentRectBaseOnpositions(c.world);
        Transform* want = c.piece < 0 ? map->transform() : map->mapPieces[c.piece].mapPiece->transform();
        EXPECT_EQ(got, want) << "world (" << c.world.x << ", " << c.world.y << ") k " << c.k;
    }
}

TEST_F(QuestbookMapTest, StateIconSwitchedOffStaysOffAfterSaveAndReload) {
    // The state list starts with no entries, so the two values checked below have to come from the
    // icons themselves.
    Level(2, {}, 0);
    map->ChangeImageActiveState("DieIcon", false);
    // An unknown name must change nothing: the list still has two entries afterwards.
    map->ChangeImageActiveState("NoSuchIcon", false);
    EXPECT_FALSE(Icon("DieIcon")->activeSelf());
    EXPECT_EQ(map->stateOfChangingImages, (std::vector<bool>{false, true}));
    manager->Save();
    // Level creates DieIcon switched on, so finding it off after the reload proves the state came
    // from the save. Icon looks it up afresh, since the earlier object belongs to the old level.
    Reload();
    Frame();
    EXPECT_FALSE(Icon("DieIcon")->activeSelf());
    EXPECT_TRUE(Icon("GhostIcon")->activeSelf());
}

TEST_F(QuestbookMapTest, ShorterSavedArrayIsFilledWithTheIconsOwnStates) {
    Level(1, {}, 1);
    map->ChangeImageActiveState("DieIcon", false);
    manager->Save();
    // Two icons were added to the map since the save; the authored list did not grow.
    Level(3, {}, 1);
    // Only the first value is from the save. The other two are the states the icons were created
    // with: GhostIcon on, BlockBreakIcon off.
    EXPECT_EQ(map->stateOfChangingImages, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(Icon("DieIcon")->activeSelf());
    EXPECT_TRUE(Icon("GhostIcon")->activeSelf());
    map->ChangeImageActiveState("BlockBreakIcon", true);  // beyond the saved list: no fault
    EXPECT_TRUE(Icon("BlockBreakIcon")->activeSelf());
}

TEST_F(QuestbookMapTest, ItemIconsComeHalfASecondInAndGoWithTheItem) {
    MapItem* loose = nullptr;
    MapItem* taken = nullptr;
    GameObject* piece = nullptr;
    Level(0, [&] {
        GameObject* templ = GameObject::Create("Template", book->transform());
        map->itemTemplate = templ->AddComponent<Image>();
        piece = GameObject::Create("Piece4", book->transform());
        // Two items that differ in one respect: Wood lies loose and Bottle is in the bag, which
        // must keep it off the map.
        for (auto [name, inBag] : {std::pair{"Wood", false}, std::pair{"Bottle", true}}) {
            GameObject* go = GameObject::Create(name);
            go->transform()->SetPosition(Vector3(10.0f, 0.0f, 20.0f));
            auto* item = go->AddComponent<BasicWorldItem>();
            item->inInventory = inBag;
            auto* icon = go->AddComponent<MapItem>();
            icon->map = map;
            icon->item = item;
            icon->parentMapPiece = piece->transform();
            (inBag ? taken : loose) = icon;
        }
    });
    // Set after the level is built but before the icon appears, so these values apply to it. World
    // x 10 gives 10 * 2 + 5 = 25 and world z 20 gives 40; adding the offset before scaling would
    // give 30 for x.
    map->conversionMultiplier = 2.0f;
    map->xzOffset = Vector2(5.0f, 0.0f);
    EXPECT_TRUE(LogContains("FormWood"));
    EXPECT_TRUE(map->items.empty());
    Run(0.5f);
    // One icon, for Wood alone. The assertion stops the test here on failure, since the next line
    // reads the first entry.
    ASSERT_EQ(map->items.size(), 1u);
    Image* icon = map->items[0].get();
    EXPECT_EQ(icon->gameObject()->name, "WoodIcon");
    EXPECT_EQ(icon->transform()->parent(), piece->transform());
    EXPECT_EQ(AnchoredPosition(*icon->transform()) , Vector2(25.0f, 40.0f)) << "placed under the map, then moved keeping its place";
    (void)taken;

    // A vision under way keeps the icon; otherwise hiding the item removes it.
    PlayerPrefs::SetString("visionpoint", "Cave");
    loose->gameObject()->SetActive(false);
    EXPECT_EQ(map->items.size(), 1u);
    // Switched on again so that the next SetActive(false) is a real change; removal is tied to the
    // moment the object goes off.
    loose->gameObject()->SetActive(true);
    PlayerPrefs::SetString("visionpoint", "");
    loose->gameObject()->SetActive(false);
    EXPECT_TRUE(LogContains("Vision Point Nill"));
    EXPECT_TRUE(map->items.empty());
}

TEST_F(QuestbookMapTest, MapPieceWithinReachFliesIntoTheBookAndStaysFoundAfterReloadWithItsFarCopy) {
    MapPieceW* pickup = nullptr;
    GameObject* piece = nullptr;
    GameObject* far = nullptr;  // the far copy's holder
    GameObject* copy = nullptr;
    // The lambda captures the locals by reference and is run for both levels. After the second run
    // the pointers name the new objects, and those of the first level must no longer be used.
    auto build = [&] {
        piece = GameObject::Create("NorthPiece", book->transform());
        piece->SetActive(false);
        map->mapPieces.push_back({"North", piece});
        // The scrap hangs under a holder because the holder is what disappears once the scrap has
        // been collected.
        GameObject* holder = GameObject::Create("MapScrap");
        GameObject* go = GameObject::Create("Scrap", holder->transform());
        go->transform()->SetPosition(Vector3(0.0f, 0.0f, 10.0f));
        pickup = go->AddComponent<MapPieceW>();
        pickup->map = map;
        pickup->mapPieceName = "North";
        pickup->collider = go->AddComponent<BoxCollider>();
        pickup->player = GameObject::Find("Player")->transform();
        pickup->inventoryController = bag;
        auto* bookBox = book->AddComponent<BoxCollider>();
        pickup->questbookCollider = bookBox;
        // Names pickedUp as the field to be saved, which the checks after the second Level call
        // depend on.
        go->AddComponent<KeldSavedItem>()->objectsToSave = {{"pickedUp", "System.Boolean", "False", "MapPieceW"}};
        far = GameObject::Create("ScrapFar");
        far->AddComponent<BoxCollider>();
        // The controller sits on the child while the collider is on the parent, so hiding the far
        // copy has to reach upwards from the controller's own object.
        copy = GameObject::Create("Copy", far->transform());
        copy->AddComponent<MapPieceLODController>()->script = pickup;
    };
    Level(0, build);
    EXPECT_TRUE(far->activeSelf()) << "a piece not found keeps its far copy";
    EXPECT_TRUE(far->GetComponent<Collider>()->enabled());
    // Beyond reach: nothing.
    pickup->transform()->SetPosition(Vector3(0.0f, 0.0f, 10.01f));
    pickup->pointerEnter = true;
    pickup->OnPointerDown();
    Frame();
    EXPECT_FALSE(pickup->pickedUp);
    // The limit of reach includes 10: a press at 10.01 did nothing, and this one is accepted.
    pickup->transform()->SetPosition(Vector3(0.0f, 0.0f, 10.0f));
    pickup->OnPointerDown();
    Frame();
    // These effects are immediate and do not wait for the flight. With its collider off, the scrap
    // cannot be hit again on the way.
    EXPECT_TRUE(pickup->pickedUp);
    EXPECT_TRUE(piece->activeSelf());
    EXPECT_FALSE(pickup->collider->enabled());
    Run(2.9f);
    EXPECT_TRUE(pickup->transform()->parent()->gameObject()->activeSelf()) << "still in flight";
    Run(2.0f);
    EXPECT_FALSE(GameObject::Find("MapScrap"));
    // The far copy follows when it is next enabled (its level of detail switching in).
    EXPECT_TRUE(far->activeSelf());
    // The pickup has already revealed the piece, so it is hidden by hand; otherwise the last check
    // of this group would pass without the copy doing anything. Switching the copy off and on then
    // makes it enabled anew.
    piece->SetActive(false);
    copy->SetActive(false);
    copy->SetActive(true);
    EXPECT_FALSE(far->activeSelf());
    EXPECT_FALSE(far->GetComponent<Collider>()->enabled());
    EXPECT_TRUE(piece->activeSelf()) << "the copy reveals the piece too";

    manager->Save();
    // The build function hides the piece and resets the pickup, so what follows can only come from
    // the loaded pickedUp.
    Level(0, build);
    EXPECT_TRUE(pickup->pickedUp);
    EXPECT_TRUE(piece->activeSelf());
    EXPECT_FALSE(pickup->transform()->parent()->gameObject()->activeSelf());
    EXPECT_FALSE(far->activeSelf()) << "and from the start after a load";
    EXPECT_FALSE(far->GetComponent<Collider>()->enabled());
}

class QuestbookTest : public test::EngineTest {
protected:
    // The scene name matters beyond loading: it ends the name of the event sent on opening, and
    // "Introduction" sends none.
    void Build(const std::string& scene) {
        engine->BeginScene(scene);
        GameObject* rig = GameObject::Create("Player");
        rig->tag = "Player";
        rig->AddComponent<SphereCollider>();
        bag = GameObject::Create("Bag", rig->transform())->AddComponent<InventoryController>();
        bag->waypoints = GameObject::Create("Waypoints");
        looseCollider = GameObject::Create("Door")->AddComponent<BoxCollider>();
        // Off before the book opens, to show that closing switches listed colliders on whatever
        // their earlier state. The hidden menu object below is the contrast: it must come back as
        // it was.
        looseCollider->SetEnabled(false);
        bag->otherCollidersToDisableList.emplace_back(looseCollider);
        GameObject* bookObject = GameObject::Create("QuestBook", rig->transform());
        bookObject->transform()->localPosition = Vector3(1.0f, 0.0f, 0.0f);
        book = bookObject->AddComponent<Questbook>();
        book->collider = bookObject->AddComponent<BoxCollider>();
        book->inventoryController = bag;
        book->localMenuController = GameObject::Create("Menu")->AddComponent<LocalMenuController>();
        book->leftPageCanvas = GameObject::Create("Left", bookObject->transform());
        book->rightPageCanvas = GameObject::Create("Right", bookObject->transform());
        book->leftPageCanvas->SetActive(false);
        book->rightPageCanvas->SetActive(false);
        shown = GameObject::Create("Torch");
        hidden = GameObject::Create("Lamp");
        hidden->SetActive(false);
        book->otherLocalMenuObjects = {shown, hidden};
        book->openedPosition = Vector3(0.0f, 0.5f, 2.0f);
        book->openedScale = Vector3(3.0f);
        book->openedRotation = Vector3(0.0f, 90.0f, 0.0f);
        GameObject* volume = GameObject::Create("BookStand");
        // Far from the player, so no contact arises by itself and the test delivers OnTriggerEnter
        // by hand.
        volume->transform()->SetPosition(Vector3(50.0f, 0.0f, 0.0f));
        volume->AddComponent<BoxCollider>()->isTrigger = true;
        controller = volume->AddComponent<QuestbookController>();
        controller->questbook = bookObject;
        controller->inventoryController = bag;
        engine->EndScene();
        Frame();
    }
    InventoryController* bag = nullptr;
    BoxCollider* looseCollider = nullptr;
    Questbook* book = nullptr;
    QuestbookController* controller = nullptr;
    GameObject* shown = nullptr;
    GameObject* hidden = nullptr;
};

TEST_F(QuestbookTest, OpensFromItsClosedPoseAndClosesBackRestoringTheWorld) {
    // Has to be set before Build, because with the tutorial unfinished the book starts hidden, as
    // the introduction test shows.
    PlayerPrefs::SetString("TutorialFinished", "true");
    Build("Quarnel");
    ASSERT_TRUE(book->gameObject()->activeSelf());
    book->OnPointerDown();
    EXPECT_TRUE(book->isOpened);
    EXPECT_TRUE(book->leftPageCanvas->activeSelf());
    EXPECT_FALSE(book->collider->enabled());
    EXPECT_FALSE(book->localMenuController->shouldUpdateRotation);
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_FALSE(bag->waypoints->activeSelf());
    book->OnPointerDown();  // an open book ignores presses
    EXPECT_TRUE(book->isOpened);
    // Leaves the movement time to end, so the pose can be compared with openedPosition and
    // openedScale almost exactly.
    Run(0.6f);
    EXPECT_NEAR(book->transform()->localPosition.z, 2.0f, 1e-4f);
    EXPECT_NEAR(book->transform()->localScale.x, 3.0f, 1e-4f);
    // One event although the book was pressed twice, since the second press found it open.
    ASSERT_EQ(Analytics::Sent().size(), 1u);
    EXPECT_EQ(Analytics::Sent()[0].name, "QuestbookOpenedQuarnel");

    book->ChangeOpenState(false);
    Run(0.6f);
    EXPECT_FALSE(book->isOpened);
    // Back at the local position Build gave it, (1, 0, 0), so the closed pose must be remembered
    // before the book moves.
    EXPECT_NEAR(book->transform()->localPosition.x, 1.0f, 1e-4f);
    EXPECT_NEAR(book->transform()->localPosition.z, 0.0f, 1e-4f);
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_FALSE(hidden->activeSelf()) << "hidden before opening, hidden after";
    EXPECT_TRUE(looseCollider->enabled()) << "listed colliders all come back on";
    EXPECT_FALSE(book->collider->enabled()) << "closed with enableCollider false";
    EXPECT_FALSE(book->leftPageCanvas->activeSelf());
    book->ChangeOpenState(true);
    EXPECT_EQ(Analytics::Sent().size(), 2u) << "one event per opening";
}

TEST_F(QuestbookTest, IntroductionOpeningSendsNoEventAndTheBookWaitsForThePlayer) {
    Build("Introduction");
    EXPECT_FALSE(book->gameObject()->activeSelf()) << "tutorial unfinished: hidden";
    const std::size_t before = bag->localMenuObjects.size();
    // Two entries by the player and one by another collider must add two menu objects in all, so
    // the door's collider contributes nothing.
    for (int i = 0; i < 2; ++i) controller->OnTriggerEnter(GameObject::Find("Player")->GetComponent<Collider>());
    controller->OnTriggerEnter(looseCollider);  // not the player
    EXPECT_TRUE(book->gameObject()->activeSelf());
    EXPECT_EQ(bag->localMenuObjects.size(), before + 2);
    book->ChangeOpenState(true);
    EXPECT_TRUE(book->isOpened);
    EXPECT_TRUE(Analytics::Sent().empty());
}

}  // namespace
}  // namespace keld
