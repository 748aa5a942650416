#pragma once
// The pointer-event system: one pointer ray a frame, cast through the
// raycasters, turned into enter, exit, down, up and click events on scene
// objects.
//
// Each frame, in the engine's pointer phase, the current event system (the
// last one enabled that is still enabled) asks its input module (the first
// enabled BaseInputModule on its own object) to Process(). A module makes a
// pointer record, sets its world ray, casts it through every enabled
// raycaster (RaycastPointer) and runs the standard processing
// (ProcessPointerEvent) with the button state of the frame:
// - press: pointer-down goes to the nearest object, from the hit object up
//   through its parents, that handles it; that object (or, when none handles
//   down, the nearest click handler) becomes `pointerPress`;
// - release: pointer-up goes to `pointerPress`; a click follows when the
//   release happens over the same click handler (the nearest one above the
//   object now hit);
// - then enter and exit follow the hit object: exit to the previously
//   hovered objects up to the first common ancestor, enter from the new
//   object up to it (each object's handlers get it, objects in between
//   without handlers are passed over).
// A press and a release in the same frame give down, up and click in that
// order.
//
// Drag: at the press the nearest drag handler above the hit object becomes
// `pointerDrag` and hears initialize-potential-drag. Once the module's
// ShouldStartDrag holds (the ray has turned by more than 1 degree since the
// press unless a module says otherwise), it hears begin-drag, then a drag
// event every frame the button stays down; when that object is not the one
// that took the press, the pressed object hears its up at the drag's start
// and no click follows. On release: up, click, then drop on the object under
// the pointer and end-drag on the dragged one. Drag events carry
// `worldPosition` and `worldDelta` (see PointerEventData). Scroll: a frame
// whose `scrollDelta` is not zero sends scroll to the nearest scroll handler
// above the hit object.
//
// Selection: the event system keeps one selected object (SetSelectedGameObject
// sends deselect to the old one and select to the new). A press on anything
// whose nearest select handler is not the selected object clears the
// selection first. ProcessSelection, called by a module at the start of its
// frame, sends update-selected to the selected object, then, when the event
// system sends navigation events and that event was not used, a move event
// from the legacy input axes, and when that was not used, submit or cancel
// from the legacy input buttons.
//
// Handlers are components implementing the handler interfaces; behaviours
// among them get events only while active and enabled. An EventTrigger is a
// handler of all five events and passes each to its entries of that kind.
//
// Raycasters: PhysicsRaycaster hits colliders, GraphicRaycaster hits the
// graphics (with `raycastTarget` set) on its own object and below. Objects in
// layer 2 are never hit by either. Results are sorted nearest first; on an
// exact tie graphics come before colliders and a later-drawn graphic (later
// in tree order) before an earlier one.
//
// Switching the event system off (disabling it or deactivating its object)
// or disabling its module ends the pointer's state at once: every hovered
// object gets an exit, a drag under way gets its end-drag, the pressed object
// is forgotten (no up, no click), and no events flow until it is back on,
// when the object under the pointer gets an enter again.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/events.h"
#include "platform/graphic.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/scene_object.h"

namespace keld {

class BaseRaycaster;
class BaseInputModule;
class EventSystem;

enum class InputButton { Left = 0, Right = 1, Middle = 2 };
enum class FramePressState { Pressed, Released, PressedAndReleased, NotChanged };
// The events, also the kinds of event-trigger entries (numbers as in content).
enum class EventTriggerType {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};
constexpr int kEventTriggerTypeCount = 17;

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<BaseRaycaster> module;  // the raycaster that made the hit
    float distance = 0.0f;
    Vector3 worldPosition{0.0f};
    Vector3 worldNormal{0.0f};
    Vector2 screenPosition{0.0f};  // there is no screen: always zero
    int depth = 0;                 // draw order of a graphic hit; 0 for colliders

    bool isValid() const { return gameObject && module; }
    void Clear() { *this = RaycastResult{}; }
};

// What every event carries: whether a handler used it.
class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used = false;
    void Use() { used = true; }
    void Reset() { used = false; }
};

// A move of the selection: the axes and the direction they give.
class AxisEventData : public BaseEventData {
public:
    Vector2 moveVector{0.0f};
    MoveDirection moveDir = MoveDirection::None;
};

