/*
 * Turns a pointer's ray, button state and scroll into enter, exit, press, click, drag, drop and
 * scroll calls on components, and keeps one selected object that gets update, move, submit and
 * cancel. PointerEventSystem runs the input module of the current event system. A pointer module
 * keeps a record per pointer id; its raycast must be filled in before ProcessPointerEvent, which
 * then works through press, hover, drag and scroll. Events go out through ExecuteEvents. Handlers
 * may disable, destroy or reselect objects midway, so targets are held as Ref and Live() is asked
 * again between steps.
 */
#include "platform/pointer_events.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/legacy_input.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace keld {

namespace {

// Names used in log lines. A value outside the enum falls through the switch to the general name.
const char* KindName(EventTriggerType kind) {
    switch (kind) {
        case EventTriggerType::PointerEnter: return "Pointer enter";
        case EventTriggerType::PointerExit: return "Pointer exit";
        case EventTriggerType::PointerDown: return "Pointer down";
        case EventTriggerType::PointerUp: return "Pointer up";
        case EventTriggerType::PointerClick: return "Pointer click";
        case EventTriggerType::Drag: return "Drag";
        case EventTriggerType::Drop: return "Drop";
        case EventTriggerType::Scroll: return "Scroll";
        case EventTriggerType::UpdateSelected: return "Update selected";
        case EventTriggerType::Select: return "Select";
        case EventTriggerType::Deselect: return "Deselect";
        case EventTriggerType::Move: return "Move";
        case EventTriggerType::InitializePotentialDrag: return "Initialize potential drag";
        case EventTriggerType::BeginDrag: return "Begin drag";
        case EventTriggerType::EndDrag: return "End drag";
        case EventTriggerType::Submit: return "Submit";
        case EventTriggerType::Cancel: return "Cancel";
    }
    return "Pointer event";
}

template <class H> bool Is(Component* c) { return ComponentAs<H>(c) != nullptr; }

// Looks at the component's type alone; whether it is enabled is left to ShouldSend. An unknown
// kind matches nothing, so Execute collects no handlers for it and never reaches Call.
bool Handles(Component* c, EventTriggerType kind) {
    switch (kind) {
        case EventTriggerType::PointerEnter: return Is<IPointerEnterHandler>(c);
        case EventTriggerType::PointerExit: return Is<IPointerExitHandler>(c);
        case EventTriggerType::PointerDown: return Is<IPointerDownHandler>(c);
        case EventTriggerType::PointerUp: return Is<IPointerUpHandler>(c);
        case EventTriggerType::PointerClick: return Is<IPointerClickHandler>(c);
        case EventTriggerType::Drag: return Is<IDragHandler>(c);
        case EventTriggerType::Drop: return Is<IDropHandler>(c);
        case EventTriggerType::Scroll: return Is<IScrollHandler>(c);
        case EventTriggerType::UpdateSelected: return Is<IUpdateSelectedHandler>(c);
        case EventTriggerType::Select: return Is<ISelectHandler>(c);
        case EventTriggerType::Deselect: return Is<IDeselectHandler>(c);
        case EventTriggerType::Move: return Is<IMoveHandler>(c);
        case EventTriggerType::InitializePotentialDrag: return Is<IInitializePotentialDragHandler>(c);
        case EventTriggerType::BeginDrag: return Is<IBeginDragHandler>(c);
        case EventTriggerType::EndDrag: return Is<IEndDragHandler>(c);
        case EventTriggerType::Submit: return Is<ISubmitHandler>(c);
        case EventTriggerType::Cancel: return Is<ICancelHandler>(c);
    }
    return false;
}

// The kinds listed go out with plain or axis data; the rest need a PointerEventData.
bool IsPointerKind(EventTriggerType kind) {
    switch (kind) {
        case EventTriggerType::UpdateSelected:
        case EventTriggerType::Select:
        case EventTriggerType::Deselect:
        case EventTriggerType::Move:
        case EventTriggerType::Submit:
        case EventTriggerType::Cancel: return false;
        default: return true;
    }
}

// False when `data` is not of the kind the event needs.
bool Call(Component* c, BaseEventData& data, EventTriggerType kind) {
    // Null when the caller passed plain or axis data. The test below must stay ahead of the
    // switch, because the pointer cases dereference `p`.
    auto* p = dynamic_cast<PointerEventData*>(&data);
    if (IsPointerKind(kind) && !p) return false;
    switch (kind) {
        // The handler casts are not checked here: Call relies on Handles having matched this
        // component with the same kind.
        case EventTriggerType::PointerEnter: dynamic_cast<IPointerEnterHandler*>(c)->OnPointerEnter(*p); break;
        case EventTriggerType::PointerExit: dynamic_cast<IPointerExitHandler*>(c)->OnPointerExit(*p); break;
        case EventTriggerType::PointerDown: dynamic_cast<IPointerDownHandler*>(c)->OnPointerDown(*p); break;
        case EventTriggerType::PointerUp: dynamic_cast<IPointerUpHandler*>(c)->OnPointerUp(*p); break;
        case EventTriggerType::PointerClick: dynamic_cast<IPointerClickHandler*>(c)->OnPointerClick(*p); break;
        case EventTriggerType::Drag: dynamic_cast<IDragHandler*>(c)->OnDrag(*p); break;
        case EventTriggerType::Drop: dynamic_cast<IDropHandler*>(c)->OnDrop(*p); break;
        case EventTriggerType::Scroll: dynamic_cast<IScrollHandler*>(c)->OnScroll(*p); break;
        case EventTriggerType::InitializePotentialDrag:
            dynamic_cast<IInitializePotentialDragHandler*>(c)->OnInitializePotentialDrag(*p);
            break;
        case EventTriggerType::BeginDrag: dynamic_cast<IBeginDragHandler*>(c)->OnBeginDrag(*p); break;
        case EventTriggerType::EndDrag: dynamic_cast<IEndDragHandler*>(c)->OnEndDrag(*p); break;
        case EventTriggerType::UpdateSelected: dynamic_cast<IUpdateSelectedHandler*>(c)->OnUpdateSelected(data); break;
        case EventTriggerType::Select: dynamic_cast<ISelectHandler*>(c)->OnSelect(data); break;
        case EventTriggerType::Deselect: dynamic_cast<IDeselectHandler*>(c)->OnDeselect(data); break;
        case EventTriggerType::Move: {
            // A move needs its direction, so plain event data is refused here just as it is for
            // the pointer kinds.
            auto* axis = dynamic_cast<AxisEventData*>(&data);
            if (!axis) return false;
            dynamic_cast<IMoveHandler*>(c)->OnMove(*axis);
            break;
        }
        case EventTriggerType::Submit: dynamic_cast<ISubmitHandler*>(c)->OnSubmit(data); break;
        case EventTriggerType::Cancel: dynamic_cast<ICancelHandler*>(c)->OnCancel(data); break;
    }
    return true;
}

// Behaviours take events only while active and enabled.
bool ShouldSend(const Component* c) {
    if (!Alive(c)) return false;
    // A component that is not a Behaviour has no enabled state to ask, so it goes by whether its
    // object is active.
    if (const auto* b = ComponentAs<Behaviour>(c)) return b->isActiveAndEnabled();
    return c->gameObject()->activeInHierarchy();
}

// Walks from the graphic's own object up to the root. One group that lets rays through is enough
// to hide the graphic, and a blocking group nested inside it does not undo that.
bool BlockedByGroup(const Graphic* g) {
    for (const Transform* t = g->transform(); t; t = t->parent())
        for (const CanvasGroup* group : t->gameObject()->GetComponents<CanvasGroup>())
            if (!group->blocksRaycasts) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- dispatch

bool ExecuteEvents::Execute(GameObject* target, BaseEventData& data, EventTriggerType kind) {
    // Sends the event to the target's own components, not to its parents. The handlers are
    // collected before the first call, so one that adds components to the target does not disturb
    // the loop.
    if (!Alive(target)) return false;
    std::vector<Ref<Component>> handlers;
    for (Component* c : target->GetComponents<Component>())
        if (Handles(c, kind) && ShouldSend(c)) handlers.emplace_back(c);
    for (const Ref<Component>& r : handlers) {
        Component* c = r.get();
        // Asked a second time because an earlier handler may have destroyed or disabled this one
        // since it was collected.
        if (!c || !ShouldSend(c)) continue;
        try {
            if (!Call(c, data, kind)) {
                LogError(std::string(KindName(kind)) + " to '" + target->name + "' was sent without its event data");
                // The data is the same for the remaining handlers, so they would be refused too
                // and the loop ends here.
                return false;
            }
        } catch (const std::exception& e) {
            // A handler that throws costs only its own call; the next one still gets the event.
            LogError(std::string(KindName(kind)) + " of " + c->GetTypeName() + " on '" + c->name + "' failed: " + e.what());
        }
    }
    // True when a handler was found, even if it threw or was turned off before its turn.
    return !handlers.empty();
}

// Makes the same test as Execute without sending anything, so callers can choose a target first.
bool ExecuteEvents::CanHandleEvent(const GameObject* go, EventTriggerType kind) {
    if (!Alive(go)) return false;
    for (Component* c : go->GetComponents<Component>())
        if (Handles(c, kind) && ShouldSend(c)) return true;
    return false;
}

// Finds the nearest object that takes the event, starting with `root` itself. With a label inside
// a button, a press on the label finds the button if the label has no handler of its own.
GameObject* ExecuteEvents::GetEventHandler(GameObject* root, EventTriggerType kind) {
    if (!Alive(root)) return nullptr;
    for (Transform* t = root->transform(); t; t = t->parent())
        if (CanHandleEvent(t->gameObject(), kind)) return t->gameObject();
    return nullptr;
}

// Only the nearest handler gets the event; it does not travel further up. The result names that
// object even when its handler threw, and is null when nobody takes the event.
GameObject* ExecuteEvents::ExecuteHierarchy(GameObject* root, BaseEventData& data, EventTriggerType kind) {
    GameObject* handler = GetEventHandler(root, kind);
    if (handler) Execute(handler, data, kind);
    return handler;
}

// ---------------------------------------------------------------- event trigger

void TriggerEvent::AddListener(std::function<void(PointerEventData&)> fn) { AddListener(nullptr, std::move(fn)); }
void TriggerEvent::AddListener(std::function<void()> fn) { AddListener(nullptr, std::move(fn)); }
void TriggerEvent::AddListener(Object* owner, std::function<void(PointerEventData&)> fn) {
    // `hasOwner` is kept beside the reference because a destroyed owner and no owner would
    // otherwise look alike: the first silences the listener, the second lets it run for good.
    listeners_.push_back(Listener{Ref<Object>(owner), owner != nullptr, std::move(fn)});
}
void TriggerEvent::AddListener(Object* owner, std::function<void()> fn) {
    // Wrapped to take the event data and ignore it, so that one list holds both kinds of listener.
    listeners_.push_back(Listener{Ref<Object>(owner), owner != nullptr, [fn = std::move(fn)](PointerEventData&) { fn(); }});
}

void TriggerEvent::Invoke(BaseEventData& eventData) const {
    // Stands in for events such as select or submit that carry no pointer data. Listeners then see
    // default values, and what they write to it is lost.
    PointerEventData none;
    auto* pointer = dynamic_cast<PointerEventData*>(&eventData);
    PointerEventData& data = pointer ? *pointer : none;
    // Copies first: a listener may add entries to the trigger that owns this list.
    const SceneEvent bound = persistent;
    // The entries bound in the scene run first, then these in the order they were added. Listeners
    // added during the call are not in the copy and wait for the next event.
    const std::vector<Listener> listeners = listeners_;
    try {
        bound.Invoke();
    } catch (const std::exception& e) {
        LogError(std::string("An event-trigger entry bound in the scene failed: ") + e.what());
    }
    for (const Listener& l : listeners) {
        // The owner was given but has since been destroyed, so its callback may refer to an object
        // that is gone.
        if (l.hasOwner && !l.owner) continue;
        // Caught for each listener, so that one failure does not keep the event from the others.
        try {
            l.fn(data);
        } catch (const std::exception& e) {
            LogError(std::string("An event-trigger listener failed: ") + e.what());
        }
    }
}

// Appends an entry even if one of this kind exists already; both then fire. Use the returned
// reference before adding another entry, since growth of the list may move it.
TriggerEvent& EventTrigger::AddEntry(EventTriggerType id) {
    triggers.push_back(EventTriggerEntry{});
    triggers.back().eventID = id;
    return triggers.back().callback;
}

TriggerEvent& EventTrigger::AddEntry(EventTriggerType id, Object* owner, std::function<void()> fn) {
    TriggerEvent& cb = AddEntry(id);
    // An empty function leaves an entry without a listener, as calling an empty std::function
    // would throw.
    if (fn) cb.AddListener(owner, std::move(fn));
    return cb;
}

void EventTrigger::Awake() {
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        // The kind may hold a number that is not in the enum. Such an entry is reported and kept
        // in the list, where Run finds no match for it.
        const int id = static_cast<int>(triggers[i].eventID);
        if (id < 0 || id >= kEventTriggerTypeCount)
            LogWarning("EventTrigger on '" + name + "': entry " + std::to_string(i) + " has the unknown event kind " +
                       std::to_string(id) + " and never fires");
    }
}

void EventTrigger::Run(EventTriggerType id, BaseEventData& d) {
    // By index: an entry's callback may add entries.
    for (std::size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i].eventID == id) triggers[i].callback.Invoke(d);
}

