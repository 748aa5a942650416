#pragma once
// What the frame's components need of parts that live in higher layers,
// as small interfaces the frame owns. The higher part derives from one and
// is found or registered through it; the frame never names the part itself.
//
//   PlayerBag     the bag (progress/inventory/InventoryController)
//   HintPanel     the hint panel (progress/inventory/HintObject)
//   SceneSaver    the save manager (progress/save/KeldSaveManager)
//   CannonSeat    the meteorite cannon station (areas/fire/MeteoritePuzzle)
#include <string>

#include "platform/scene_object.h"

namespace keld {

// The player's bag: opened from a clickable bag, told when the player starts
// and stops moving between waypoints.
class PlayerBag : public Behaviour {
public:
    virtual void ShowInventory(bool open) = 0;
    virtual void PlayerMoving(bool isStarting) = 0;
};

// The panel that shows a titled hint.
class HintPanel : public Behaviour {
public:
    virtual void ShowMessage(const std::string& titleText, const std::string& desText) = 0;
    virtual void HideMessage() = 0;
};

// What writes the active scene's save file. The save manager registers
// itself as `current` at the end of its wake step; the hub saves through it.
class SceneSaver : public Behaviour {
public:
    static Ref<SceneSaver> current;
    // Writes the file; a failure is logged.
    virtual void Save() = 0;
    // The same; false (logged) when nothing was written.
    [[nodiscard]] virtual bool Save(bool flushToDisk) = 0;
};

// A station that seats the player with the remote in a tracking space of its
// own. The station registers itself as `current` when it wakes; the pointer
// module asks it whether the player sits inside.
class CannonSeat : public Behaviour {
public:
    static Ref<CannonSeat> current;
    virtual bool PlayerInside() const = 0;
};

}  // namespace keld
