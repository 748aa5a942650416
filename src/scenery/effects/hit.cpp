/*
 * Start caches the object's own renderer and collider and wires the pointer events; a press then
 * reaches DestroyIt through OnPointerDown.
 */
#include "scenery/effects/hit.h"

#include "platform/registry.h"

namespace keld {

void Hit::Start() {
    meshRenderer = GetComponent<MeshRenderer>();
    meshCollider = GetComponent<Collider>();
    WirePointerEvents();
}

void Hit::DestroyIt() {
    // Without a broken version nothing is hidden, so the whole one stays visible.
    if (!DestroyedObject) return;
    // Whatever of the whole one there is goes.
    if (meshRenderer) meshRenderer->enabled = false;
    if (meshCollider) meshCollider->SetEnabled(false);
    DestroyedObject->SetActive(true);
}

KELD_REGISTER(Hit, Clickable)
    .Field("DestroyedObject", &Hit::DestroyedObject)
    .Field("meshRenderer", &Hit::meshRenderer)
    .Field("meshCollider", &Hit::meshCollider)
    .Method("DestroyIt", &Hit::DestroyIt);

}  // namespace keld
