/*
 * Checks how a clickable object behaves at start-up and under the pointer, by building a small
 * scene and running scripted frames against it. Clickable builds that scene, offers one hook
 * before the component is added and one after, and runs time before handing the object back, so a
 * test meets it already started and hovered. Press and Release then change the button and run one
 * frame each, so the counters kept by the probe classes can be read straight afterwards. Fields
 * that start-up reads have to be set in the hooks, while a change made after Clickable returns
 * shows what is read at press time.
 */
#include "frame/interactable_object.h"
#include "frame/pointer_fixture.h"
#include "platform/registry.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

// A clickable object that notes when it acts and what it is told.
class ProbeInteractable : public InteractableObject {
public:
    int interactions = 0;
    FramePhase phaseAtInteract = FramePhase::Idle;
    std::uint64_t frameAtInteract = 0;
    void Interact() override {
        ++interactions;
        phaseAtInteract = Engine::Current().phase();
        frameAtInteract = Time::frameCount();
    }
};
// One that replaces the hover slots.
class HoverInteractable : public ProbeInteractable {
public:
    int enters = 0, exits = 0;
    void OnPointerEnter() override { ++enters; }
    void OnPointerExit() override { ++exits; }
};
KELD_REGISTER(ProbeInteractable, InteractableObject);
KELD_REGISTER(HoverInteractable, ProbeInteractable);

