#include "areas/fire/magma_shell.h"

#include "areas/fire/lava_bone_throw_manager.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

namespace {
constexpr const char* kBone = "LavaBone";
}

void MagmaShell::Start() {
    HideIfTaken();
    Instance = this;
    WorldItem::Start();
    hintscript = hintObj ? hintObj->GetComponent<HintObject>() : nullptr;
}

void MagmaShell::OnEnable() { HideIfTaken(); }
void MagmaShell::OnLoaded() { HideIfTaken(); }

void MagmaShell::HideIfTaken() {
    if (!inInventory) return;
    if (Renderer* r = GetComponent<Renderer>()) r->enabled = false;
    if (Collider* c = GetComponent<Collider>()) c->SetEnabled(false);
}

void MagmaShell::OnPointerDown() {
    InventoryController* bag = SceneBag();
    if (!bag) return;
    if (isMegmaShellPickUp) {
        // One shell: a press during its flight into the bag gives no second one.
        if (inInventory) return;
        FlyIntoBag(kItem, false);
        ShowMessage("");
        return;
    }
    if (bag->SelectedItem().empty()) {
        if (hintscript) hintscript->ShowMessage("???", "Something is there!\n Maybe a useful \n item worth obtaining");
        return;
    }
    if (bag->HasItemSelected(kBone)) {
        // The throwing place is closed from a throw until the minion is back
        // with the player; the shell forwards a throw only while it is open.
        LavaBoneThrowManager* place = LavaBoneThrowManager::Instance.get();
        if (place && (!place->col || place->col->enabled())) place->OnPointerDown();
    }
}

void MagmaShell::EndOfMoveToPlayerInventory() {
    if (Renderer* r = GetComponent<Renderer>()) r->enabled = false;
}

KELD_REGISTER(MagmaShell, WorldItem)
    .Field("hintscript", &MagmaShell::hintscript)
    .Field("isMegmaShellPickUp", &MagmaShell::isMegmaShellPickUp)
    .Method("OnLoaded", &MagmaShell::OnLoaded);

}  // namespace keld
