#include "progress/inventory/inventory_item_interaction.h"

#include "platform/pointer_events.h"
#include "platform/registry.h"

namespace keld {

void InventoryItemInteraction::Start() {
    // An event trigger set up in the scene decides alone what the icon receives.
    myTrigger = GetComponent<EventTrigger>();
    if (myTrigger) return;
    EventTrigger* trigger = gameObject()->AddComponent<EventTrigger>();
    myTrigger = trigger;
    trigger->AddEntry(EventTriggerType::PointerEnter, this, [this] { OnPointerEnter(); });
    trigger->AddEntry(EventTriggerType::PointerExit, this, [this] { OnPointerExit(); });
    trigger->AddEntry(EventTriggerType::PointerClick, this, [this] { OnPointerClick(); });
    trigger->AddEntry(EventTriggerType::PointerUp, this, [this] { OnPointerUp(); });
    trigger->AddEntry(EventTriggerType::PointerDown, this, [this] { OnPointerDown(); });
}

void InventoryItemInteraction::OnPointerEnter() {}
void InventoryItemInteraction::OnPointerExit() {}
void InventoryItemInteraction::OnPointerClick() {}
void InventoryItemInteraction::OnPointerUp() {}
void InventoryItemInteraction::OnPointerDown() {}

KELD_REGISTER(InventoryItemInteraction, Behaviour)
    .Field("myTrigger", &InventoryItemInteraction::myTrigger)
    .Method("OnPointerEnter", &InventoryItemInteraction::OnPointerEnter)
    .Method("OnPointerExit", &InventoryItemInteraction::OnPointerExit)
    .Method("OnPointerClick", &InventoryItemInteraction::OnPointerClick)
    .Method("OnPointerUp", &InventoryItemInteraction::OnPointerUp)
    .Method("OnPointerDown", &InventoryItemInteraction::OnPointerDown);

}  // namespace keld
