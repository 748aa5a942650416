/*
 * Answers a press near the fountain by trading an empty bottle for a full one or by showing a
 * hint, then reports the press to the quests. Start gathers the hint panel, the player and the
 * sound source, and wires the pointer entries that lead to OnPointerDown. The bag and the quest
 * manager are looked up at each press instead.
 */
#include "areas/creatures/water_fountain.h"

#include "platform/log.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"

namespace keld {

namespace {

constexpr const char* kEmptyBottle = "EmptyBottle";
constexpr const char* kWaterBottle = "WaterBottle";
constexpr const char* kFountainClicked = "FountainClicked";

}  // namespace

void WaterFountain::Start() {
    // 1. The hint panel, the player and the fountain's own source.
    if (hintObj) hintScript = hintObj->GetComponent<HintObject>();
    if (!hintScript) Warn(*this, "no hint panel on hintObj; the fountain's hints are not shown");
    if (GameObject* rig = GameObject::FindWithTag("Player")) player = rig->transform();
    aud = GetComponent<AudioSource>();

    // 2. The pointer entries.
    WirePointerEvents();
}

// The player test has to come before the reach test, which dereferences `player`. A press that
// fails either one shows no hint and reaches no quest.
void WaterFountain::OnPointerDown() {
    // 1. Only within reach of the player.
    if (!FindPressingPlayer(*this, player) || !WithinReach(*this, *player, kFountainReach)) return;

    // 2. An empty bottle in the hand is filled...
    InventoryController* bag = FindObjectOfType<InventoryController>();
    // A missing bag takes the hint branch as well, so the press still gets an answer and still
    // counts.
    if (bag && bag->UseItemInWorld(kEmptyBottle)) {
        bag->AddItem(kWaterBottle, true);
        // A source without a clip fills the bottle silently; the warning is for a missing source
        // only.
        if (aud && bottleFilled)
            aud->PlayOneShot(bottleFilled);
        else if (!aud)
            Warn(*this, "no AudioSource; the filling sound is not played");
        ShowHint("Bottle Filled", "Bottle full of\ncool water from\nthe fountain");
    } else {
        // 3. ...anything else gets the fountain's hint.
        if (!bag) Warn(*this, "no InventoryController in the scene");
        ShowHint("Fountain", "An ancient source of\nwater and treasures");
    }

    // 4. Either way the press counts for the quests.
    if (QuestManager* quests = QuestManager::instance.get())
        quests->CallTrigger(kFountainClicked);
    else
        Warn(*this, "no QuestManager; \"FountainClicked\" is not recorded");
}

void WaterFountain::ShowHint(const std::string& title, const std::string& description) {
    // Stays quiet without a panel, because Start has already warned about it.
    if (hintScript) hintScript->ShowMessage(title, description);
}

KELD_REGISTER(WaterFountain, Clickable)
    .Field("hintObj", &WaterFountain::hintObj)
    .Field("hintScript", &WaterFountain::hintScript)
    .Field("player", &WaterFountain::player)
    .Field("aud", &WaterFountain::aud)
    .Field("bottleFilled", &WaterFountain::bottleFilled);

}  // namespace keld