EventTrigger* FindOrAddPointerTrigger(Behaviour& owner, PointerEntryHandlers handlers) {
    // An existing trigger is returned as it is and `handlers` is dropped, so a second call does
    // not double the listeners.
    if (EventTrigger* own = owner.GetComponent<EventTrigger>()) return own;
    EventTrigger* trigger = owner.gameObject()->AddComponent<EventTrigger>();
    // `owner` is passed along so that these callbacks fall silent once it is destroyed, even if
    // the trigger outlives it.
    trigger->AddEntry(EventTriggerType::PointerEnter, &owner, std::move(handlers.enter));
    trigger->AddEntry(EventTriggerType::PointerExit, &owner, std::move(handlers.exit));
    trigger->AddEntry(EventTriggerType::PointerClick, &owner, std::move(handlers.click));
    trigger->AddEntry(EventTriggerType::PointerUp, &owner, std::move(handlers.up));
    trigger->AddEntry(EventTriggerType::PointerDown, &owner, std::move(handlers.down));
    return trigger;
}

// ---------------------------------------------------------------- raycasters

void BaseRaycaster::OnEnable() { PointerEventSystem::Get().Add(this); }
void BaseRaycaster::OnDisable() { PointerEventSystem::Get().Remove(this); }

void PhysicsRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
    const Ray& ray = data.worldRay;
    // A ray without a direction hits nothing, so the pointer hovers over no collider.
    if (Normalized(ray.direction) == Vector3(0.0f)) return;
    // The ignore layer's bit is cleared on each raycast, so setting it in `eventMask` has no
    // effect.
    const int mask = eventMask & ~(1 << Physics::IgnoreRaycastLayer);
    for (const RaycastHit& h : PhysicsWorld::Get().RaycastAll(ray, maxDistance, mask, true)) {
        RaycastResult r;
        r.gameObject = h.collider->gameObject();
        r.module = this;
        r.distance = h.distance;
        r.worldPosition = h.point;
        r.worldNormal = h.normal;
        results.push_back(r);
    }
}

