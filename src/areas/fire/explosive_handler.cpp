/*
 * Carries the nest from a click to an open road. A press plants dynamite from the bag, and Invoke
 * calls Exlopsion by name ten seconds later; OnLavaLampUse is a second way to start the same
 * countdown. The blast writes the preference kRoadOpen, which Start reads to open the road without
 * a blast in a later session. Both paths end in OpenRoad, so they leave the scene in the same
 * state.
 */
#include "areas/fire/explosive_handler.h"

#include "frame/game_controller.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void ExplosiveHandler::Start() {
    if (GameObject* rig = GameObject::FindWithTag("Player")) player = rig->transform();
    // An assigned hintObj takes precedence; the scene is searched only when there is none.
    hintScript = hintObj ? hintObj->GetComponent<HintObject>() : FindObjectOfType<HintObject>();
    if (!gameScript) gameScript = FindObjectOfType<GameController>();
    if (PlayerPrefs::GetInt(kRoadOpen) == 1) OpenRoad();
}

void ExplosiveHandler::OnPointerDown() {
    // The limit itself still counts: at exactly 20 units the press works. Without a player,
    // presses are ignored.
    if (!player || Distance(transform()->position(), player->position()) > kReach) return;
    InventoryController* bag = FindObjectOfType<InventoryController>();
    if (bag && bag->UseItemInWorld("Dynamite", true)) {
        if (TimeBomb) TimeBomb->SetActive(true);
        if (gameScript) gameScript->ShowMessage("Dynamite Planted");
        Invoke("Exlopsion", 10.0f);
        return;
    }
    if (hintScript) hintScript->ShowMessage("Explosives", "Looks like\nExplosive Bugs' nest");
}

void ExplosiveHandler::OnLavaLampUse() {
    InventoryController* bag = FindObjectOfType<InventoryController>();
    if (!bag || !bag->UseItemInWorld("LavaLamp", false)) return;
    if (hintScript) hintScript->ShowMessage("Dynamite Plated", "Stay Away");
    // The fuse is the first child of the planted dynamite and is switched on only along this path.
    if (TimeBomb)
        if (Transform* fuse = TimeBomb->transform()->GetChild(0)) fuse->gameObject()->SetActive(true);
    Invoke("Exlopsion", 10.0f);
}

void ExplosiveHandler::Exlopsion() {
    if (BigExlopsion) {
        BigExlopsion->SetActive(true);
        if (auto* particles = BigExlopsion->GetComponent<ParticleSystem>()) particles->Play();
    }
    if (aud) aud->Play();
    // The road stays open from now on, also when the blast kills the player.
    PlayerPrefs::SetInt(kRoadOpen, 1);
    OpenRoad();
    // Measured when the blast happens, not when the dynamite was planted, so the player has the
    // countdown to get away. At exactly 10 units the player dies, at 10.1 not.
    if (player && gameScript && Distance(transform()->position(), player->position()) <= kBlastReach)
        gameScript->KillPlayer("Too Close To Explosion!");
}

// Only sets fixed states, so running it again on an open road changes nothing.
void ExplosiveHandler::OpenRoad() {
    if (waypointCollider) waypointCollider->SetEnabled(true);
    if (waypointMesh) waypointMesh->SetActive(true);
    if (RoadBlocks) RoadBlocks->SetActive(false);
}

KELD_REGISTER(ExplosiveHandler, Clickable)
    .Field("hintObj", &ExplosiveHandler::hintObj)
    .Field("TimeBomb", &ExplosiveHandler::TimeBomb)
    .Field("hintScript", &ExplosiveHandler::hintScript)
    .Field("player", &ExplosiveHandler::player)
    .Field("BigExlopsion", &ExplosiveHandler::BigExlopsion)
    .Field("RoadBlocks", &ExplosiveHandler::RoadBlocks)
    .Field("aud", &ExplosiveHandler::aud)
    .Field("gameScript", &ExplosiveHandler::gameScript)
    .Field("waypointCollider", &ExplosiveHandler::waypointCollider)
    .Field("waypointMesh", &ExplosiveHandler::waypointMesh)
    .Method("OnLavaLampUse", &ExplosiveHandler::OnLavaLampUse)
    .Method("Exlopsion", &ExplosiveHandler::Exlopsion);

}  // namespace keld
