/*
 * Pulses the key's material and turns a spent press budget into either a catch or a refusal. With
 * the wood used from the bag, wet wood is added and the pickup runs; otherwise a message and a
 * quest trigger follow. The pulse is one coroutine, whose handle the start, enable, disable and
 * pickup steps share.
 */
#include "areas/creatures/chest_key.h"

#include "platform/log.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"

namespace keld {

namespace {

constexpr const char* kPieceOfWood = "PieceOfWood";
constexpr const char* kWetWood = "WetWood";
constexpr const char* kKey = "Key";
constexpr const char* kFountainClicked = "FountainClicked";
constexpr const char* kOutOfReach = "Something glowing\ndeep in the water.";
constexpr const char* kColor = "_Color";

constexpr float kShadeStep = 0.025f;  // colour change per step, and the wait after each
constexpr int kShadeSteps = 20;       // steps down, then as many up

}  // namespace

void ChestKey::Start() {
    WorldItem::Start();
    StartShade();
}

void ChestKey::Update() {
    if (!pointerEnter || !budget.Spent()) return;

    // 1.
    pointerEnter = false;
    // Refilled before the outcome is known, so a refused try has to spend a whole budget again.
    budget.Refill();

    // 2. The wood in the hand reaches the key...
    InventoryController* bag = FindObjectOfType<InventoryController>();
    if (bag && bag->UseItemInWorld(kPieceOfWood)) {
        bag->AddItem(kWetWood, false);
        Pickup();
        ShowMessage("");
        return;
    }

    // 3. ...nothing else does.
    if (!bag) Warn(*this, "no InventoryController in the scene");
    ShowMessage(kOutOfReach);
    if (QuestManager* quests = QuestManager::instance.get())
        quests->CallTrigger(kFountainClicked);
    else
        Warn(*this, "no QuestManager; \"FountainClicked\" is not recorded");
}

void ChestKey::Pickup() {
    InventoryController* bag = FindObjectOfType<InventoryController>();
    // Checked before anything is stopped, so without a bag the glow keeps running.
    if (!bag) {
        Warn(*this, "no bag to put the key in; it stays in the water");
        return;
    }
    // This has to come before the move to the bag starts, as it would otherwise end that coroutine
    // too.
    StopAllCoroutines();
    shade_ = Coroutine();
    StartCoroutine(MoveToPlayerInventory());
    bag->AddItem(kKey, true);
}

void ChestKey::OnEnable() {
    if (gameObject()->activeInHierarchy()) StartShade();
}

void ChestKey::OnDisable() {
    StopCoroutine(shade_);
    shade_ = Coroutine();
    WorldItem::OnDisable();
}

void ChestKey::StartShade() {
    // The start and the enable step both start the pulse; one runs at a time.
    StopCoroutine(shade_);
    shade_ = StartCoroutine(Shade());
}

Routine ChestKey::Shade() {
    if (!mat) {
        Warn(*this, "no material to glow");
        co_return;
    }
    Color color = Color::white;
    co_yield WaitForSeconds(kShadeStep);
    for (;;) {
        // Each channel falls from 1 to 1 - 20 × 0.025 = 0.5, and the second loop brings it back to
        // 1.
        for (int i = 0; i < kShadeSteps; ++i) {
            color.r -= kShadeStep;
            color.g -= kShadeStep;
            color.b -= kShadeStep;
            mat->SetColor(kColor, color);
            co_yield WaitForSeconds(kShadeStep);
        }
        for (int i = 0; i < kShadeSteps; ++i) {
            color.r += kShadeStep;
            color.g += kShadeStep;
            color.b += kShadeStep;
            mat->SetColor(kColor, color);
            co_yield WaitForSeconds(kShadeStep);
        }
        // Repeated float steps need not land exactly on 1; starting each cycle from white keeps
        // the error from building up.
        color = Color::white;
    }
}

KELD_REGISTER(ChestKey, WorldItem).Field("mat", &ChestKey::mat).Method("Shade", &ChestKey::Shade);

}  // namespace keld
