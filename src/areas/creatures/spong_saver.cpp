/*
 * Keeps a sponge's bag entry, icon colour and saved fields in agreement. SetSpong and ResetSpong
 * switch the fields to wet or dry and pass them on through setColorAnDesc, while ApplySavedFields
 * restores entry and icon from the saved values at start. The code relies on a fixed layout: the
 * icon is the saver's first child, and the wet look is the icon's first child.
 */
#include "areas/creatures/spong_saver.h"

#include "areas/creatures/sponge_w.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/inventory/inventory_item.h"

namespace keld {

namespace {

Transform* Icon(Transform* saver) { return saver->childCount() > 0 ? saver->GetChild(0) : nullptr; }

}  // namespace

// Gives the first listed name that the bag reports as selected, or null with no bag or with
// something else in hand.
const char* SpongeInHand(const InventoryController* bag) {
    if (!bag) return nullptr;
    for (const char* name : kSpongeNames)
        if (bag->HasItemSelected(name)) return name;
    return nullptr;
}

// White is also the answer when there is no object, renderer or material, so callers cannot tell
// that case from a white sponge.
Color IconColor(GameObject* go) {
    if (!go) return Color::white;
    Renderer* r = go->GetComponentInChildren<Renderer>();
    MaterialRef m = r ? r->material() : nullptr;
    return m ? m->color : Color::white;
}

// The saver sits on the first child of the entry's scene object; a missing link on the way gives
// null.
SpongSaver* SpongSaver::Of(const InventoryItem* entry) {
    Transform* holder = entry && entry->itemSceneObject ? entry->itemSceneObject->transform() : nullptr;
    return holder && holder->childCount() > 0 ? holder->GetChild(0)->gameObject()->GetComponent<SpongSaver>() : nullptr;
}

void SpongSaver::Start() { ApplySavedFields(); }

void SpongSaver::ApplySavedFields() {
    // 1. The bag and this sponge's entry, named by the icon.
    inventoryScript = FindObjectOfType<InventoryController>();
    Transform* icon = Icon(transform());
    if (inventoryScript && icon) inventoryItem = inventoryScript->GetItemProperties(icon->gameObject()->name);
    if (!inventoryItem) Warn(*this, "no bag entry named by the sponge's icon");

    // 2. The entry's texts, the wet look and the colour as saved.
    if (inventoryItem) {
        inventoryItem->itemName = spongName;
        inventoryItem->itemDescription = spongDescription;
    }
    // Only switches the look on; for a dry sponge the icon's child stays as the scene has it.
    if (isWet) ShowWetLook(true);
    Color parsed;
    // Empty or unreadable text leaves both spongeColor and the icon as they are.
    if (!colorHex.empty() && TryParseHtmlColor(colorHex, parsed)) {
        spongeColor = parsed;
        if (rendererS)
            if (MaterialRef m = rendererS->material()) m->color = parsed;
    }
}

void SpongSaver::SetSpong(InventoryItem* item, Color color) {
    spongName = "Wet Sponge";
    spongDescription = "Wet spongy object carrying liquid";
    inventoryItem = item;
    spongeColor = color;
    isWet = true;
    setColorAnDesc();
}

void SpongSaver::ResetSpong(InventoryItem* item, Color color) {
    spongName = "Spongy Object";
    spongDescription = "A spongy material, seems absorbent";
    inventoryItem = item;
    spongeColor = color;
    isWet = false;
    ShowWetLook(false);
    setColorAnDesc();
}

void SpongSaver::setColorAnDesc() {
    if (inventoryItem) {
        inventoryItem->itemName = spongName;
        inventoryItem->itemDescription = spongDescription;
    }
    // Through the text, so the icon shows exactly what a reload will show.
    colorHex = "#" + ColorToHtmlRGBA(spongeColor);
    // The text holds 8 bits per channel, so 0.33 comes back as 84/255, about 0.3294. spongeColor
    // itself keeps 0.33 until it is read back from the text.
    Color parsed = spongeColor;
    TryParseHtmlColor(colorHex, parsed);
    if (rendererS)
        if (MaterialRef m = rendererS->material()) m->color = parsed;
}

void SpongSaver::ShowWetLook(bool on) {
    Transform* icon = Icon(transform());
    if (icon && icon->childCount() > 0) icon->GetChild(0)->gameObject()->SetActive(on);
}

KELD_REGISTER(SpongSaver, Behaviour)
    .Field("rendererS", &SpongSaver::rendererS)
    .Field("colorHex", &SpongSaver::colorHex)
    .Field("spongName", &SpongSaver::spongName)
    .Field("spongDescription", &SpongSaver::spongDescription)
    .Field("spongeScript", &SpongSaver::spongeScript)
    .Field("inventoryScript", &SpongSaver::inventoryScript)
    .Field("spongeColor", &SpongSaver::spongeColor)
    .Field("isWet", &SpongSaver::isWet)
    .Method("setColorAnDesc", &SpongSaver::setColorAnDesc);

}  // namespace keld
