#pragma once
// The magma shell lying in the lava. The lava minion fetches it on its first
// fetch; from then on (`isMegmaShellPickUp`) one press puts "MagmaShell" in
// the bag and hides the shell. Before that a press shows a hint, or, with a
// lava bone in the hand, asks to throw the bone as the throwing place does.
#include "progress/inventory/world_item.h"

namespace keld {

class MagmaShell : public WorldItem {
public:
    static constexpr const char* kItem = "MagmaShell";

    Ref<HintObject> hintscript;
    bool isMegmaShellPickUp = false;  // the minion has fetched it; saved when the scene lists it
    static inline Ref<MagmaShell> Instance;

    void Start() override;
    void EndOfMoveToPlayerInventory() override;
    void OnPointerDown() override;
    // Replaces the base's: the shell does not subscribe to the load announcement.
    void OnEnable() override;
    void OnLoaded() override;

private:
    void HideIfTaken();
};

}  // namespace keld
