#pragma once
// A breakable: a pointer press hides its mesh and collider and shows its
// broken version (when it has one). No reach test.
#include "frame/clickable.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene_object.h"

namespace keld {

class Hit : public Clickable {
public:
    Ref<GameObject> DestroyedObject;  // the broken version, hidden at first
    Ref<MeshRenderer> meshRenderer;
    Ref<Collider> meshCollider;

    void Start() override;
    void DestroyIt();
    void OnPointerDown() override { DestroyIt(); }
};

}  // namespace keld