// Meets the ray with the plane of each graphic and keeps the hits inside its rectangle. From the
// origin along (0,0,1), a graphic at (0,0,5) facing (0,0,1) gives `facing` 1 and `dist` 5.
void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
    const Vector3 o = data.worldRay.origin;
    const Vector3 d = Normalized(data.worldRay.direction);
    if (d == Vector3(0.0f)) return;
    const std::vector<Graphic*> graphics = gameObject()->GetComponentsInChildren<Graphic>();
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        const Graphic* g = graphics[i];
        if (!g->isActiveAndEnabled() || !g->raycastTarget) continue;
        if (g->gameObject()->layer == Physics::IgnoreRaycastLayer) continue;
        const Transform* t = g->transform();
        const Vector3 n = t->forward();
        const float facing = glm::dot(d, n);
        // Near zero the ray runs along the plane and the division below would blow up. A positive
        // value means that the ray travels the way the graphic's forward points; the other side
        // counts as reversed.
        if (std::fabs(facing) < 1e-6f || (ignoreReversedGraphics && facing <= 0.0f)) continue;
        const float dist = glm::dot(t->position() - o, n) / facing;
        // Drops planes behind the origin. Written as a negation so that a NaN distance is dropped
        // too.
        if (!(dist >= 0.0f)) continue;
        const Vector3 q = o + d * dist;
        const Vector3 local = t->InverseTransformPoint(q);
        // The rectangle is centred on the transform and measured in local units, so scale and
        // rotation are already accounted for. With a width of 2, a local x of 1.0 still hits and
        // 1.01 misses.
        if (std::fabs(local.x) > g->size.x * 0.5f || std::fabs(local.y) > g->size.y * 0.5f) continue;
        if (BlockedByGroup(g)) continue;
        RaycastResult r;
        r.gameObject = g->gameObject();
        r.module = this;
        r.distance = dist;
        r.worldPosition = q;
        // Turned to point back against the ray, whichever side of the graphic was hit.
        r.worldNormal = facing > 0.0f ? -n : n;
        // The place in the list of children. At equal distance RaycastAll puts the higher number
        // first, so a later graphic wins over an earlier one.
        r.depth = static_cast<int>(i);
        results.push_back(r);
    }
}