namespace {

class InteractableTest : public test::PointerSceneTest {
protected:
    // A clickable box straight ahead of the head, `distance` from the player rig.
    template <class T = ProbeInteractable>
    T* Clickable(float distance, const std::function<void(GameObject*)>& before = {},
                 const std::function<void(T*)>& after = {}) {
        T* made = nullptr;
        BuildScene("Quarnel", [&] {
            auto* go = GameObject::Create("Clickable");
            go->transform()->SetPosition(Vector3(0.0f, 0.0f, distance));
            // The tiny radius keeps the surface within 0.0005 of the centre. The cases on either
            // side of a limit lie 0.01 apart, twenty times that, so the collider's size cannot
            // blur them.
            go->AddComponent<SphereCollider>()->radius = 0.0005f;
            // Runs before the component exists, so a trigger added here is already present when
            // the component starts.
            if (before) before(go);
            made = go->AddComponent<T>();
            // Runs before any frame of Run below, so fields set here are in place at start-up.
            if (after) after(made);
        });
        Run(1.5f);
        return made;
    }
    void Press() {
        // The button stays held after this frame; a second press needs a Release in between.
        Headset::Script().Press(HeadsetButton::One);
        Frame();
    }
    void Release() {
        Headset::Script().Release(HeadsetButton::One);
        Frame();
    }
};

TEST_F(InteractableTest, PressWithinReachActsInsideThePress) {
    struct Case {
        float distance;
        float reach;  // 0: the default of 10
        bool acts;
    };
    const Case cases[] = {
        {9.5f, 0.0f, true},
        {10.0f, 0.0f, true},
        {10.01f, 0.0f, false},
        {25.0f, 0.0f, false},
        {3.0f, 3.0f, true},
        {3.01f, 3.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + " within " + std::to_string(c.reach));
        ProbeInteractable* obj = Clickable(c.distance);
        // Set after the object has started, so the limit must be read at the press and not copied
        // at start-up.
        if (c.reach > 0.0f) obj->interactableDistance = c.reach;
        EXPECT_FLOAT_EQ(Distance(obj->transform()->position(), rig->transform()->position()), c.distance);
        // Even at 25 the pointer is on the object, so a press that does nothing is down to reach
        // and not to a missed aim.
        ASSERT_EQ(Hovered(), obj->gameObject());
        Press();
        EXPECT_EQ(obj->interactions, c.acts ? 1 : 0);
        if (c.acts) {
            // The action has to happen in the pointer phase of the very frame Press ran, not be
            // put off to a later one.
            EXPECT_EQ(obj->phaseAtInteract, FramePhase::Pointer);
            EXPECT_EQ(obj->frameAtInteract, Time::frameCount());
        }
        Release();  // the click that follows is ignored
        EXPECT_EQ(obj->interactions, c.acts ? 1 : 0);
    }
}

TEST_F(InteractableTest, StartWiresFiveEntriesOnlyWithoutATriggerOfItsOwn) {
    ProbeInteractable* wired = Clickable(5.0f);
    ASSERT_TRUE(wired->myTrigger);
    const auto& entries = wired->myTrigger->triggers;
    ASSERT_EQ(entries.size(), 5u);
    const EventTriggerType order[] = {EventTriggerType::PointerEnter, EventTriggerType::PointerExit,
                                      EventTriggerType::PointerClick, EventTriggerType::PointerUp,
                                      EventTriggerType::PointerDown};
    // Compared by index, so the order in which the entries are added matters as well as their
    // types.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(entries[i].eventID, order[i]) << i;

    // An object carrying its own trigger with nothing bound receives nothing.
    ProbeInteractable* own = Clickable(5.0f, [](GameObject* go) { go->AddComponent<EventTrigger>(); });
    EXPECT_TRUE(own->myTrigger);
    EXPECT_EQ(own->gameObject()->GetComponents<EventTrigger>().size(), 1u);
    // A trigger found on the object is used as it is, with none of the five entries added.
    EXPECT_TRUE(own->myTrigger->triggers.empty());
    Press();
    Release();
    EXPECT_EQ(own->interactions, 0);

    // With the scene's own down entry bound to the public handler, the press acts.
    ProbeInteractable* bound = Clickable(5.0f, [](GameObject* go) {
        auto* trigger = go->AddComponent<EventTrigger>();
        // The handler is given by name before the component that has it is added, so the name has
        // to be resolved later than this call.
        trigger->AddEntry(EventTriggerType::PointerDown).persistent.AddListener(go, "OnPointerDown");
    });
    EXPECT_EQ(bound->myTrigger->triggers.size(), 1u);
    Press();
    EXPECT_EQ(bound->interactions, 1);
}

TEST_F(InteractableTest, HoverDoesNothingUnlessTheSubclassReplacesIt) {
    HoverInteractable* obj = Clickable<HoverInteractable>(5.0f);
    // The head already faces the object, so the frames inside Clickable have delivered the one
    // enter.
    EXPECT_EQ(obj->enters, 1);
    // A quarter turn takes the pointer off the object, and a single frame is enough to report the
    // exit.
    head->transform()->SetRotation(Euler(0.0f, 90.0f, 0.0f));
    Frame();
    EXPECT_EQ(obj->exits, 1);
    EXPECT_EQ(obj->interactions, 0);
}

TEST_F(InteractableTest, PressWithoutAPlayerIsIgnoredAndLoggedOnce) {
    ProbeInteractable* obj = Clickable(5.0f);
    // The tag is taken away only after start-up, so the presses themselves must cope with finding
    // no player.
    rig->tag = "Untagged";
    for (int i = 0; i < 3; ++i) {
        Press();
        Release();
    }
    EXPECT_EQ(obj->interactions, 0);
    int lines = 0;
    // Each matching line adds 1, so three ignored presses must still total 1.
    for (const auto& l : LogLines()) lines += l.text.find("no object tagged \"Player\"") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(InteractableTest, StartFindsTheBagAndTheHintPanel) {
    ProbeInteractable* obj = Clickable(5.0f, [](GameObject*) {
        GameObject::Create("Bag")->AddComponent<InventoryController>();
        GameObject::Create("Hint")->AddComponent<HintObject>();
    });
    ASSERT_NE(FindObjectOfType<InventoryController>(), nullptr);
    EXPECT_EQ(obj->inventoryScript.get(), FindObjectOfType<InventoryController>());
    EXPECT_FALSE(obj->hintScript);  // no hintObj set: nothing taken

    InventoryController* own = nullptr;
    GameObject* hint = nullptr;
    // The type is spelled out because it cannot be deduced from a lambda passed as the second
    // hook.
    obj = Clickable<ProbeInteractable>(
        5.0f,
        [&](GameObject*) {
            GameObject::Create("Bag")->AddComponent<InventoryController>();
            // With two bags in the scene a search could return either one, so keeping this one
            // shows that the field was not overwritten.
            own = GameObject::Create("OtherBag")->AddComponent<InventoryController>();
            hint = GameObject::Create("Hint");
            hint->AddComponent<HintObject>();
        },
        [&](ProbeInteractable* p) {
            p->inventoryScript = own;
            p->hintObj = hint;
        });
    EXPECT_EQ(obj->inventoryScript.get(), own);  // set on the object: kept
    ASSERT_TRUE(obj->hintScript);
    EXPECT_EQ(obj->hintScript->gameObject()->name, "Hint");
}

}  // namespace
}  // namespace keld
