/*
 * Drives pointer hover, press, click, drag and selection through a scripted pointer and checks
 * which handlers hear what, and in which order. Handlers and listeners append short strings to one
 * shared list. A typical test aims the ray, queues a press or release, runs a frame to have them
 * processed, then takes the list and compares it with the expected sequence. Taking also empties
 * the list, so each comparison covers only what happened since the last one. The fixture builds a
 * small scene of nested colliders and a canvas, which tests extend with their own objects.
 */
#include "platform/pointer_events.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "platform/registry.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"
#include "support/scripted_pointer.h"

namespace keld {
namespace {

// Shared by the handlers and the listener lambdas, which have no pointer to the fixture. It
// outlives a single test, so Build() clears it before the test body starts.
std::vector<std::string> events;

// Writes every pointer event it gets as "<kind> <own object>".
struct PointerLog : Behaviour,
                    IPointerEnterHandler,
                    IPointerExitHandler,
                    IPointerDownHandler,
                    IPointerUpHandler,
                    IPointerClickHandler {
    void OnPointerEnter(PointerEventData&) override { events.push_back("enter " + name); }
    void OnPointerExit(PointerEventData&) override { events.push_back("exit " + name); }
    void OnPointerDown(PointerEventData&) override { events.push_back("down " + name); }
    void OnPointerUp(PointerEventData&) override { events.push_back("up " + name); }
    void OnPointerClick(PointerEventData&) override { events.push_back("click " + name); }
};

// Only takes presses.
struct DownOnly : Behaviour, IPointerDownHandler {
    void OnPointerDown(PointerEventData&) override { events.push_back("down " + name); }
};

// Bound by name from content-style scene events.
struct Bound : Behaviour {
    void Pressed() { events.push_back("bound " + name); }
};
// Makes Pressed reachable by its string name, which the persistent listener and the JSON callback
// below both rely on.
KELD_REGISTER(Bound, Behaviour).Method("Pressed", &Bound::Pressed);

using Events = std::vector<std::string>;

// Root (logs)
//   Left (logs, box collider at x = -2)
//     Leaf (no handler, box collider at x = -2, z = 4, in front of Left)
//   Right (logs, box collider at x = 2)
// Other (logs, box collider at x = 6), outside Root's tree
// The pointer looks along +Z from z = 0.
class PointerTest : public test::EngineTest {
public:
    // The base set-up runs first because Build() already uses the engine.
    void SetUp() override {
        EngineTest::SetUp();
        Build();
    }

    // Also called once per row by WhatTheRayCanHit, so a changed layer or an added panel does not
    // carry over to the next row. Each call overwrites the object pointers below; a pointer saved
    // from an earlier build must not be used afterwards.
    void Build() {
        engine->BeginScene("Pointer");
        GameObject* es = GameObject::Create("EventSystem");
        eventSystem = es->AddComponent<EventSystem>();
        pointer = es->AddComponent<test::ScriptedPointerModule>();
        GameObject::Create("Camera")->AddComponent<PhysicsRaycaster>();
        root = Logged("Root", nullptr, {0, 0, 0}, false);
        left = Logged("Left", root, {-2, 0, 5}, true);
        // At x = -2 the ray meets Leaf before Left, so events for that aim have to climb one level
        // to find a handler.
        leaf = Solid("Leaf", left, {-2, 0, 4});
        right = Logged("Right", root, {2, 0, 5}, true);
        other = Logged("Other", nullptr, {6, 0, 5}, true);
        canvas = GameObject::Create("Canvas");
        graphicRaycaster = canvas->AddComponent<GraphicRaycaster>();
        engine->EndScene();
        // Drops anything logged while the scene was being set up, so tests start from an empty
        // list.
        events.clear();
    }

