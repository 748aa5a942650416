/*
 * Lets the player pour lava into the shell once and remembers it in isEggFill. OnPointerDown picks
 * between three answers: already filled, filled now, or still empty. Start and OnEnable show the
 * lava again for a shell whose flag is already set, without the sound or the OnFill event.
 */
#include "areas/fire/empty_shell.h"

#include "platform/log.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void EmptyShell::Awake() { Instance = this; }

void EmptyShell::Start() {
    hintScript = hintObj ? hintObj->GetComponent<HintObject>() : FindObjectOfType<HintObject>();
    if (GameObject* rig = GameObject::FindWithTag("Player")) player = rig->transform();
    aud = GetComponent<AudioSource>();
    WirePointerEvents();
    if (isEggFill) ShowLava();
}

void EmptyShell::OnEnable() {
    if (isEggFill) ShowLava();
}

void EmptyShell::OnPointerDown() {
    // The player is looked up only in Start, so without one each press is ignored.
    if (!player || Distance(transform()->position(), player->position()) > kReach) return;
    if (isEggFill) {
        Hint("Filled Shell", "Shell filled\nwith lava.\nWhy?");
        return;
    }
    InventoryController* bag = FindObjectOfType<InventoryController>();
    if (bag && bag->UseItemInWorld("LavaLamp", false)) {
        if (aud && shellFilled) {
            aud->clip = shellFilled;
            aud->Play();
        }
        ShowLava();
        // Listeners run while isEggFill is still false, so one that reads the flag sees the shell
        // as unfilled.
        if (OnFill.HasListeners()) OnFill.Invoke();
        isEggFill = true;
        Hint("Shell Filled", "Shell filled\nwith lava.\nWhy?");
        return;
    }
    Hint("Empty Shell", "Looks like\nit could\nhold something.");
}

void EmptyShell::ShowLava() {
    // The lava has to stay the shell's first child, as it is found by position and not by name.
    if (Transform* lava = transform()->GetChild(0)) lava->gameObject()->SetActive(true);
}

void EmptyShell::Hint(const char* title, const char* text) {
    if (hintScript) hintScript->ShowMessage(title, text);
}

KELD_REGISTER(EmptyShell, Clickable)
    .Field("isEggFill", &EmptyShell::isEggFill)
    .Field("hintObj", &EmptyShell::hintObj)
    .Field("hintScript", &EmptyShell::hintScript)
    .Field("player", &EmptyShell::player)
    .Field("aud", &EmptyShell::aud)
    .Field("shellFilled", &EmptyShell::shellFilled);

}  // namespace keld
