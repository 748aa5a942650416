/*
 * Adds an icon to the map when the object starts and takes it off when the object is disabled.
 * Both calls use the object's own name, so that name must stay the same in between or the icon is
 * not found again.
 */
#include "progress/quests/map_item.h"

#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/inventory/world_item.h"
#include "progress/quests/map.h"

namespace keld {

void MapItem::Start() {
    Log("Form" + gameObject()->name);
    StartCoroutine(IShowIcon());
}

Routine MapItem::IShowIcon() {
    // ShowIcon tests `inInventory` after this wait, so a flag set during the half second still
    // keeps the icon off the map.
    co_yield WaitForSeconds(0.5f);
    ShowIcon();
}

void MapItem::ShowIcon() {
    // A missing item only warns, while a missing map below ends the call.
    if (!item) Warn(*this, "no world item set; its icon is shown as for an item in the world");
    if (item && item->inInventory) return;
    if (!map) {
        Warn(*this, "no map to show the icon on");
        return;
    }
    const Vector3 at = transform()->position();
    map->EnableMapItem(gameObject()->name, parentMapPiece.get(), Vector2(at.x, at.z));
}

void MapItem::HideIcon() {
    // The map may already be gone (its scene unloading): the handle reads null then.
    if (map) map->DisableMapItem(gameObject()->name);
}

void MapItem::OnDisable() {
    if (isQuitting || PlayerPrefs::GetString("visionpoint") != "") return;
    Log("Vision Point Nill");
    HideIcon();
}

void MapItemOrbFragments::Start() { ShowIcon(); }

// Replaces the base step without calling it, so the conditions for keeping the icon are repeated
// here.
void MapItemOrbFragments::OnDisable() {
    if (isQuitting || PlayerPrefs::GetString("visionpoint") != "") return;
    HideIcon();
}

KELD_REGISTER(MapItem, Behaviour)
    .Field("map", &MapItem::map)
    .Field("parentMapPiece", &MapItem::parentMapPiece)
    .Field("item", &MapItem::item);

KELD_REGISTER(MapItemOrbFragments, MapItem).Field("inventory", &MapItemOrbFragments::inventory);

}  // namespace keld