    GameObject* Solid(const std::string& name, GameObject* parent, const Vector3& at) {
        GameObject* go = GameObject::Create(name, parent ? parent->transform() : nullptr);
        // The position is in world space, even under a parent: Leaf is given (-2, 0, 4) below Left
        // at (-2, 0, 5) and is expected right there, not offset by Left.
        go->transform()->SetPosition(at);
        go->AddComponent<BoxCollider>();
        return go;
    }
    GameObject* Logged(const std::string& name, GameObject* parent, const Vector3& at, bool solid) {
        // An object that is not solid gets no collider, so the ray cannot hit it directly. Root
        // hears events only through its children.
        GameObject* go = solid ? Solid(name, parent, at) : GameObject::Create(name, parent ? parent->transform() : nullptr);
        go->AddComponent<PointerLog>();
        return go;
    }
    // An image facing the pointer at depth z in front of x.
    Graphic* Panel(const std::string& name, float x, float z) {
        // Panels go under the canvas because that is where the graphic raycaster sits. Right's
        // front face is at z = 4.5, so a depth of 1 puts a panel in front of it and a depth of 9
        // behind it.
        GameObject* go = GameObject::Create(name, canvas->transform());
        go->transform()->SetPosition({x, 0, z});
        auto* img = go->AddComponent<Image>();
        img->size = Vector2(2, 2);
        go->AddComponent<PointerLog>();
        return img;
    }

    // Both arguments are points: the ray starts at (x, 0, 0) and passes through (x, 0, 1), so it
    // runs straight along +Z. Nothing is hit or logged until the next Frame().
    void Aim(float x) { pointer->PointAt({x, 0, 0}, {x, 0, 1}); }
    Events Take() {
        Events out;
        // Swapping with an empty list returns the events and clears the shared list in one go.
        out.swap(events);
        return out;
    }

