/*
 * Adds two things to the plain world item: a lamp already marked as taken hides at start, and a
 * press out of reach gives a hint.
 */
#include "progress/inventory/magic_lamp_w.h"

#include "platform/registry.h"

namespace keld {

void MagicLampW::Start() {
    WorldItem::Start();
    if (inInventory) HideHolder();
}

void MagicLampW::Pickup() { FlyIntoBag("MagicLamp", false); }

void MagicLampW::OnPointerDown() {
    if (!player) SetVariables();
    if (!player) return;
    if (WithinReach(*this, *player))
        budget.Press();
    else
        ShowMessage("Can't Reach! Too Far!");
}

KELD_REGISTER(MagicLampW, WorldItem);

}  // namespace keld
