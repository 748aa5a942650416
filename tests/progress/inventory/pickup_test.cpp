// The plain pickups: what each puts in the bag and what is left at the end of its flight.
#include <functional>
#include <string>

#include "platform/physics.h"
#include "progress/inventory/basic_world_item.h"
#include "progress/inventory/coin_item.h"
#include "progress/inventory/gold_bag.h"
#include "progress/inventory/magic_lamp_w.h"
#include "progress/inventory/metal_rope_w.h"
#include "progress/inventory/piece_of_wood_w.h"
#include "progress/inventory/sand_pile.h"
#include "progress/inventory/tolvite_scroll_w.h"
#include "progress/inventory/two_stones_w.h"
#include "progress/inventory/water_bottle.h"
#include "progress/inventory/world_item_fixture.h"
#include "progress/inventory/wrench_w.h"

namespace keld {
namespace {

using test::WorldItemFixture;

// Where the Rigidbody of a pickup sits: nowhere, on the item itself, or on the parent that holds
// it.
enum class Body { None, Own, OnHolder };

// Returns null for None. OnHolder needs an item that already has a parent. Gravity is off so that
// the body does not sink from its place before the pointer reaches it.
Rigidbody* AddBody(WorldItem& w, Body where) {
    if (where == Body::None) return nullptr;
    GameObject* on = where == Body::Own ? w.gameObject() : w.transform()->parent()->gameObject();
    auto* body = on->AddComponent<Rigidbody>();
    body->useGravity = false;
    return body;
}

class PickupTest : public WorldItemFixture {
protected:
    template <class T>
    WorldItem* Make(Body body, const std::function<void(T&)>& more = {}) {
        // The body is added before the item is first enabled, and the extra setup runs after it.
        // All items here point at the Key hint entry, so a count rising elsewhere shows that
        // inventoryItemNumber does not choose the bag entry to fill.
        return MakeItem<T>("Item", "Key", 3.0f, [&](T& w) {
            AddBody(w, body);
            if (more) more(w);
        });
    }
};

TEST_F(PickupTest, EachPickupFillsItsEntryAndEndsItsFlight) {
    struct Case {
        const char* name;
        std::function<WorldItem*()> make;
        const char* key;
        int added;
        Body body;
        // False for the coin only: its holder stays active after the flight and the item is merely
        // shrunk to almost nothing.
        bool holderHiddenAtEnd;
    };
    const Case cases[] = {
        {"BasicWorldItem", [&] { return Make<BasicWorldItem>(Body::Own, [](BasicWorldItem& w) { w.itemName = "Key"; }); },
         "Key", 1, Body::Own, true},
        {"CoinItem", [&] { return Make<CoinItem>(Body::Own); }, "Coins", 1, Body::Own, false},
        {"GoldBag", [&] { return Make<GoldBag>(Body::None, [&](GoldBag& w) { w.goldAmount = 25; w.invController = inv; }); },
         "Coins", 25, Body::None, true},
        {"TolviteScrollW", [&] { return Make<TolviteScrollW>(Body::OnHolder); }, "TolviteScroll", 1, Body::OnHolder, true},
        {"MagicLampW", [&] { return Make<MagicLampW>(Body::None); }, "MagicLamp", 1, Body::None, true},
        {"MetalRopeW", [&] { return Make<MetalRopeW>(Body::None); }, "MetalRope", 1, Body::None, true},
        {"PieceOfWoodW", [&] { return Make<PieceOfWoodW>(Body::None); }, "PieceOfWood", 1, Body::None, true},
        {"SandPile", [&] { return Make<SandPile>(Body::None); }, "Sand", 1, Body::None, true},
        {"TwoStonesW", [&] { return Make<TwoStonesW>(Body::None); }, "TwoStones", 1, Body::None, true},
        {"WaterBottle", [&] { return Make<WaterBottle>(Body::None); }, "EmptyBottle", 1, Body::None, true},
        {"WrenchW", [&] { return Make<WrenchW>(Body::None); }, "Wrench", 1, Body::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldItem* item = c.make();
        GameObject* holder = Holder(item);
        // The bag is shared by all cases, so counts are compared with the value before the press.
        // The coin leaves Coins at 1, and the gold bag then has to bring it to 26, not 25.
        const int before = Count(c.key);
        AimAndPress(item);
        EXPECT_EQ(Count(c.key), before + c.added);
        EXPECT_TRUE(item->inInventory);
        if (c.body != Body::None) {
            // The search goes from the item upwards, so it finds the body on the item as well as
            // on the holder. It has to be kinematic so that physics does not work against the
            // flight, which moves the transform itself.
            EXPECT_TRUE(item->GetComponentInParent<Rigidbody>()->isKinematic);
        }

        FinishFlight();
        EXPECT_EQ(holder->activeSelf(), !c.holderHiddenAtEnd);
        EXPECT_EQ(Count(c.key), before + c.added);  // the flight adds nothing more
        if (!c.holderHiddenAtEnd) {
            EXPECT_TRUE(item->gameObject()->activeInHierarchy());
            EXPECT_LT(item->transform()->localScale.x, 1e-3f);
        }
        // All items lie at the same spot. The finished one is removed and a frame is run, so that
        // the next item is alone under the pointer.
        Destroy(holder);
        Frame(kDt);
    }
}

TEST_F(PickupTest, CoinAmountsPrefixAncientTitles) {
    // The amount is not set here. A coin has to come out of its start with goldAmountW at 1.
    auto* coin = MakeItem<CoinItem>("Coin", "AncientCoins", 3.0f, [](CoinItem& w) { AddBody(w, Body::Own); });
    EXPECT_EQ(coin->goldAmountW, 1);
    auto* bag = MakeItem<GoldBag>("GoldBag", "AncientCoins", 3.0f, [&](GoldBag& w) {
        w.goldAmount = 25;
        w.invController = inv;
        // The gold bag moves to the other side of the player, still 3 units away, so the coin at
        // +3 cannot stand in the way of the pointer.
        w.transform()->parent()->SetPosition(Vector3(0.0f, 0.0f, -3.0f));
    });
    AimAndPress(bag);
    // The hint entry and the filled entry differ: the panel shows "Ancient Coins" with the amount
    // in front, while the 25 pieces go to "Coins".
    EXPECT_EQ(Count("Coins"), 25);
    EXPECT_EQ(title->text, "25 Ancient Coins");
    EXPECT_EQ(description->text, "Old money.");
}

TEST_F(PickupTest, GoldBagWithoutItsBagFillsThePlayersBag) {
    // invController stays unset, so the item has to fall back on the bag found through the player
    // and log that it did so.
    auto* item = MakeItem<GoldBag>("GoldBag", "Coins", 3.0f, [](GoldBag& w) { w.goldAmount = 7; });
    AimAndPress(item);
    EXPECT_EQ(Count("Coins"), 7);
    EXPECT_TRUE(LogContains("no invController set on the gold bag"));
}

TEST_F(PickupTest, MissingRigidBodyDoesNotStopThePickup) {
    // The missing body costs a log line only. The count still has to rise, so the check for the
    // body must not end the pickup early.
    auto* coin = MakeItem<CoinItem>("Coin", "Coins", 3.0f);
    AimAndPress(coin);
    EXPECT_EQ(Count("Coins"), 1);
    EXPECT_TRUE(LogContains("coin without a Rigidbody"));

    auto* scroll = MakeItem<TolviteScrollW>("Scroll", "TolviteScroll", 3.0f,
                                            [](TolviteScrollW& w) { w.transform()->parent()->SetPosition(Vector3(0, 0, -3)); });
    AimAndPress(scroll);
    EXPECT_EQ(Count("TolviteScroll"), 1);
    EXPECT_TRUE(LogContains("scroll without a Rigidbody"));
}

TEST_F(PickupTest, MagicLampSaysWhenItIsOutOfReach) {
    auto* lamp = MakeItem<MagicLampW>("Lamp", "MagicLamp", 12.0f);
    AimAndPress(lamp);
    EXPECT_EQ(single->text, "Can't Reach! Too Far!");
    EXPECT_EQ(title->text, "");
    // A press from too far away is refused before it is charged, so the full budget of 2 is left
    // for the next try.
    EXPECT_FLOAT_EQ(lamp->budget.timer, 2.0f);
    EXPECT_EQ(Count("MagicLamp"), 0);

    // Reach is measured at the press and not at the start: the same lamp, moved from 12 to 9
    // units, is inside the limit of 10 and is taken.
    lamp->transform()->parent()->SetPosition(Vector3(0.0f, 0.0f, 9.0f));
    AimAndPress(lamp);
    EXPECT_EQ(Count("MagicLamp"), 1);
    EXPECT_EQ(title->text, "Magic Lamp");
}

}  // namespace
}  // namespace keld