    EventSystem* eventSystem = nullptr;
    test::ScriptedPointerModule* pointer = nullptr;
    GameObject *root = nullptr, *left = nullptr, *leaf = nullptr, *right = nullptr, *other = nullptr, *canvas = nullptr;
    GraphicRaycaster* graphicRaycaster = nullptr;
};

// The steps build on each other: each one starts from the hover the previous one left. Exits run
// from the child upwards, then enters do the same, and an ancestor common to both targets hears
// neither.
TEST_F(PointerTest, EnterAndExitClimbToTheCommonAncestor) {
    struct Step {
        float aimX;
        Events expected;
    };
    const Step steps[] = {
        {-2, {"enter Left", "enter Root"}},  // Leaf has no handler: passed over
        {-2, {}},                            // still there
        {2, {"exit Left", "enter Right"}},   // Root stays hovered
        {6, {"exit Right", "exit Root", "enter Other"}},
        {20, {"exit Other"}},
        {2, {"enter Right", "enter Root"}},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        Aim(s.aimX);
        Frame();
        EXPECT_EQ(Take(), s.expected);
    }
    // The last step aimed at x = 2, so the data must describe Right, with Right and Root as the
    // two hovered objects.
    const PointerEventData& data = pointer->GetPointerData();
    EXPECT_EQ(data.pointerEnter.get(), right);
    ASSERT_EQ(data.hovered.size(), 2u);
    EXPECT_EQ(data.pointerCurrentRaycast.gameObject.get(), right);
    // The collider is centred at z = 5 and reaches half a unit towards the pointer, so a ray from
    // z = 0 meets it at 4.5.
    EXPECT_NEAR(data.pointerCurrentRaycast.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(glm::length(data.pointerCurrentRaycast.worldPosition - Vector3(2, 0, 4.5f)), 0.0f, 1e-4f);
}

// Within one frame the press and release are handled before the hover, which is why down, up and
// click come ahead of enter. Up goes to the pressed object wherever the ray is by then, while
// click also needs the release to be over it.
TEST_F(PointerTest, PressReleaseAndClick) {
    struct Case {
        const char* what;
        float pressX, releaseX;
        bool sameFrame;
        Events atPress, atRelease;
    };
    const Case cases[] = {
        {"click in one frame", 2, 2, true, {"down Right", "up Right", "click Right", "enter Right", "enter Root"}, {}},
        {"press, then release over it", 2, 2, false, {"down Right", "enter Right", "enter Root"},
         {"up Right", "click Right"}},
        {"down climbs from a leaf without handlers", -2, -2, false, {"down Left", "enter Left", "enter Root"},
         {"up Left", "click Left"}},
        {"released elsewhere: up but no click", 2, 6, false, {"down Right", "enter Right", "enter Root"},
         {"up Right", "exit Right", "exit Root", "enter Other"}},
        // The hover is redone from scratch after a release that moved.
        {"released over a sibling", 2, -2, false, {"down Right", "enter Right", "enter Root"},
         {"up Right", "exit Right", "exit Root", "enter Left", "enter Root"}},
        {"pressed on nothing", 20, 2, false, {}, {"enter Right", "enter Root"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing stands at x = 20, so this ends the hover left by the previous row. The exits it
        // causes are then cleared, and each row starts with nothing hovered.
        Aim(20);
        Frame();
        events.clear();
        Aim(c.pressX);
        pointer->Press();
        // With both queued before one Frame(), the whole click is handled at once; atRelease is
        // not looked at for such a row.
        if (c.sameFrame) pointer->Release();
        Frame();
        EXPECT_EQ(Take(), c.atPress);
        if (!c.sameFrame) {
            Aim(c.releaseX);
            pointer->Release();
            Frame();
            EXPECT_EQ(Take(), c.atRelease);
        }
        // The press is forgotten after the release in every row, including the one that pressed on
        // nothing.
        EXPECT_EQ(pointer->GetPointerData().pointerPress.get(), nullptr);
    }
}

// The object that took the down is remembered as pressed even though it has no up or click
// handler. Lever has no parent, so the release finds nobody else to tell and the log holds the
// down alone.
TEST_F(PointerTest, DownHandlerWithoutClickTakesThePressButNoClick) {
    GameObject* lever = Solid("Lever", nullptr, {10, 0, 5});
    lever->AddComponent<DownOnly>();
    Aim(10);
    pointer->Press();
    Frame();
    EXPECT_EQ(pointer->GetPointerData().pointerPress.get(), lever);
    pointer->Release();
    Frame();
    EXPECT_EQ(Take(), (Events{"down Lever"}));
}

// Checks the object the ray reports, not the one that hears events. An empty name stands for no
// hit.
TEST_F(PointerTest, WhatTheRayCanHit) {
    struct Case {
        const char* what;
        std::function<void(PointerTest&)> setup;
        const char* hit;
    };
    const Case cases[] = {
        {"a collider", [](PointerTest&) {}, "Right"},
        {"layer 2 is never hit", [](PointerTest& t) { t.right->layer = 2; }, ""},
        {"layer 2 lets the one behind through", [](PointerTest& t) {
             // Right stays in place at z = 5 with its collider on, so reaching Behind at z = 8
             // shows that layer 2 does not block the ray either.
             t.right->layer = 2;
             t.Solid("Behind", nullptr, {2, 0, 8});
         }, "Behind"},
        {"a graphic in front catches the ray", [](PointerTest& t) { t.Panel("Fade", 2, 1); }, "Fade"},
        {"a graphic that is no raycast target lets it through",
         [](PointerTest& t) { t.Panel("Fade", 2, 1)->raycastTarget = false; }, "Right"},
        {"a graphic behind the collider loses", [](PointerTest& t) { t.Panel("Far", 2, 9); }, "Right"},
        {"a graphic seen from behind is ignored",
         [](PointerTest& t) { t.Panel("Back", 2, 1)->transform()->SetRotation(Euler(0, 180, 0)); }, "Right"},
        {"a graphic beside the ray", [](PointerTest& t) { t.Panel("Aside", 4.5f, 1); }, "Right"},
        {"a disabled graphic", [](PointerTest& t) { t.Panel("Off", 2, 1)->SetEnabled(false); }, "Right"},
        {"a graphic in layer 2", [](PointerTest& t) { t.Panel("Hidden", 2, 1)->gameObject()->layer = 2; }, "Right"},
        {"a canvas group that does not block",
         [](PointerTest& t) {
             t.Panel("Grouped", 2, 1);
             // The group sits on the canvas, the panel's parent, so its setting has to reach down
             // to the child.
             t.canvas->AddComponent<CanvasGroup>()->blocksRaycasts = false;
         }, "Right"},
        {"the graphic raycaster switched off",
         [](PointerTest& t) {
             t.Panel("Fade", 2, 1);
             t.graphicRaycaster->SetEnabled(false);
         }, "Right"},
        {"the later-drawn of two stacked graphics",
         [](PointerTest& t) {
             // Both panels share one depth, so distance cannot decide; the one created later wins.
             t.Panel("Under", 2, 1);
             t.Panel("Over", 2, 1);
         }, "Over"},
        {"a switched-off collider", [](PointerTest& t) { t.right->GetComponent<Collider>()->SetEnabled(false); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        c.setup(*this);
        Aim(2);
        Frame();
        GameObject* hit = pointer->GetPointerData().pointerCurrentRaycast.gameObject.get();
        // The conditional yields a std::string, so the names are compared by content and not by
        // address.
        EXPECT_EQ(hit ? hit->name : "", c.hit);
    }
}

// The system is switched off while a press is held, so hover and press both have to be dropped.
TEST_F(PointerTest, SwitchingTheEventSystemOffStopsEverything) {
    Aim(2);
    pointer->Press();
    Frame();
    EXPECT_EQ(Take(), (Events{"down Right", "enter Right", "enter Root"}));

    eventSystem->SetEnabled(false);
    // No Frame() runs in between: disabling sends the exits itself, child first. The held press
    // gets no up.
    EXPECT_EQ(Take(), (Events{"exit Right", "exit Root"})) << "hovered objects are left at once";
    pointer->Release();
    Frame();
    Aim(6);
    pointer->Click();
    Frame();
    EXPECT_EQ(Take(), Events{}) << "no up, no click, no hover while off";

    // The ray still points at x = 6 from the aim made while off, so the first frame enters Other.
    // The click made meanwhile is not replayed.
    eventSystem->SetEnabled(true);
    Frame();
    EXPECT_EQ(Take(), (Events{"enter Other"}));
    EXPECT_EQ(pointer->GetPointerData().pointerPress.get(), nullptr) << "the old press is forgotten";

    // Deactivating the whole object has the same immediate effect as disabling the component, and
    // current() follows both changes without a frame.
    eventSystem->gameObject()->SetActive(false);
    EXPECT_EQ(Take(), (Events{"exit Other"}));
    EXPECT_EQ(EventSystem::current(), nullptr);
    eventSystem->gameObject()->SetActive(true);
    EXPECT_EQ(EventSystem::current(), eventSystem);
}

TEST_F(PointerTest, HandlersThatAreSwitchedOffHearNothing) {
    right->GetComponent<PointerLog>()->SetEnabled(false);
    Aim(2);
    // Click() queues a press and a release together, so down, up and click all arrive in the next
    // frame.
    pointer->Click();
    Frame();
    // Root is the nearest live handler above the hit object.
    EXPECT_EQ(Take(), (Events{"down Root", "up Root", "click Root", "enter Root"}));
}

// Covers listeners tied to an owner, listeners without one and listeners bound by name, all on one
// trigger. Entries of the same kind run in the order they were added.
TEST_F(PointerTest, EventTriggerRunsItsEntriesInOrder) {
    GameObject* chest = Solid("Chest", nullptr, {10, 0, 5});
    auto* trigger = chest->AddComponent<EventTrigger>();
    auto* bound = chest->AddComponent<Bound>();
    trigger->AddEntry(EventTriggerType::PointerEnter, bound, [] { events.push_back("code enter"); });
    trigger->AddEntry(EventTriggerType::PointerDown, bound, [] { events.push_back("code down 1"); });
    TriggerEvent& down = trigger->AddEntry(EventTriggerType::PointerDown);
    // Within one entry the listener bound by name runs before the one added in code, so "bound
    // Chest" precedes "code down 2".
    down.persistent.AddListener(chest, "Pressed");
    down.AddListener([](PointerEventData& d) { events.push_back("code down 2 on " + d.pointerCurrentRaycast.gameObject->name); });
    trigger->AddEntry(EventTriggerType::PointerClick);  // empty entries do nothing

    Aim(10);
    pointer->Press();
    Frame();
    EXPECT_EQ(Take(), (Events{"code down 1", "bound Chest", "code down 2 on Chest", "code enter"}));

    // A listener whose owner is gone is skipped; the rest still run.
    Destroy(bound);
    pointer->Release();
    Frame();
    // Pressing over empty space and then moving onto Chest with the press held must not count as a
    // down. It does enter Chest, but that listener belonged to the destroyed component, so the log
    // stays empty. Only the new press made over Chest reaches the ownerless listener.
    Aim(20);
    pointer->Press();
    Frame();
    Aim(10);
    Frame();
    EXPECT_EQ(Take(), Events{});
    pointer->Release();
    Frame();
    pointer->Press();
    Frame();
    EXPECT_EQ(Take(), (Events{"code down 2 on Chest"}));
}

TEST_F(PointerTest, PointerTriggerIsFoundOrAddedWithFiveEntries) {
    GameObject* chest = Solid("Chest", nullptr, {10, 0, 5});
    auto* owner = chest->AddComponent<Bound>();
    // Callbacks left out of the braces stay empty. Their entries are still created, only without a
    // listener.
    EventTrigger* trigger = FindOrAddPointerTrigger(*owner, {.enter = [] { events.push_back("code enter"); },
                                                             .down = [] { events.push_back("code down"); }});
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(chest->GetComponent<EventTrigger>(), trigger);
    const std::vector<EventTriggerType> order = {EventTriggerType::PointerEnter, EventTriggerType::PointerExit,
                                                 EventTriggerType::PointerClick, EventTriggerType::PointerUp,
                                                 EventTriggerType::PointerDown};
    // Parallel to order: only enter and down were given, so the first and last entries have one
    // listener each.
    const std::vector<std::size_t> listeners = {1, 0, 0, 0, 1};
    ASSERT_EQ(trigger->triggers.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(trigger->triggers[i].eventID, order[i]) << i;
        EXPECT_EQ(trigger->triggers[i].callback.listenerCount(), listeners[i]) << i;
    }

    Aim(10);
    pointer->Click();
    Frame();
    EXPECT_EQ(Take(), (Events{"code down", "code enter"}));

    // The trigger that is there already is returned as it is, for the same
    // component again and for a trigger set up beforehand.
    EXPECT_EQ(FindOrAddPointerTrigger(*owner, {.exit = [] { events.push_back("code exit"); }}), trigger);
    EXPECT_EQ(trigger->triggers.size(), order.size());
    GameObject* lid = Solid("Lid", nullptr, {20, 0, 5});
    auto* own = lid->AddComponent<EventTrigger>();
    own->AddEntry(EventTriggerType::PointerClick);
    EXPECT_EQ(FindOrAddPointerTrigger(*lid->AddComponent<Bound>(), {.click = [] { events.push_back("lid"); }}), own);
    EXPECT_EQ(own->triggers.size(), 1u);
    // Nothing was merged into the existing trigger: its click entry has no listener, so the "lid"
    // callback was not attached.
    EXPECT_EQ(own->triggers[0].callback.listenerCount(), 0u);

    // The listeners go with their component.
    Destroy(owner);
    // Lid now stands at x = 20, so the ray moves to 30 to be over nothing. Coming back to 10 is
    // then a fresh enter, which would be logged if the listener had survived.
    Aim(30);
    Frame();
    Aim(10);
    pointer->Click();
    Frame();
    EXPECT_EQ(Take(), Events{});
}

// A trigger's drag and selection entries hear those events; by default a
// press becomes a drag once the ray has turned by more than a degree.
TEST_F(PointerTest, EventTriggerEntriesHearDragsAndTheSelection) {
    GameObject* handle = Solid("Handle", nullptr, {10, 0, 5});
    auto* trigger = handle->AddComponent<EventTrigger>();
    // Logs the sideways movement in whole thousandths of a unit, so the expected strings do not
    // depend on float rounding.
    auto note = [](const char* what) {
        return [what](PointerEventData& d) {
            events.push_back(std::string(what) + " " + std::to_string(static_cast<int>(std::lround(d.worldDelta.x * 1000))));
        };
    };
    trigger->AddEntry(EventTriggerType::BeginDrag).AddListener(note("begin"));
    trigger->AddEntry(EventTriggerType::Drag).AddListener(note("drag"));
    trigger->AddEntry(EventTriggerType::EndDrag).AddListener(note("end"));
    trigger->AddEntry(EventTriggerType::Select).AddListener([] { events.push_back("select"); });
    trigger->AddEntry(EventTriggerType::Deselect).AddListener([] { events.push_back("deselect"); });
    // The target lies one unit ahead and tan(degrees) to the side, which turns the ray by exactly
    // that angle from straight ahead.
    auto aimAt = [&](float degrees) { pointer->PointAt({10, 0, 0}, {10 + std::tan(glm::radians(degrees)), 0, 1}); };

    aimAt(0.0f);
    pointer->Press();
    Frame();
    aimAt(0.5f);
    Frame();
    EXPECT_EQ(Take(), Events{}) << "half a degree is no drag";
    // The movement counts from the previous frame, not from the press: 0.157 - 0.039 gives 118
    // thousandths. The frame that starts the drag also sends a drag event with the same movement.
    aimAt(2.0f);
    Frame();
    // Moving and releasing in one frame sends only the end, which carries the last movement: 0.236
    // - 0.157 gives 79 thousandths.
    aimAt(3.0f);
    pointer->Release();
    Frame();
    // The face is 4.5 away: the point lies 0.039, 0.157 and 0.236 across it at 0.5, 2 and 3 degrees.
    EXPECT_EQ(Take(), (Events{"begin 118", "drag 118", "end 79"}));

    // Selection events are sent from within the call, so no Frame() is needed before checking
    // them.
    eventSystem->SetSelectedGameObject(handle);
    eventSystem->SetSelectedGameObject(nullptr);
    EXPECT_EQ(Take(), (Events{"select", "deselect"}));
}

// Fills the entries through the registered field, the way content loading would, rather than
// through AddEntry.
TEST_F(PointerTest, EventTriggerEntriesComeFromContent) {
    const TypeInfo* info = TypeRegistry::Get().Find("EventTrigger");
    ASSERT_NE(info, nullptr);
    const FieldInfo* field = info->FindField("triggers");
    ASSERT_NE(field, nullptr);
    GameObject* chest = Solid("Chest", nullptr, {10, 0, 5});
    chest->AddComponent<Bound>();
    auto* trigger = chest->AddComponent<EventTrigger>();

    // Resolves the one object path used in the JSON and returns null for others. A local struct
    // cannot use the test's local variables, so chest is handed over as a member.
    struct Ctx : LoadContext {
        GameObject* chest;
        GameObject* FindObject(std::string_view path) override { return path == "Chest" ? chest : nullptr; }
    } ctx;
    ctx.chest = chest;
    const Json j = Json::parse(R"([{"eventID": 4, "callback": [{"target": "Chest", "method": "Pressed"}]},
                                   {"eventID": 17, "callback": []}])");
    std::string err;
    // An unknown event kind does not fail the load: it is reported in the log, and the valid entry
    // beside it still works below.
    ASSERT_TRUE(field->fromJson(trigger, j, ctx, err)) << err;
    // Called by hand after the field is filled, so that it runs with the loaded entries in place.
    trigger->Awake();
    EXPECT_TRUE(LogContains("unknown event kind 17"));

    Aim(10);
    pointer->Click();
    Frame();
    EXPECT_EQ(Take(), (Events{"bound Chest"}));
}

}  // namespace
}  // namespace keld
