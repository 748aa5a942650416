#include "areas/creatures/chest_lod_controller.h"

#include "areas/creatures/chest.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

void ChestLODController::OnEnable() {
    const Chest* mirrored = chest.get();
    if (!mirrored) {
        Warn(*this, "ChestLODController has no chest to mirror");
        return;
    }
    // The flag is read only here, so a chest opened while the copy is enabled shows on it at the
    // next enabling.
    if (!mirrored->isOpened) return;
    if (Animator* copy = anim.get())
        copy->SetBool("opened", true);
    else
        Warn(*this, "ChestLODController has no animator to show the chest open");
}

KELD_REGISTER(ChestLODController, Behaviour)
    .Field("chest", &ChestLODController::chest)
    .Field("anim", &ChestLODController::anim);

}  // namespace keld
