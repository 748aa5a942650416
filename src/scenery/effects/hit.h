#pragma once
// A breakable: a pointer press hides its mesh and collider and shows its
// broken version (when it has one). No reach test.
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/render.h"
#include "platform/scene_object.h"

namespace keld {

class Hit : public Behaviour {
public:
    Ref<GameObject> DestroyedObject;  // the broken version, hidden at first
    Ref<EventTrigger> myTrigger;
    Ref<MeshRenderer> meshRenderer;
    Ref<Collider> meshCollider;

    void Start() override;
    void DestroyIt();
    void OnPointerEnter() {}
    void OnPointerExit() {}
    void OnPointerClick() {}
    void OnPointerUp() {}
    void OnPointerDown() { DestroyIt(); }
};

}  // namespace keld
