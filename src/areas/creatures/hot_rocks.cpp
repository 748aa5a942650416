/*
 * Answers presses on the stones with a cooling spell or a warning. PointerEnter arms the stones,
 * OnPointerDown takes presses from the budget, and Update acts once the budget is spent while they
 * are armed. A used bottle leads from WaterUsed to the WarmUp coroutine and on to EndWarmUp, with
 * the box collider off in between. OnEnable finishes a warm-up that was interrupted, using
 * warming_ to notice it.
 */
#include "areas/creatures/hot_rocks.h"

#include "frame/game_controller.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "frame/press_budget.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"

namespace keld {

namespace {

constexpr const char* kWaterBottle = "WaterBottle";
constexpr const char* kOrbMagnet = "OrbMagnet";
constexpr const char* kTooHot = "Hot stones can't\nbe touched.";
constexpr const char* kHotRocksClicked = "HotRocksClicked";

}  // namespace

void HotRocks::Awake() {
    // 1. The pointer entries.
    WirePointerEvents();

    // 2. The hub and the player on the rig; the stones' own source.
    if (GameObject* rig = GameObject::FindWithTag("Player")) {
        player = rig->transform();
        gameScript = rig->GetComponent<GameController>();
    }
    if (!gameScript) Warn(*this, "no GameController on the \"Player\"-tagged object");
    if (!aud) aud = GetComponent<AudioSource>();
    // Filled before the first press, because Update treats a spent budget as a completed click.
    budget.Refill();
}

void HotRocks::OnEnable() {
    // A warm-up cut short by switching the stones off ends here: they are hot again.
    if (warming_ && !warmUp_.IsRunning()) EndWarmUp();

    // Must follow EndWarmUp, which switches the collider on; in the other order a taken fragment
    // would leave the stones blocking the pointer.
    if (fragmentTaken) FragmentTaken();
    // An interrupted warm-up can leave the material partway between cooledColor and white.
    if (volcanoMat) volcanoMat->color = Color::white;
}

void HotRocks::Update() {
    if (!pointerEnter || !budget.Spent()) return;
    // Disarmed and refilled together, so one spent budget gives one answer; PointerEnter has to
    // come again before the next.
    pointerEnter = false;
    budget.Refill();

    // 1. Water cools them...
    InventoryController* bag = FindObjectOfType<InventoryController>();
    if (bag && bag->UseItemInWorld(kWaterBottle)) {
        WaterUsed();
        return;
    }

    // 2. ...nothing else does.
    Say(kTooHot);
    // The warning appears with or without a bag, but the quest trigger fires only for a player who
    // carries the magnet.
    if (bag && bag->HasItem(kOrbMagnet)) {
        if (QuestManager* quests = QuestManager::instance.get())
            quests->CallTrigger(kHotRocksClicked);
        else
            Warn(*this, "no QuestManager; \"HotRocksClicked\" is not recorded");
    }
}

void HotRocks::WaterUsed() {
    // Cooled stones take the water and stay as they are.
    if (isCooled) return;
    if (aud)
        aud->Play();
    else
        Warn(*this, "no AudioSource; the steam is silent");
    if (steam) steam->Play();
    if (steamBurst) steamBurst->Play();
    SetCollider(false);
    // An earlier warm-up still running would drive the same colour and volume, and would switch
    // the collider on before the new 15 s were over.
    StopCoroutine(warmUp_);
    warming_ = true;
    warmUp_ = StartCoroutine(WarmUp());
}

Routine HotRocks::WarmUp() {
    float elapsed = 0.0f;
    // Counted in seconds, not as a 0 to 1 volume. After 6 s it is 9, so the source plays at 9 / 15
    // = 0.6 while the colour is 6 / 15 = 0.4 of the way to white.
    float volume = kWarmUpSeconds;

    // 1. Every frame for 15 s.
    while (elapsed < kWarmUpSeconds) {
        if (volcanoMat) volcanoMat->color = Color::Lerp(cooledColor, Color::white, elapsed / kWarmUpSeconds);
        volume -= Time::deltaTime();
        if (aud) aud->volume = volume / kWarmUpSeconds;
        co_yield nullptr;
        elapsed += Time::deltaTime();
    }

    // 2. Hot again.
    EndWarmUp();
}

// Shared by the normal end of WarmUp and by OnEnable, so both leave the same hot state.
void HotRocks::EndWarmUp() {
    warming_ = false;
    if (aud) aud->Stop();
    SetCollider(true);
}

void HotRocks::FragmentTaken() { SetCollider(false); }

void HotRocks::SetCollider(bool on) {
    if (BoxCollider* box = GetComponent<BoxCollider>())
        box->SetEnabled(on);
    else
        Warn(*this, "no BoxCollider on the stones");
}

void HotRocks::Say(const std::string& message) {
    if (gameScript)
        gameScript->ShowMessage(message);
    else
        Warn(*this, "no GameController; the message \"" + message + "\" is not shown");
}

void HotRocks::PointerEnter() { pointerEnter = true; }

void HotRocks::PointerExit() {
    pointerEnter = false;
    // Presses do not carry over: a half-spent budget starts full again when the pointer returns.
    budget.Refill();
}

// Takes the press and nothing more; the effect waits until Update finds the budget spent.
void HotRocks::OnPointerDown() { SpendPressBudget(*this, player, budget); }

// The two timers live inside budget but are registered as fields of the stones, through a pair of
// member pointers.
KELD_REGISTER(HotRocks, Clickable)
    .Field("gazeTimer", &HotRocks::budget, &PressBudget::gazeTimer)
    .Field("timer", &HotRocks::budget, &PressBudget::timer)
    .Field("pointerEnter", &HotRocks::pointerEnter)
    .Field("fragmentTaken", &HotRocks::fragmentTaken)
    .Field("isCooled", &HotRocks::isCooled)
    .Field("gameScript", &HotRocks::gameScript)
    .Field("steam", &HotRocks::steam)
    .Field("steamBurst", &HotRocks::steamBurst)
    .Field("volcanoMat", &HotRocks::volcanoMat)
    .Field("cooledColor", &HotRocks::cooledColor)
    .Field("aud", &HotRocks::aud)
    .Field("player", &HotRocks::player)
    .Method("WaterUsed", &HotRocks::WaterUsed)
    .Method("WarmUp", &HotRocks::WarmUp)
    .Method("FragmentTaken", &HotRocks::FragmentTaken);

}  // namespace keld
