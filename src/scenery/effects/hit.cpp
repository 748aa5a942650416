#include "scenery/effects/hit.h"

#include "platform/registry.h"

namespace keld {

void Hit::Start() {
    meshRenderer = GetComponent<MeshRenderer>();
    meshCollider = GetComponent<Collider>();
    myTrigger = FindOrAddPointerTrigger(*this, {.enter = [this] { OnPointerEnter(); },
                                                .exit = [this] { OnPointerExit(); },
                                                .click = [this] { OnPointerClick(); },
                                                .up = [this] { OnPointerUp(); },
                                                .down = [this] { OnPointerDown(); }});
}

void Hit::DestroyIt() {
    if (!DestroyedObject) return;
    // Whatever of the whole one there is goes.
    if (meshRenderer) meshRenderer->enabled = false;
    if (meshCollider) meshCollider->SetEnabled(false);
    DestroyedObject->SetActive(true);
}

KELD_REGISTER(Hit, Behaviour)
    .Field("DestroyedObject", &Hit::DestroyedObject)
    .Field("myTrigger", &Hit::myTrigger)
    .Field("meshRenderer", &Hit::meshRenderer)
    .Field("meshCollider", &Hit::meshCollider)
    .Method("DestroyIt", &Hit::DestroyIt)
    .Method("OnPointerEnter", &Hit::OnPointerEnter)
    .Method("OnPointerExit", &Hit::OnPointerExit)
    .Method("OnPointerClick", &Hit::OnPointerClick)
    .Method("OnPointerUp", &Hit::OnPointerUp)
    .Method("OnPointerDown", &Hit::OnPointerDown);

}  // namespace keld