class PointerEventData : public BaseEventData {
public:
    int pointerId = -1;
    InputButton button = InputButton::Left;
    Ray worldRay;  // the ray of this frame
    Vector2 position{0.0f};
    Vector2 delta{0.0f};
    Vector2 pressPosition{0.0f};
    Vector2 scrollDelta{0.0f};
    bool useDragThreshold = true;
    bool dragging = false;
    // There is no screen: drags are followed in the world. `worldPosition` is
    // where the pointer points: while the button is down after a press on an
    // object, where the ray crosses the plane through the pressed point that
    // faces the press hit's normal (the current hit when the ray runs along
    // or away from that plane); otherwise the current hit's point, or, with no
    // hit, the point on the ray as far from its start as the last position.
    // `worldDelta` is its change since the last frame (zero at the press).
    Vector3 worldPosition{0.0f};
    Vector3 worldDelta{0.0f};
    Ray pressRay;  // the ray at the press

    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;     // the hovered object
    Ref<GameObject> pointerPress;     // the object that took the press
    Ref<GameObject> rawPointerPress;  // the object hit at the press
    Ref<GameObject> lastPress;
    Ref<GameObject> pointerDrag;  // the object a drag goes to, from the press until the release
    std::vector<Ref<GameObject>> hovered;
    bool eligibleForClick = false;
    int clickCount = 0;
    float clickTime = 0.0f;  // unscaled time of the last press

    GameObject* enterObject() const { return pointerEnter.get(); }
};

// ---- handler interfaces ----

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& eventData) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& eventData) = 0;
};
class IUpdateSelectedHandler {
public:
    virtual ~IUpdateSelectedHandler() = default;
    virtual void OnUpdateSelected(BaseEventData& eventData) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData& eventData) = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData& eventData) = 0;
};
class IMoveHandler {
public:
    virtual ~IMoveHandler() = default;
    virtual void OnMove(AxisEventData& eventData) = 0;
};
class ISubmitHandler {
public:
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit(BaseEventData& eventData) = 0;
};
class ICancelHandler {
public:
    virtual ~ICancelHandler() = default;
    virtual void OnCancel(BaseEventData& eventData) = 0;
};

// Sending one event to one object, or to the nearest object up the hierarchy.
// Pointer kinds need PointerEventData, a move AxisEventData; other data is
// refused with a log line.
struct ExecuteEvents {
    // Calls the event on every live handler of `target`; true when there was one.
    static bool Execute(GameObject* target, BaseEventData& data, EventTriggerType kind);
    // Execute on the nearest object from `root` upward that handles the event; that object, or null.
    static GameObject* ExecuteHierarchy(GameObject* root, BaseEventData& data, EventTriggerType kind);
    // The nearest object from `root` upward that handles the event, or null.
    static GameObject* GetEventHandler(GameObject* root, EventTriggerType kind);
    static bool CanHandleEvent(const GameObject* go, EventTriggerType kind);
};

// ---- event trigger ----

// The callbacks of one entry: listeners added in code, then those bound in
// content. A copy (an instantiated object) keeps only the content-bound ones.
class TriggerEvent {
public:
    TriggerEvent() = default;
    TriggerEvent(const TriggerEvent& o) : persistent(o.persistent) {}
    TriggerEvent& operator=(const TriggerEvent& o) {
        persistent = o.persistent;
        listeners_.clear();
        return *this;
    }
    TriggerEvent(TriggerEvent&&) = default;
    TriggerEvent& operator=(TriggerEvent&&) = default;

    SceneEvent persistent;

    // A listener taking pointer data gets an empty record for the events
    // that carry none (selection, move, submit, cancel).
    void AddListener(std::function<void(PointerEventData&)> fn);
    void AddListener(std::function<void()> fn);
    // Not called once `owner` is destroyed.
    void AddListener(Object* owner, std::function<void(PointerEventData&)> fn);
    void AddListener(Object* owner, std::function<void()> fn);
    void RemoveAllListeners() { listeners_.clear(); }
    int GetPersistentEventCount() const { return persistent.GetPersistentEventCount(); }
    std::size_t listenerCount() const { return listeners_.size(); }