// ---------------------------------------------------------------- input modules

EventSystem* BaseInputModule::eventSystem() const {
    // An event system on the module's own object comes before the current one.
    if (auto* es = GetComponent<EventSystem>()) return es;
    return EventSystem::current();
}

// Finds the deepest object that holds both, which may be `a` or `b` itself. Two buttons in one
// panel give the panel; objects in separate hierarchies, or a dead one, give null.
GameObject* BaseInputModule::FindCommonRoot(GameObject* a, GameObject* b) {
    if (!Alive(a) || !Alive(b)) return nullptr;
    for (Transform* t1 = a->transform(); t1; t1 = t1->parent())
        for (Transform* t2 = b->transform(); t2; t2 = t2->parent())
            if (t1 == t2) return t1->gameObject();
    return nullptr;
}

// Expects the list in RaycastAll's order, nearest first. With no valid hit it returns an empty
// result, which clears the pointer's last one.
RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& results) {
    for (const RaycastResult& r : results)
        if (r.isValid()) return r;
    return {};
}

// Moves the hover by leaving the old branch and entering the new one up to their common root.
// Going from button A to button B in one panel sends exit to A and enter to B, while the panel
// hears nothing.
void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget) {
    Ref<GameObject> target(newEnterTarget);
    if (!target || !data.pointerEnter) {
        // Without a target or a previous object there is no common root to stop at, so all that is
        // hovered is left. The list is copied because an exit handler may change it.
        const std::vector<Ref<GameObject>> hovered = data.hovered;
        for (const auto& h : hovered) ExecuteEvents::Execute(h.get(), data, EventTriggerType::PointerExit);
        data.hovered.clear();
        if (!target) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (data.pointerEnter == target) return;

    GameObject* commonRoot = FindCommonRoot(data.pointerEnter.get(), target.get());
    if (GameObject* old = data.pointerEnter.get()) {
        // The branch is gathered before the first exit goes out, since a handler may move or
        // destroy objects on it.
        std::vector<Ref<GameObject>> leaving;
        for (Transform* t = old->transform(); t; t = t->parent()) {
            if (commonRoot && t == commonRoot->transform()) break;
            leaving.emplace_back(t->gameObject());
        }
        for (const auto& g : leaving) {
            ExecuteEvents::Execute(g.get(), data, EventTriggerType::PointerExit);
            // Removes the object just left, and with it any that have been destroyed meanwhile.
            std::erase_if(data.hovered, [&g](const Ref<GameObject>& h) { return !h || h == g; });
        }
    }
    data.pointerEnter = target;
    // An exit handler may have destroyed the target.
    if (!target) return;
    std::vector<Ref<GameObject>> entering;
    for (Transform* t = target->transform(); t; t = t->parent()) {
        if (commonRoot && t == commonRoot->transform()) break;
        entering.emplace_back(t->gameObject());
    }
    for (const auto& g : entering) {
        ExecuteEvents::Execute(g.get(), data, EventTriggerType::PointerEnter);
        // Kept even if the object has no enter handler, so that `hovered` lists the whole branch
        // for a later exit.
        data.hovered.push_back(g);
    }
}

// Makes the record on first use and returns the same one from then on, so press, drag and hover
// carry over from one call to the next.
PointerEventData& PointerInputModule::GetPointerData(int id) {
    auto [it, made] = pointers_.try_emplace(id);
    if (made) it->second.pointerId = id;
    return it->second;
}

// True while both the module and its event system run. A handler can turn either off, and the
// processing steps stop when this becomes false instead of sending more events.
bool PointerInputModule::Live() const {
    const EventSystem* es = eventSystem();
    return isActiveAndEnabled() && es && es->isActiveAndEnabled();
}

void PointerInputModule::RaycastPointer(PointerEventData& data) {
    std::vector<RaycastResult> results;
    if (EventSystem* es = eventSystem()) es->RaycastAll(data, results);
    // With no event system the list stays empty and the pointer points at nothing.
    data.pointerCurrentRaycast = FindFirstRaycast(results);
}

// The press comes before the hover and the drag, so a drag handler found in this call can start at
// once if it waives the threshold. A failed Live() skips the steps that are left.
void PointerInputModule::ProcessPointerEvent(PointerEventData& data, FramePressState state) {
    FollowPointer(data);
    ProcessPress(data, state);
    if (Live()) ProcessMove(data);
    if (Live()) ProcessDrag(data);
    if (Live()) ProcessScroll(data);
}

void PointerInputModule::FollowPointer(PointerEventData& data) const {
    const Vector3 before = data.worldPosition;
    const RaycastResult& hit = data.pointerCurrentRaycast;
    const Ray& ray = data.worldRay;
    const Vector3 direction = Normalized(ray.direction);
    // Off every object, the point keeps its last distance from the ray's origin: 3 units away
    // before means 3 units along the new direction now.
    Vector3 at = hit.isValid() ? hit.worldPosition : ray.origin + direction * Distance(before, ray.origin);
    const RaycastResult& press = data.pointerPressRaycast;
    if ((data.pointerPress || data.pointerDrag) && press.isValid() && press.worldNormal != Vector3(0.0f)) {
        // On the plane of the pressed point, so that a drag off the pressed object goes on smoothly.
        const Vector3 n = Normalized(press.worldNormal);
        const float facing = Dot(direction, n);
        if (std::fabs(facing) > 1e-6f) {
            // Distance along the ray to the pressed plane. From the origin along (0.6,0,0.8), with
            // a press at (0,0,2) and normal (0,0,-1), `facing` is -0.8, `d` is -2 / -0.8 = 2.5 and
            // the point is (1.5,0,2).
            const float d = Dot(press.worldPosition - ray.origin, n) / facing;
            // If the plane lies behind the ray, the point found above stands.
            if (d >= 0.0f && std::isfinite(d)) at = ray.origin + direction * d;
        }
    }
    data.worldPosition = at;
    data.worldDelta = at - before;
}

// Compares directions, so moving the ray's origin alone starts no drag. A smaller cosine is a
// larger angle: the drag starts once the ray has turned more than one degree since the press.
bool PointerInputModule::ShouldStartDrag(const PointerEventData& data) const {
    const Vector3 from = Normalized(data.pressRay.direction);
    const Vector3 to = Normalized(data.worldRay.direction);
    if (from == Vector3(0.0f) || to == Vector3(0.0f)) return false;
    return Dot(from, to) < std::cos(glm::radians(1.0f));
}

// Handles a press, a release or both in one call, press first, so a tap within a single frame
// still gives a full click.
void PointerInputModule::ProcessPress(PointerEventData& data, FramePressState state) {
    // Held by reference because the handlers called below may destroy the object under the
    // pointer.
    const Ref<GameObject> over = data.pointerCurrentRaycast.gameObject;
    const bool pressed = state == FramePressState::Pressed || state == FramePressState::PressedAndReleased;
    const bool released = state == FramePressState::Released || state == FramePressState::PressedAndReleased;
    if (pressed) {
        // The press state is set before the first handler runs, so that the pointer-down handler
        // reads this press and not the last one.
        data.eligibleForClick = true;
        data.delta = Vector2(0.0f);
        data.dragging = false;
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pressRay = data.worldRay;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        if (over) data.worldPosition = data.pointerCurrentRaycast.worldPosition;
        data.worldDelta = Vector3(0.0f);
        // A press elsewhere than on the selected object's handler ends the selection.
        if (EventSystem* es = eventSystem();
            es && es->currentSelectedGameObject() &&
            ExecuteEvents::GetEventHandler(over.get(), EventTriggerType::Select) != es->currentSelectedGameObject()) {
            // A press on nothing finds no handler, so it ends the selection as well.
            es->SetSelectedGameObject(nullptr);
            if (!Live()) return;
        }
        GameObject* newPressed = ExecuteEvents::ExecuteHierarchy(over.get(), data, EventTriggerType::PointerDown);
        if (!Live()) return;
        // An object that takes clicks but not pointer-down still counts as pressed; otherwise the
        // release would find nothing to click.
        if (!newPressed) newPressed = ExecuteEvents::GetEventHandler(over.get(), EventTriggerType::PointerClick);
        const float now = Time::unscaledTime();
        // Counts repeated presses of the same object less than 0.3 seconds apart, measured from
        // press to press. Presses at 10.0, 10.2 and 10.6 count 1, 2 and 1.
        if (newPressed && newPressed == data.lastPress.get())
            data.clickCount = now - data.clickTime < 0.3f ? data.clickCount + 1 : 1;
        else
            data.clickCount = 1;
        data.pointerPress = newPressed;
        data.rawPointerPress = over;
        data.clickTime = now;
        // Looked up on its own, so it may be a parent of the pressed object, such as a scrolling
        // list around a button. ProcessDrag settles which of the two keeps the press.
        data.pointerDrag = ExecuteEvents::GetEventHandler(over.get(), EventTriggerType::Drag);
        if (data.pointerDrag) {
            ExecuteEvents::Execute(data.pointerDrag.get(), data, EventTriggerType::InitializePotentialDrag);
            if (!Live()) return;
        }
    }
    if (released) {
        const Ref<GameObject> pressedObject = data.pointerPress;
        // Goes to the object that was pressed, wherever the pointer is now. If a drag took the
        // press away this is empty and nothing is sent.
        ExecuteEvents::Execute(pressedObject.get(), data, EventTriggerType::PointerUp);
        if (!Live()) return;
        GameObject* clickHandler = ExecuteEvents::GetEventHandler(over.get(), EventTriggerType::PointerClick);
        // A click needs the release to find the same handler as the press. If a child took the
        // pointer-down and its parent is the click handler, the two differ and no click is sent.
        if (pressedObject && pressedObject.get() == clickHandler && data.eligibleForClick) {
            ExecuteEvents::Execute(pressedObject.get(), data, EventTriggerType::PointerClick);
            if (!Live()) return;
        }
        if (data.pointerDrag && data.dragging) {
            // The drop comes before the end of the drag, while `pointerDrag` still tells the
            // receiver what is being dropped.
            ExecuteEvents::ExecuteHierarchy(over.get(), data, EventTriggerType::Drop);
            if (!Live()) return;
            ExecuteEvents::Execute(data.pointerDrag.get(), data, EventTriggerType::EndDrag);
            if (!Live()) return;
        }
        data.eligibleForClick = false;
        // A release with nothing pressed leaves the earlier object in place for the click count.
        if (pressedObject) data.lastPress = pressedObject;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
        data.pointerDrag = nullptr;
        data.dragging = false;
        // The hover may have moved while the button was down.
        if (over.get() != data.pointerEnter.get()) {
            // Leaving everything first means that parents shared by the old and the new object
            // also get an exit and a new enter.
            HandlePointerExitAndEnter(data, nullptr);
            HandlePointerExitAndEnter(data, over.get());
        }
    }
}

void PointerInputModule::ProcessMove(PointerEventData& data) {
    HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject.get());
}

