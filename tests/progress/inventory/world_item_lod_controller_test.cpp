/*
 * Pairs a world item with a separate low-detail copy and checks when that copy may be seen. The
 * controller sits on the child and acts on its parent, which carries the collider, so a hidden
 * copy can no longer be hit by the pointer either. It looks at the item in its enable step and
 * again in its start step, and the tests change the item's state between the two to tell them
 * apart.
 */
#include "progress/inventory/world_item_lod_controller.h"

#include <string>

#include "platform/render.h"
#include "progress/inventory/piece_of_wood_w.h"
#include "progress/inventory/world_item_fixture.h"

namespace keld {
namespace {

// An item's level-of-detail copy: WLOD_<item> (sphere collider) > Copy
// (WorldItemLODController, mesh renderer switched off).
class WorldItemLODControllerTest : public test::WorldItemFixture {
protected:
    // The parent stays inactive until the item and the renderer are in place, so the enable step
    // finds a complete copy. A null item is allowed and gives a copy with nothing to mirror.
    WorldItemLODController* MakeCopy(WorldItem* item, bool active = true) {
        GameObject* lod = GameObject::Create("WLOD_" + (item ? item->gameObject()->name : std::string("none")));
        lod->SetActive(false);
        lod->AddComponent<SphereCollider>();
        GameObject* copy = GameObject::Create("Copy", lod->transform());
        auto* mirror = copy->AddComponent<WorldItemLODController>();
        // The mesh starts switched off, so finding it on later proves that the controller did it.
        copy->AddComponent<MeshRenderer>()->enabled = false;
        mirror->script = item;
        if (active) lod->SetActive(true);
        return mirror;
    }
    static GameObject* Lod(const WorldItemLODController* c) { return c->transform()->parent()->gameObject(); }
    static bool MeshShown(const WorldItemLODController* c) { return c->GetComponent<MeshRenderer>()->enabled; }
};

TEST_F(WorldItemLODControllerTest, CopyOfATakenItemIsHidden) {
    auto* item = MakeItem<PieceOfWoodW>("Wood", "PieceOfWood", 3.0f, [](PieceOfWoodW& w) { w.inInventory = true; });

    // Enabled with the item already taken: its holder and the copy itself go.
    auto* enabled = MakeCopy(item);
    EXPECT_FALSE(Lod(enabled)->activeSelf());
    EXPECT_FALSE(Lod(enabled)->GetComponent<Collider>()->enabled());
    EXPECT_FALSE(enabled->gameObject()->activeSelf());

    // Taken between its enable and start steps: the start step hides the holder only.
    item->inInventory = false;
    auto* started = MakeCopy(item);
    // The item was not taken during the enable step, so the copy is still up. The flag set next
    // can only be noticed by the start step in the following frame.
    EXPECT_TRUE(Lod(started)->activeSelf());
    item->inInventory = true;
    Frame(kDt);
    EXPECT_FALSE(Lod(started)->activeSelf());
    EXPECT_FALSE(Lod(started)->GetComponent<Collider>()->enabled());
    EXPECT_TRUE(started->gameObject()->activeSelf());
}

TEST_F(WorldItemLODControllerTest, OrbFragmentCopyShowsOnlyWithTheMagnet) {
    for (bool magnet : {false, true}) {
        SCOPED_TRACE(magnet ? "magnet held" : "no magnet");
        // Flag and number are set together so that the entry is consistent whichever of the two
        // the magnet check reads.
        inv->inventoryItems[static_cast<std::size_t>(EntryOf("OrbMagnet"))].hasItem = magnet;
        inv->inventoryItems[static_cast<std::size_t>(EntryOf("OrbMagnet"))].numberOfItems = magnet ? 1 : 0;
        // Both items are plain WorldItems with the same hint entry. The object's name alone marks
        // this one as a fragment.
        auto* fragment = MakeItem<WorldItem>("OrbFragment2", "Key", 3.0f);
        auto* copy = MakeCopy(fragment);
        // No frame has run since the copy was made, so the enable step has to decide this. The
        // parent stays active either way: without the magnet only the mesh is missing.
        EXPECT_EQ(MeshShown(copy), magnet);
        EXPECT_TRUE(Lod(copy)->activeSelf());

        // Any other item's copy is left as the scene made it.
        auto* other = MakeCopy(MakeItem<WorldItem>("Stone", "Key", 3.0f));
        EXPECT_FALSE(MeshShown(other));
    }
}

TEST_F(WorldItemLODControllerTest, CopyWithoutItsItemIsLeftAlone) {
    // With no item the controller logs the fact and changes nothing, both on enable and in the
    // frame that runs its start step.
    auto* copy = MakeCopy(nullptr);
    Frame(kDt);
    EXPECT_TRUE(Lod(copy)->activeSelf());
    EXPECT_TRUE(LogContains("WorldItemLODController has no item to mirror"));
}

}  // namespace
}  // namespace keld
