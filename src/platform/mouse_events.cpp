/*
 * Delivers a simulated mouse press to the handlers on one object, once the object proves active
 * and has an enabled collider.
 */
#include "platform/mouse_events.h"

#include "platform/physics.h"

namespace keld {

bool MouseInput::Down(GameObject* go) {
    if (!Alive(go) || !go->activeInHierarchy()) return false;
    bool hasCollider = false;
    for (Collider* c : go->GetComponents<Collider>()) hasCollider = hasCollider || c->enabled();
    if (!hasCollider) return false;
    // Gathered before any call; each is tested again just before its own, as an earlier handler
    // may have disabled it.
    std::vector<Ref<Behaviour>> handlers;
    for (Behaviour* b : go->GetComponents<Behaviour>())
        if (dynamic_cast<IMouseDownHandler*>(b)) handlers.emplace_back(b);
    bool handled = false;
    for (const Ref<Behaviour>& b : handlers)
        if (b && b->isActiveAndEnabled()) {
            dynamic_cast<IMouseDownHandler*>(b.get())->OnMouseDown();
            handled = true;
        }
    return handled;
}

}  // namespace keld
