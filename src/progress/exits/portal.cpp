/*
 * Gathers presses on an exit and, once enough have been spent, answers with either a hint or a
 * change of scene. Pointer events only change the budget and the pointer flag; Update reads both
 * each frame and decides. When the way is open it starts LoadNextLevel, which records the trigger,
 * darkens the view, stores the coins and saves before it asks for the next scene. If no scene can
 * be loaded, the routine brings the view back and lets the player try again.
 */
#include "progress/exits/portal.h"

#include "frame/press_budget.h"
#include "frame/vr_camera_fade.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/pointer_events.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "progress/characters/dirazed_npc_quarnel.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"
#include "progress/save/keld_save_manager.h"

namespace keld {

namespace {
constexpr float kFadeSeconds = 1.0f;
// A tenth of a second longer than the fade, so the view is dark before the coins are stored and
// the save runs.
constexpr float kLeaveWait = 1.1f;
constexpr float kHintSeconds = 3.0f;
}  // namespace

// The texts must match those GameVersionText writes to "gameversion". LoadNextLevel takes the
// empty result as a failure and loads nothing.
std::string Portal::NextScene(const std::string& gameVersion) {
    if (gameVersion == "Both") return "Tolvanir";
    if (gameVersion == "Chapter1" || gameVersion == "Chapter2") return "EndGameMonologue";
    return "";
}

void Portal::Awake() {
    budget.Refill();
    if (hintObj) hintScript = hintObj->GetComponent<HintObject>();
    WirePointerEvents();
}

void Portal::OnEnable() {
    if (!inventoryController) inventoryController = FindObjectOfType<InventoryController>();
}

void Portal::PointerEnter() { pointerEnter = true; }

// Refilling here means that presses from one visit do not count towards the next.
void Portal::PointerExit() {
    pointerEnter = false;
    budget.Refill();
}

void Portal::OnPointerDown() { SpendPressBudget(*this, player, budget); }

bool Portal::Open() const {
    // An unset Dirazed counts as still here.
    return (inventoryController && inventoryController->HasItem(kOrb)) || (dirazed && dirazed->teleported);
}

void Portal::Update() {
    if (!pointerEnter || !budget.Spent()) return;
    // Clearing the flag and refilling together gives one answer for each spent budget; the pointer
    // has to enter again before the next.
    pointerEnter = false;
    budget.Refill();
    if (Open()) {
        // LoadNextLevel raises teleporting before its first wait, so a second spent budget during
        // the fade starts no second routine.
        if (!teleporting) StartCoroutine(LoadNextLevel());
        return;
    }
    if (hintScript)
        hintScript->ShowMessage("", kHint, kHintSeconds);
    else
        WarnOnce(*this, "hint", "no hint panel; the portal's text is not shown");
}

Routine Portal::LoadNextLevel() {
    // 1-4. The trigger, and the view going dark.
    if (QuestManager* quests = QuestManager::instance.get())
        quests->CallTrigger("PlayerTeleported");
    else
        Warn(*this, "no QuestManager; \"PlayerTeleported\" is not recorded");
    teleporting = true;
    VRCameraFade* fade = player ? player->GetComponent<VRCameraFade>() : nullptr;
    if (fade)
        fade->FadeOut(kFadeSeconds, false, true);
    else
        Warn(*this, "no VRCameraFade on the player; the view does not fade");
    co_yield WaitForSeconds(kLeaveWait);

    // 5-6. The coins for the next chapter, then the level's save.
    int coins = 0;
    // The first bag entry is taken as the coins: a count of 12 there stores 12.
    if (inventoryController && !inventoryController->inventoryItems.empty())
        coins = inventoryController->inventoryItems.front().numberOfItems;
    else
        Warn(*this, "no bag with a coin entry; 0 coins are carried over");
    // Written even when it is 0, so that an amount from an earlier run is replaced.
    PlayerPrefs::SetInt(kCoinsKey, coins);
    if (KeldSaveManager* manager = FindObjectOfType<KeldSaveManager>())
        manager->Save();
    else
        Warn(*this, "no KeldSaveManager in the scene; the level is not saved");

    // 7. The next scene by edition. An unknown edition leaves the player
    //    here, able to try again, instead of in the dark.
    const std::string gameVersion = PlayerPrefs::GetString("gameversion");
    const std::string next = NextScene(gameVersion);
    if (next.empty())
        LogError("Portal: unknown edition \"" + gameVersion + "\" in \"gameversion\"; no scene to load");
    else if (Engine::Current().LoadScene(next))
        co_return;
    else
        LogError("Portal: the scene \"" + next + "\" cannot be loaded");
    // Both failures arrive here; a successful load has already returned and leaves the view dark.
    if (fade) fade->FadeIn(kFadeSeconds, false, false);
    teleporting = false;
}

KELD_REGISTER(Portal, Clickable)
    .Field("gazeTimer", &Portal::budget, &PressBudget::gazeTimer)
    .Field("timer", &Portal::budget, &PressBudget::timer)
    .Field("pointerEnter", &Portal::pointerEnter)
    .Field("hintObj", &Portal::hintObj)
    .Field("hintScript", &Portal::hintScript)
    .Field("inventoryController", &Portal::inventoryController)
    .Field("dirazed", &Portal::dirazed)
    .Field("teleporting", &Portal::teleporting)
    .Field("levelToLoad", &Portal::levelToLoad)
    .Field("player", &Portal::player)
    .Method("LoadNextLevel", &Portal::LoadNextLevel);

}  // namespace keld