void PointerInputModule::ProcessDrag(PointerEventData& data) {
    if (!data.pointerDrag) return;
    // The press sets the threshold flag before it sends the potential-drag event, so a handler can
    // clear it there and start the drag without any movement.
    if (!data.dragging && (!data.useDragThreshold || ShouldStartDrag(data))) {
        // Set before the handler runs, so that a release or ClearSelection from here on sends the
        // matching end-drag.
        data.dragging = true;
        ExecuteEvents::Execute(data.pointerDrag.get(), data, EventTriggerType::BeginDrag);
        if (!Live()) return;
    }
    if (!data.dragging) return;
    if (data.pointerPress != data.pointerDrag) {
        // Another object took the press: it is let go, and no click follows.
        const Ref<GameObject> pressedObject = data.pointerPress;
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
        // On later frames of the drag `pointerPress` is already empty, so the pointer-up is not
        // repeated.
        ExecuteEvents::Execute(pressedObject.get(), data, EventTriggerType::PointerUp);
        if (!Live()) return;
    }
    // Sent on each call while the drag lasts, the one that began it included, even if the pointer
    // did not move.
    ExecuteEvents::Execute(data.pointerDrag.get(), data, EventTriggerType::Drag);
}

// Scrolling goes to the nearest handler at or above the object under the pointer, which need not
// be the selected or pressed one.
void PointerInputModule::ProcessScroll(PointerEventData& data) {
    if (data.scrollDelta == Vector2(0.0f)) return;
    GameObject* handler = ExecuteEvents::GetEventHandler(data.pointerCurrentRaycast.gameObject.get(), EventTriggerType::Scroll);
    if (handler) ExecuteEvents::Execute(handler, data, EventTriggerType::Scroll);
}