    // Content-bound listeners first (called without an argument), then code-added ones.
    void Invoke(BaseEventData& data) const;

private:
    struct Listener {
        Ref<Object> owner;
        bool hasOwner = false;
        std::function<void(PointerEventData&)> fn;
    };
    std::vector<Listener> listeners_;
};

template <> struct Codec<TriggerEvent> {
    static constexpr const char* text = "SceneEvent";
    // The same list of listeners as a scene event.
    static bool Read(TriggerEvent& v, const Json& j, LoadContext& ctx, std::string& err) {
        return Codec<SceneEvent>::Read(v.persistent, j, ctx, err);
    }
};

struct EventTriggerEntry {
    KELD_RECORD;
    EventTriggerType eventID = EventTriggerType::PointerEnter;
    TriggerEvent callback;
};

// Handles every kind of event; an event without an entry of its kind does nothing.
class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
public:
    using Entry = EventTriggerEntry;
    std::vector<EventTriggerEntry> triggers;

    // Appends an entry of that kind and returns its callback list.
    TriggerEvent& AddEntry(EventTriggerType id);
    TriggerEvent& AddEntry(EventTriggerType id, Object* owner, std::function<void()> fn);

    void Awake() override;
    void OnPointerEnter(PointerEventData& d) override { Run(EventTriggerType::PointerEnter, d); }
    void OnPointerExit(PointerEventData& d) override { Run(EventTriggerType::PointerExit, d); }
    void OnPointerDown(PointerEventData& d) override { Run(EventTriggerType::PointerDown, d); }
    void OnPointerUp(PointerEventData& d) override { Run(EventTriggerType::PointerUp, d); }
    void OnPointerClick(PointerEventData& d) override { Run(EventTriggerType::PointerClick, d); }
    void OnInitializePotentialDrag(PointerEventData& d) override { Run(EventTriggerType::InitializePotentialDrag, d); }
    void OnBeginDrag(PointerEventData& d) override { Run(EventTriggerType::BeginDrag, d); }
    void OnDrag(PointerEventData& d) override { Run(EventTriggerType::Drag, d); }
    void OnEndDrag(PointerEventData& d) override { Run(EventTriggerType::EndDrag, d); }
    void OnDrop(PointerEventData& d) override { Run(EventTriggerType::Drop, d); }
    void OnScroll(PointerEventData& d) override { Run(EventTriggerType::Scroll, d); }
    void OnUpdateSelected(BaseEventData& d) override { Run(EventTriggerType::UpdateSelected, d); }
    void OnSelect(BaseEventData& d) override { Run(EventTriggerType::Select, d); }
    void OnDeselect(BaseEventData& d) override { Run(EventTriggerType::Deselect, d); }
    void OnMove(AxisEventData& d) override { Run(EventTriggerType::Move, d); }
    void OnSubmit(BaseEventData& d) override { Run(EventTriggerType::Submit, d); }
    void OnCancel(BaseEventData& d) override { Run(EventTriggerType::Cancel, d); }

private:
    void Run(EventTriggerType id, BaseEventData& d);
};

// The listeners a component puts on its own pointer trigger; an empty one
// leaves its entry without a listener.
struct PointerEntryHandlers {
    std::function<void()> enter = {};
    std::function<void()> exit = {};
    std::function<void()> click = {};
    std::function<void()> up = {};
    std::function<void()> down = {};
};

// The event trigger on `owner`'s object. When there is none, one is added with
// an entry of each kind, in the order enter, exit, click, up, down, each
// calling its handler while `owner` lives. A trigger that is already there is
// returned as it is: it decides alone what `owner` receives.
EventTrigger* FindOrAddPointerTrigger(Behaviour& owner, PointerEntryHandlers handlers);

// ---- raycasters ----

class BaseRaycaster : public Behaviour {
public:
    // Appends this raycaster's hits for the pointer's world ray.
    virtual void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) = 0;
    void OnEnable() override;
    void OnDisable() override;
};

// Hits colliders (triggers too) in `eventMask`, never layer 2.
class PhysicsRaycaster : public BaseRaycaster {
public:
    int eventMask = Physics::AllLayers;
    float maxDistance = Mathf::Infinity;
    void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override;
};

