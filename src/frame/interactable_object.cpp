#include "frame/interactable_object.h"

#include "platform/log.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"

namespace keld {

void InteractableObject::Start() {
    // 1. The bag and the hint panel.
    if (!inventoryScript) inventoryScript = FindObjectOfType<PlayerBag>();
    if (hintObj) hintScript = hintObj->GetComponent<HintPanel>();

    // 2. An event trigger set up in the scene decides alone what this object receives;
    //    otherwise one is added with the five pointer entries.
    WirePointerEvents();
}

void InteractableObject::OnPointerDown() {
    GameObject* player = GameObject::FindWithTag("Player");
    if (!player) {
        WarnOnce(*this, "player", "no object tagged \"Player\" in the scene; the press is ignored");
        return;
    }
    // The press itself acts: a release elsewhere does not take it back.
    if (Distance(transform()->position(), player->transform()->position()) <= interactableDistance) Interact();
}

KELD_REGISTER(InteractableObject, Clickable)
    .Field("interactableDistance", &InteractableObject::interactableDistance)
    .Field("aud", &InteractableObject::aud)
    .Field("inventoryScript", &InteractableObject::inventoryScript)
    .Field("hintObj", &InteractableObject::hintObj)
    .Field("hintScript", &InteractableObject::hintScript)
    .Method("Interact", &InteractableObject::Interact);

}  // namespace keld