// Offers the selected object an update, then a move, then submit and cancel. An update or move
// handler that marks its data as used stops the later ones, as a text field does to keep its keys.
void PointerInputModule::ProcessSelection(const SelectionInput& input) {
    EventSystem* es = eventSystem();
    if (!es || !Live()) return;
    GameObject* selected = es->currentSelectedGameObject();
    if (!selected) {
        // Forgets the held axis, so that the next selected object answers its first move without
        // waiting.
        moveHeld_ = false;
        return;
    }
    BaseEventData update;
    ExecuteEvents::Execute(selected, update, EventTriggerType::UpdateSelected);
    bool used = update.used;
    // With navigation switched off the selected object still gets its update, but no move, submit
    // or cancel.
    if (!es->sendNavigationEvents || !Live()) return;
    // Read again because the update handler may have changed or cleared the selection; the same is
    // done after the move.
    selected = es->currentSelectedGameObject();
    if (!selected) return;
    if (!used) used = SendMoveEvent(selected, input);
    if (used || !Live()) return;
    selected = es->currentSelectedGameObject();
    if (!selected) return;
    if (Input::GetButtonDown(input.submitButton)) {
        BaseEventData submit;
        ExecuteEvents::Execute(selected, submit, EventTriggerType::Submit);
        // Both buttons may go down in one frame. Cancel then goes to the same object, unless
        // submit destroyed it or stopped the module.
        if (!Live() || !Alive(selected)) return;
    }
    if (Input::GetButtonDown(input.cancelButton)) {
        BaseEventData cancel;
        ExecuteEvents::Execute(selected, cancel, EventTriggerType::Cancel);
    }
}

