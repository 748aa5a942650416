#pragma once
// The first chapter's way out. Presses within reach spend its budget; once
// it is spent, with the pointer still on it, the portal opens if the player
// carries the "PitifulOrb" or Dirazed has teleported away: the view fades,
// the coins are kept for the next chapter in "QuarnishCoins", the level is
// saved, and the edition in "gameversion" chooses the next scene. Without
// either, it only says what it is.
#include <string>

#include "frame/clickable.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class DirazedNPCQuarnel;
class HintObject;
class InventoryController;

class Portal : public Clickable {
public:
    static constexpr const char* kOrb = "PitifulOrb";
    static constexpr const char* kHint = "A strange portal.\nMaybe the way out.";
    static constexpr const char* kCoinsKey = "QuarnishCoins";

    PressBudget budget;
    bool pointerEnter = false;
    Ref<GameObject> hintObj;
    Ref<HintObject> hintScript;
    Ref<InventoryController> inventoryController;
    Ref<DirazedNPCQuarnel> dirazed;
    bool teleporting = false;
    std::string levelToLoad;  // not read: the edition chooses
    Ref<Transform> player;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void PointerEnter() override;
    void PointerExit() override;
    void OnPointerDown() override;
    Routine LoadNextLevel();

    // The scene the first chapter leads to in an edition; "" for an unknown one.
    static std::string NextScene(const std::string& gameVersion);

private:
    bool Open() const;
};

}  // namespace keld
