#include "progress/inventory/inventory_item_interaction.h"

#include "platform/pointer_events.h"
#include "platform/registry.h"

namespace keld {

void InventoryItemInteraction::Start() {
    // An event trigger set up in the scene decides alone what the icon receives.
    myTrigger = FindOrAddPointerTrigger(*this, {.enter = [this] { OnPointerEnter(); },
                                                .exit = [this] { OnPointerExit(); },
                                                .click = [this] { OnPointerClick(); },
                                                .up = [this] { OnPointerUp(); },
                                                .down = [this] { OnPointerDown(); }});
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