bool PointerInputModule::SendMoveEvent(GameObject* selected, const SelectionInput& input) {
    // The axes move the selection past a dead zone of 0.6, toward the larger
    // one; held there, the move repeats `inputActionsPerSecond` times a second.
    constexpr float kMoveDeadZone = 0.6f;
    AxisEventData move;
    move.moveVector = Vector2(Input::GetAxis(input.horizontalAxis), Input::GetAxis(input.verticalAxis));
    const float x = move.moveVector.x, y = move.moveVector.y;
    if (std::max(std::fabs(x), std::fabs(y)) < kMoveDeadZone) {
        // Letting the axes return to rest ends the wait, so a quick second push moves at once.
        moveHeld_ = false;
        return false;
    }
    const double now = Time::unscaledTime();
    if (moveHeld_ && now < nextMoveTime_) return false;
    moveHeld_ = true;
    // Earliest time of the next repeat: at 10 actions a second, a move at 5.0 allows the next at
    // 5.1. A rate of zero or less repeats on each call.
    nextMoveTime_ = now + (input.inputActionsPerSecond > 0.0f ? 1.0 / input.inputActionsPerSecond : 0.0);
    // Equal sizes go to the vertical axis, so (0.7, 0.7) moves up.
    if (std::fabs(x) > std::fabs(y))
        move.moveDir = x > 0.0f ? MoveDirection::Right : MoveDirection::Left;
    else
        move.moveDir = y > 0.0f ? MoveDirection::Up : MoveDirection::Down;
    ExecuteEvents::Execute(selected, move, EventTriggerType::Move);
    // True only if the handler marked the move as used; a move that was sent but not used still
    // lets submit and cancel through.
    return move.used;
}

// Copies where the pointer is and what it hits. The id, the press, drag and click state and the
// `hovered` list of `to` stay its own.
void PointerInputModule::CopyPointer(const PointerEventData& from, PointerEventData& to) {
    to.worldRay = from.worldRay;
    to.position = from.position;
    to.delta = from.delta;
    to.scrollDelta = from.scrollDelta;
    to.pointerCurrentRaycast = from.pointerCurrentRaycast;
    to.pointerEnter = from.pointerEnter;
}

// Ends drags, then leaves hovered objects, then resets the records, so handlers still find the
// pointer's data filled in. The event system's selected object is not touched.
void PointerInputModule::ClearSelection() {
    // A drag under way always ends with its end-drag.
    for (auto& [id, data] : pointers_) {
        if (!data.pointerDrag || !data.dragging) continue;
        const Ref<GameObject> dragged = data.pointerDrag;
        // Cleared before the handler runs, so that a nested call finds no drag left to end.
        data.pointerDrag = nullptr;
        data.dragging = false;
        ExecuteEvents::Execute(dragged.get(), data, EventTriggerType::EndDrag);
    }
    for (auto& [id, data] : pointers_) HandlePointerExitAndEnter(data, nullptr);
    for (auto& [id, data] : pointers_) {
        // The record is reset in place, so references from GetPointerData stay good. Its id is
        // lost with the rest and must be set again.
        data = PointerEventData{};
        data.pointerId = id;
    }
}

// ---------------------------------------------------------------- event systems

EventSystem* EventSystem::current() { return PointerEventSystem::Get().current(); }

// The first active module in component order wins; one that waits to be destroyed is passed over.
BaseInputModule* EventSystem::currentInputModule() const {
    for (const auto& c : gameObject()->components())
        if (auto* m = ComponentAs<BaseInputModule>(c.get()); m && !m->destroyPending() && m->isActiveAndEnabled()) return m;
    return nullptr;
}

