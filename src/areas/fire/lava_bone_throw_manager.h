#pragma once
// The throwing place of the lava minion's game of fetch. With a lava bone in
// the hand a press asks "Throw?"; a Yes takes one bone from the bag and
// throws a copy of the thrown-bone template from the hand toward one of four
// landing points. The place closes (its collider off) at every throw and
// opens again when the minion is back with the player. It keeps the list of
// thrown bones that nobody has fetched or cleaned up yet, oldest first.
#include <vector>

#include "platform/routine.h"
#include "progress/inventory/world_item.h"

namespace keld {

class Collider;

class LavaBoneThrowManager : public WorldItem {
public:
    Ref<GameObject> LavaBoneThrowPef;             // template of a thrown bone
    Ref<GameObject> choices;                      // the yes/no prompt
    Ref<GameObject> LavaClone;                    // the bone thrown last
    std::vector<Ref<Transform>> BoneDestiantionPoint;  // the four landing points
    static inline Ref<LavaBoneThrowManager> Instance;
    std::vector<Ref<GameObject>> ThrowedLavaBone;  // thrown, not yet fetched or cleaned up; oldest first
    int throwedLavaBoneNum = 0;                    // kept equal to the list's length
    Ref<Transform> Player;
    Ref<Collider> col;
    Ref<HintObject> hintscript;
    Ref<InventoryController> invScript;

    void Start() override;
    void OnPointerDown() override;
    void OnChoiseSelecteBone(bool yes);
    Routine InstantiateLavaBone();

    // Takes `bone` off the thrown list, wherever it stands; false when it is not there.
    bool Unlist(GameObject* bone);
    bool Listed(const GameObject* bone) const;
    // The landing point `index`, or null (logged) when content has fewer.
    Transform* Destination(int index);
    bool questionOpen() const { return questionOpen_; }

private:
    InventoryController* Bag();
    bool questionOpen_ = false;  // "Throw?" is open: presses ask nothing more
};

}  // namespace keld
