/*
 * Runs the cannon station from the first press to leaving the seat. Pointer events only record
 * that the pointer is on the cannon and spend the press budget; Update then turns a spent budget
 * into a repair, a message or an entry. Entering and leaving are coroutines that swap objects
 * while the view is dark. handlingCannonTransition keeps a second fade from being started by a
 * press, and insideCannon tells the rest of the level where the player sits.
 */
#include "areas/fire/meteorite_puzzle.h"

#include "areas/fire/meteorite_manager.h"
#include "frame/game_controller.h"
#include "frame/press_budget.h"
#include "frame/vr_camera_fade.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"

namespace keld {

Ref<MeteoritePuzzle> MeteoritePuzzle::Instance;

namespace {
// Does nothing when the scene has no quest manager, so the cannon works without quests.
void Trigger(const char* name) {
    if (QuestManager* quests = QuestManager::instance.get()) quests->CallTrigger(name);
}
void SetAllActive(const std::vector<Ref<GameObject>>& objects, bool active) {
    for (const Ref<GameObject>& o : objects)
        if (o) o->SetActive(active);
}
}  // namespace

void MeteoritePuzzle::Awake() {
    // The pointer asks the seat from the first frame on.
    Instance = this;
    current = this;
}

void MeteoritePuzzle::Start() {
    // 1. What the station needs, the ring of a cannon repaired before, the press budget.
    Instance = this;
    aud = GetComponent<AudioSource>();
    if (GameObject* rig = GameObject::FindWithTag("Player")) player = rig->transform();
    if (hintObj) hintScript = hintObj->GetComponent<HintObject>();
    // Always looked up afresh, whereas a gameScript that is already set is kept.
    inventoryScript = FindObjectOfType<InventoryController>();
    if (!gameScript) gameScript = FindObjectOfType<GameController>();
    if (isFixed && wiredRing) wiredRing->SetActive(true);
    budget.Refill();
    // The handlers go straight to this object's methods and capture it by pointer, so they may
    // only run while it exists.
    myTrigger = FindOrAddPointerTrigger(*this, {.enter = [this] { PointerEnter(); },
                                                .exit = [this] { PointerExit(); },
                                                .down = [this] { OnPointerDown(); }});
}

// One visit of the pointer gives at most one action. pointerEnter is cleared here and set again
// only by PointerEnter, so the pointer must leave and come back before another press counts.
void MeteoritePuzzle::Update() {
    // 2. The press acts in the next frame while the pointer is still on the cannon.
    if (insideCannon || !pointerEnter || !budget.Spent()) return;
    pointerEnter = false;
    budget.Refill();
    HandleInteraction();
}

// A press does one thing: on a repaired cannon it enters, otherwise it tries the ring. The press
// that repairs returns without entering, so sitting down takes another.
void MeteoritePuzzle::HandleInteraction() {
    if (isFixed) {
        if (!handlingCannonTransition) StartCoroutine(EnterCannon());
        return;
    }
    // A missing inventory is treated like a missing ring and leads to the message below.
    if (inventoryScript && inventoryScript->UseItemInWorld(kRing)) {
        isFixed = true;
        if (wiredRing) wiredRing->SetActive(true);
        if (aud && fixedCannonSound) aud->PlayOneShot(fixedCannonSound);
        // A repair fires both triggers, the click first; a failed try fires the click alone.
        Trigger("BrokenCannonClicked");
        Trigger("CannonFixed");
        return;
    }
    if (gameScript) gameScript->ShowMessage(kMissingPart);
    Trigger("BrokenCannonClicked");
}

// Null when Start found no player or the player has no fade. Both routines then skip that fade but
// still wait and switch the view.
VRCameraFade* MeteoritePuzzle::PlayerFade() const {
    VRCameraFade* fade = player ? player->gameObject()->GetComponent<VRCameraFade>() : nullptr;
    return fade;
}

// Collider and renderer change together, so the cannon is neither drawn nor hit by the pointer
// while the player sits in it.
void MeteoritePuzzle::SetStationShown(bool shown) {
    if (auto* col = GetComponent<Collider>()) col->SetEnabled(shown);
    if (auto* renderer = GetComponent<MeshRenderer>()) renderer->enabled = shown;
}

// Call it once insideCannon has its new value, because the field shows or hides meteors by whether
// the player is inside.
void MeteoritePuzzle::CheckMeteors() {
    if (MeteoriteManager* field = meteoriteManager.get()) field->CheckForEnableDisableRenderer();
}

Routine MeteoritePuzzle::EnterCannon() {
    // 3. Seated from the first frame; the view changes behind 1 s of darkness.
    handlingCannonTransition = true;
    // Set before the wait, so Update ignores presses during the fade and meteor clocks already
    // treat the player as inside.
    insideCannon = true;
    if (VRCameraFade* fade = PlayerFade()) fade->FadeOut(kFade, false, false);
    // Waits exactly as long as the fade takes; a shorter wait would let the switch of objects be
    // seen.
    co_yield WaitForSeconds(kFade);
    // An object in both lists ends up inactive here, and in ExitCannon too, since each routine
    // activates one list before it deactivates the other.
    SetAllActive(enabledObjectsOnEnter, true);
    SetAllActive(disabledObjectsOnEnter, false);
    if (GameObject* lod = LODCollidersMain.get()) {
        // A regrowth still running from a quick exit would undo this.
        Tween::Stop(lod, TweenKind::Scale);
        lod->transform()->localScale = Vector3(0.0f);
    }
    SetStationShown(false);
    // The two fades are separate: the player's stays dark until ExitCannon brings it back, and the
    // cannon's is the one that opens now.
    if (cannonCamFade) cannonCamFade->FadeIn(kFade, false, false);
    // Cleared as the fade-in begins, not when it ends, so the exit button already works during
    // that second.
    handlingCannonTransition = false;
    CheckMeteors();
}

// Mirrors EnterCannon, except that insideCannon changes at the end instead of the beginning.
Routine MeteoritePuzzle::ExitCannon(GameObject* exitButton) {
    // 4. Still seated through the fade; the player's view comes back at the end.
    const Ref<GameObject> button(exitButton);
    // Hidden at once, so it cannot be pressed again during the fade.
    if (button) button->SetActive(false);
    handlingCannonTransition = true;
    if (cannonCamFade) cannonCamFade->FadeOut(kFade, false, false);
    co_yield WaitForSeconds(kFade);
    SetAllActive(disabledObjectsOnEnter, true);
    SetAllActive(enabledObjectsOnEnter, false);
    SetStationShown(true);
    if (VRCameraFade* fade = PlayerFade()) fade->FadeIn(kFade, false, false);
    handlingCannonTransition = false;
    // Kept true through the dark second so the pointer's ray stays with the cannon until the view
    // has changed, and cleared before CheckMeteors so that the meteors are judged from outside.
    insideCannon = false;
    // The routine does not wait for this 2 s regrowth, so the player may enter again while it
    // runs.
    if (GameObject* lod = LODCollidersMain.get())
        Tween::ScaleTo(lod, {.to = Vector3(1.0f), .time = kLodRegrowth, .easeType = "easeinquad"});
    CheckMeteors();
}

void MeteoritePuzzle::HitExitButton(GameObject* exitButton) {
    if (!handlingCannonTransition) StartCoroutine(ExitCannon(exitButton));
}

void MeteoritePuzzle::PointerEnter() { pointerEnter = true; }
void MeteoritePuzzle::OnPointerEnter() { PointerEnter(); }
// Refilling here drops a press that has not acted yet, so it cannot carry over to the pointer's
// next visit.
void MeteoritePuzzle::PointerExit() {
    pointerEnter = false;
    budget.Refill();
}
void MeteoritePuzzle::OnPointerExit() { PointerExit(); }
// Only spends the budget; the action itself waits for Update.
void MeteoritePuzzle::OnPointerDown() { SpendPressBudget(*this, player, budget); }
// Click and release do nothing, because the press alone drives the station.
void MeteoritePuzzle::OnPointerClick() {}
void MeteoritePuzzle::OnPointerUp() {}

// "gazeTimer" and "timer" reach through budget to its own members. ExitCannon is not registered,
// so by name the seat is left through HitExitButton, which checks for a running fade.
KELD_REGISTER(MeteoritePuzzle, Behaviour)
    .Field("gazeTimer", &MeteoritePuzzle::budget, &PressBudget::gazeTimer)
    .Field("timer", &MeteoritePuzzle::budget, &PressBudget::timer)
    .Field("pointerEnter", &MeteoritePuzzle::pointerEnter)
    .Field("myTrigger", &MeteoritePuzzle::myTrigger)
    .Field("player", &MeteoritePuzzle::player)
    .Field("aud", &MeteoritePuzzle::aud)
    .Field("enterCannonSound", &MeteoritePuzzle::enterCannonSound)
    .Field("fixedCannonSound", &MeteoritePuzzle::fixedCannonSound)
    .Field("isFixed", &MeteoritePuzzle::isFixed)
    .Field("inventoryScript", &MeteoritePuzzle::inventoryScript)
    .Field("gameScript", &MeteoritePuzzle::gameScript)
    .Field("hintObj", &MeteoritePuzzle::hintObj)
    .Field("hintScript", &MeteoritePuzzle::hintScript)
    .Field("wiredRing", &MeteoritePuzzle::wiredRing)
    .Field("disabledObjectsOnEnter", &MeteoritePuzzle::disabledObjectsOnEnter)
    .Field("enabledObjectsOnEnter", &MeteoritePuzzle::enabledObjectsOnEnter)
    .Field("meteoriteManager", &MeteoritePuzzle::meteoriteManager)
    .Field("meteoriteHolder", &MeteoritePuzzle::meteoriteHolder)
    .Field("handlingCannonTransition", &MeteoritePuzzle::handlingCannonTransition)
    .Field("insideCannon", &MeteoritePuzzle::insideCannon)
    .Field("cannonCamFade", &MeteoritePuzzle::cannonCamFade)
    .Field("LODCollidersMain", &MeteoritePuzzle::LODCollidersMain)
    .Method("HandleInteraction", &MeteoritePuzzle::HandleInteraction)
    .Method("EnterCannon", &MeteoritePuzzle::EnterCannon)
    .Method("HitExitButton", &MeteoritePuzzle::HitExitButton)
    .Method("PointerEnter", &MeteoritePuzzle::PointerEnter)
    .Method("OnPointerEnter", &MeteoritePuzzle::OnPointerEnter)
    .Method("PointerExit", &MeteoritePuzzle::PointerExit)
    .Method("OnPointerExit", &MeteoritePuzzle::OnPointerExit)
    .Method("OnPointerDown", &MeteoritePuzzle::OnPointerDown)
    .Method("OnPointerClick", &MeteoritePuzzle::OnPointerClick)
    .Method("OnPointerUp", &MeteoritePuzzle::OnPointerUp);

}  // namespace keld