// Gathers the hits of the enabled raycasters and sorts the whole list, including what the caller
// already had in it. A raycaster that throws is logged and the others still run.
void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const {
    for (BaseRaycaster* r : PointerEventSystem::Get().raycasters()) {
        if (!r->isActiveAndEnabled()) continue;
        try {
            r->Raycast(data, results);
        } catch (const std::exception& e) {
            LogError("Raycast of " + r->GetTypeName() + " on '" + r->name + "' failed: " + e.what());
        }
    }
    // Nearest first. At exactly the same distance a graphic comes before a collider, then the
    // greater depth wins, and the stable sort leaves other ties in the order the raycasters were
    // added.
    std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        const bool ga = dynamic_cast<GraphicRaycaster*>(a.module.get()) != nullptr;
        const bool gb = dynamic_cast<GraphicRaycaster*>(b.module.get()) != nullptr;
        if (ga != gb) return ga;
        return a.depth > b.depth;
    });
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    // A select or deselect handler that changes the selection would nest one change in another, so
    // such a request is logged and dropped.
    if (selecting_) {
        LogError("EventSystem: the selection cannot change while it is changing (asked for '" +
                 std::string(go ? go->name : "nothing") + "')");
        return;
    }
    if (selected_.get() == go) return;
    selecting_ = true;
    BaseEventData data;
    // The deselect handler may destroy the new object. The reference then turns empty, and nothing
    // ends up selected.
    const Ref<GameObject> next(go);
    ExecuteEvents::Execute(selected_.get(), data, EventTriggerType::Deselect);
    // Changed between the two events: a deselect handler still sees the old selection, a select
    // handler the new one.
    selected_ = next;
    // One record serves both events, so what the deselect handler left in it must not reach the
    // select handler.
    data.Reset();
    ExecuteEvents::Execute(selected_.get(), data, EventTriggerType::Select);
    selecting_ = false;
}

void EventSystem::OnEnable() { PointerEventSystem::Get().Add(this); }

void EventSystem::OnDisable() {
    // The module is shut down first, while this event system is still registered.
    if (BaseInputModule* m = currentInputModule()) m->DeactivateModule();
    PointerEventSystem::Get().Remove(this);
}

PointerEventSystem& PointerEventSystem::Get() { return Engine::Current().GetSystem<PointerEventSystem>(); }

// Runs one module of one event system; others wait until theirs becomes current. An exception is
// logged here and does not reach the caller.
void PointerEventSystem::ProcessPointer() {
    EventSystem* es = current();
    if (!es) return;
    BaseInputModule* module = es->currentInputModule();
    if (!module) return;
    try {
        module->Process();
    } catch (const std::exception& e) {
        LogError("Pointer processing of " + module->GetTypeName() + " on '" + module->name + "' failed: " + e.what());
    }
}

// The event system enabled last comes first. When it is disabled, the one enabled before it takes
// over again.
EventSystem* PointerEventSystem::current() const {
    for (auto it = systems_.rbegin(); it != systems_.rend(); ++it)
        if (*it && (*it)->isActiveAndEnabled()) return it->get();
    return nullptr;
}

// Returns a copy without destroyed entries, so a raycaster that is enabled or disabled during a
// raycast does not disturb the caller's loop.
std::vector<BaseRaycaster*> PointerEventSystem::raycasters() const {
    std::vector<BaseRaycaster*> out;
    for (const auto& r : raycasters_)
        if (r) out.push_back(r.get());
    return out;
}

void PointerEventSystem::Add(EventSystem* es) {
    // Keeps the list free of duplicates and moves an event system that is enabled again to the
    // end, where it becomes the current one.
    Remove(es);
    systems_.emplace_back(es);
}
void PointerEventSystem::Remove(EventSystem* es) {
    // Entries whose object has been destroyed are dropped along the way.
    std::erase_if(systems_, [es](const Ref<EventSystem>& r) { return !r || r.get() == es; });
}
void PointerEventSystem::Add(BaseRaycaster* r) {
    // The same rule as for event systems; here the order settles ties between hits that RaycastAll
    // finds equal.
    Remove(r);
    raycasters_.emplace_back(r);
}
void PointerEventSystem::Remove(BaseRaycaster* r) {
    std::erase_if(raycasters_, [r](const Ref<BaseRaycaster>& x) { return !x || x.get() == r; });
}

// ---------------------------------------------------------------- registration

KELD_REGISTER(EventTriggerEntry, void)
    .Field("eventID", &EventTriggerEntry::eventID)
    .Field("callback", &EventTriggerEntry::callback);
KELD_REGISTER(EventTrigger, Behaviour).Field("triggers", &EventTrigger::triggers);
KELD_REGISTER(BaseRaycaster, Behaviour);
// `eventMask` is registered as it was set; the ignore layer is taken out in Raycast and not in the
// stored value.
KELD_REGISTER(PhysicsRaycaster, BaseRaycaster)
    .Field("eventMask", &PhysicsRaycaster::eventMask)
    .Field("maxDistance", &PhysicsRaycaster::maxDistance);
KELD_REGISTER(GraphicRaycaster, BaseRaycaster).Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
KELD_REGISTER(BaseInputModule, Behaviour);
KELD_REGISTER(PointerInputModule, BaseInputModule);
KELD_REGISTER(EventSystem, Behaviour).Field("sendNavigationEvents", &EventSystem::sendNavigationEvents);

}  // namespace keld