// Hits the active, enabled graphics with `raycastTarget` on its own object
// and below, never in layer 2. A graphic is the rectangle `size` centred on
// its transform in the transform's XY plane, seen from the side its forward
// axis points away from; from behind it is not hit while
// `ignoreReversedGraphics`.
class GraphicRaycaster : public BaseRaycaster {
public:
    bool ignoreReversedGraphics = true;
    void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override;
};

// ---- input modules ----

class BaseInputModule : public Behaviour {
public:
    // Once a frame while this is the current event system's module.
    virtual void Process() = 0;
    // Ends the pointer state (hover exits); called when switched off.
    virtual void DeactivateModule() {}
    // Subclasses overriding OnDisable call this one.
    void OnDisable() override { DeactivateModule(); }

    EventSystem* eventSystem() const;

    static void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget);
    static GameObject* FindCommonRoot(GameObject* a, GameObject* b);
    static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& results);
};

// The standard processing for modules that drive one pointer with a ray.
class PointerInputModule : public BaseInputModule {
public:
    static constexpr int kMouseLeftId = -1;
    static constexpr int kMouseRightId = -2;
    static constexpr int kMouseMiddleId = -3;

    PointerInputModule() = default;
    // A copy starts with no pointer state of its own.
    PointerInputModule(const PointerInputModule& o) : BaseInputModule(o) {}

    // The record of a pointer id, made on first use; it lives as long as the module.
    PointerEventData& GetPointerData(int id = kMouseLeftId);
    // Casts data.worldRay through the event system's raycasters; the nearest
    // hit becomes data.pointerCurrentRaycast.
    void RaycastPointer(PointerEventData& data);
    // Press and release, then enter and exit, then drag and scroll.
    void ProcessPointerEvent(PointerEventData& data, FramePressState state);
    void ProcessPress(PointerEventData& data, FramePressState state);
    void ProcessMove(PointerEventData& data);
    void ProcessDrag(PointerEventData& data);
    void ProcessScroll(PointerEventData& data);
    // Whether a press held on `pointerDrag` becomes a drag this frame (with
    // the drag threshold on): by default, once the ray has turned by more than
    // 1 degree since the press.
    virtual bool ShouldStartDrag(const PointerEventData& data) const;

    // The selected object's events of the frame (see the top of this file);
    // the axes and buttons are legacy input names.
    struct SelectionInput {
        std::string horizontalAxis = "Horizontal";
        std::string verticalAxis = "Vertical";
        std::string submitButton = "Submit";
        std::string cancelButton = "Cancel";
        float inputActionsPerSecond = 10.0f;
    };
    void ProcessSelection(const SelectionInput& input);
    // Every hovered object gets an exit; every record is reset.
    void ClearSelection();
    // Gives `to` the pointer of `from` (ray, positions, current hit and
    // hovered object) but none of its hover list or press state, so that
    // clearing both sends each object one exit.
    static void CopyPointer(const PointerEventData& from, PointerEventData& to);
    void DeactivateModule() override { ClearSelection(); }

private:
    bool Live() const;
    void FollowPointer(PointerEventData& data) const;
    bool SendMoveEvent(GameObject* selected, const SelectionInput& input);
    std::map<int, PointerEventData> pointers_;
    bool moveHeld_ = false;       // the move axes were past the dead zone last frame
    double nextMoveTime_ = 0.0;   // unscaled time from which a held move repeats
};

class EventSystem : public Behaviour {
public:
    // The event system in charge, or null.
    static EventSystem* current();

    BaseInputModule* currentInputModule() const;

    bool sendNavigationEvents = true;
    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    // Deselect to the old object, select to the new; a change asked for by a
    // select or deselect handler is refused (logged).
    void SetSelectedGameObject(GameObject* go);
    // Every enabled raycaster's hits for the pointer's ray, nearest first.
    void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<GameObject> selected_;
    bool selecting_ = false;
};

// The engine system behind the event systems and raycasters.
class PointerEventSystem : public EngineSystem {
public:
    static PointerEventSystem& Get();
    void ProcessPointer() override;

    EventSystem* current() const;
    std::vector<BaseRaycaster*> raycasters() const;

    void Add(EventSystem* es);
    void Remove(EventSystem* es);
    void Add(BaseRaycaster* r);
    void Remove(BaseRaycaster* r);

private:
    std::vector<Ref<EventSystem>> systems_;
    std::vector<Ref<BaseRaycaster>> raycasters_;
};

}  // namespace keld
