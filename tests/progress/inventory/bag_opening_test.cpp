// The carried bag and the bag lying in the world open the bag; the pointer
// wiring of the bag's own components.
#include "hint_panel_fixture.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "progress/inventory/bag_controller.h"
#include "progress/inventory/inventory_bag.h"
#include "progress/inventory/inventory_item_interaction.h"
#include "progress/inventory/item_hint_button.h"

namespace keld {

// Counts the calls of a scene event bound to it.
class WorldBagClickProbe : public Behaviour {
public:
    int clicks = 0;
    void Clicked() { ++clicks; }
};
// Registering the method under this string lets AddListener reach it by name instead of through a
// function pointer.
KELD_REGISTER(WorldBagClickProbe, Behaviour).Method("Clicked", &WorldBagClickProbe::Clicked);

namespace {

using InventoryBagPressTest = test::HintPanelFixture;
using BagControllerTest = test::HintPanelFixture;
using BagPointerWiringTest = test::HintPanelFixture;

TEST_F(InventoryBagPressTest, OnlyAPressOnTheCarriedBagOpensTheBag) {
    auto* carriedBag = carried->AddComponent<InventoryBag>();
    carriedBag->inventoryController = inv;
    Frame();
    // The four other kinds go first because the press afterwards opens the bag and deactivates the
    // carried object that these events are sent to.
    for (EventTriggerType kind : {EventTriggerType::PointerEnter, EventTriggerType::PointerExit,
                                  EventTriggerType::PointerUp, EventTriggerType::PointerClick}) {
        Send(carried, kind);
        EXPECT_FALSE(inv->inventoryOpen) << static_cast<int>(kind);
    }
    Send(carried, EventTriggerType::PointerDown);
    EXPECT_TRUE(inv->inventoryOpen);
    EXPECT_TRUE(bag->activeSelf());
    EXPECT_FALSE(carried->activeSelf()) << "the carried objects make way for the open bag";
    EXPECT_EQ(LastSound(), "BagOpen");
}

// With the controller field left unset, a press has to leave the bag closed and produce a log
// line. The log is read after both the frame and the press, so the test does not pin down which of
// the two writes it.
TEST_F(InventoryBagPressTest, BagWithoutItsControllerSaysSo) {
    carried->AddComponent<InventoryBag>();
    Frame();
    Send(carried, EventTriggerType::PointerDown);
    EXPECT_FALSE(inv->inventoryOpen);
    EXPECT_TRUE(LogContains("no InventoryController set"));
}

TEST_F(BagControllerTest, FirstClickWithinReachOpensTheBagAndRemovesTheWorldBag) {
    struct Case {
        float distance;
        bool opens;
    };
    // The two distances lie on either side of the reach without fixing its exact value. The far
    // case must run first: both passes share one controller and nothing closes the bag between
    // them, so after the near case the far one would find inventoryOpen still true.
    for (const Case c : {Case{12.0f, false}, Case{4.0f, true}}) {
        SCOPED_TRACE(c.distance);
        GameObject* worldBag = GameObject::Create("WorldBag");
        worldBag->transform()->SetPosition(Vector3(0.0f, 0.0f, c.distance));
        GameObject* label = GameObject::Create("BagText", worldBag->transform());
        // The probe sits on the hint panel, not on the world bag, so it does not depend on the
        // object the click removes. Each pass adds a new probe whose count starts at zero.
        auto* probe = hint->AddComponent<WorldBagClickProbe>();
        auto* world = worldBag->AddComponent<BagController>();
        world->bagText = label;
        world->clickedEvent.AddListener(probe, "Clicked");
        Frame();

        Send(worldBag, EventTriggerType::PointerDown);
        EXPECT_EQ(inv->inventoryOpen, c.opens);
        EXPECT_EQ(probe->clicks, c.opens ? 1 : 0);
        EXPECT_EQ(label->activeSelf(), !c.opens);
        // The handle is taken while the object still exists and tested after a frame, by which
        // time the removal must have taken effect. It turns false at distance 4 and stays true at
        // 12.
        Ref<GameObject> handle = worldBag;
        Frame();
        EXPECT_EQ(static_cast<bool>(handle), !c.opens) << "the world bag is gone after its click";
    }
}

TEST_F(BagPointerWiringTest, ComponentsAddTheFivePointerEntriesUnlessTheSceneGaveATrigger) {
    using Add = void (*)(GameObject*);
    struct Case {
        const char* type;
        Add add;
    };
    const Case cases[] = {
        {"InventoryBag", [](GameObject* go) { go->AddComponent<InventoryBag>(); }},
        {"InventoryItemInteraction", [](GameObject* go) { go->AddComponent<InventoryItemInteraction>(); }},
        {"ItemHintButton", [](GameObject* go) { go->AddComponent<ItemHintButton>(); }},
    };
    const std::vector<EventTriggerType> order = {EventTriggerType::PointerEnter, EventTriggerType::PointerExit,
                                                 EventTriggerType::PointerClick, EventTriggerType::PointerUp,
                                                 EventTriggerType::PointerDown};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        GameObject* bare = GameObject::Create("Bare");
        c.add(bare);
        GameObject* authored = GameObject::Create("Authored");
        // The trigger has to be on the object before the tested component is added, otherwise
        // there would be nothing for that component to find and leave alone.
        auto* own = authored->AddComponent<EventTrigger>();
        c.add(authored);
        Frame();

        const auto triggers = bare->GetComponents<EventTrigger>();
        // These two asserts stop the test before the loop below could index a missing trigger or
        // entry. The entries are compared position by position, so their order is part of the
        // expectation.
        ASSERT_EQ(triggers.size(), 1u);
        ASSERT_EQ(triggers[0]->triggers.size(), order.size());
        for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(triggers[0]->triggers[i].eventID, order[i]);

        EXPECT_EQ(authored->GetComponents<EventTrigger>().size(), 1u);
        EXPECT_TRUE(own->triggers.empty()) << "the scene's trigger is left as authored";
        for (EventTriggerType kind : order) Send(bare, kind);  // nothing to act on: no crash
    }
}

}  // namespace
}  // namespace keld
