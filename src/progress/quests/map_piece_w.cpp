/*
 * Spreads a pickup over several calls: a press only lowers the budget, and Update calls Pickup
 * once the budget is spent with the pointer on the piece. Pickup starts the flight and shows the
 * piece on the map without waiting for it to land. From then on `pickedUp` blocks presses and lets
 * RevealAndHide restore the finished state without a flight. The level-of-detail copy reads the
 * same flag from its pickup.
 */
#include "progress/quests/map_piece_w.h"

#include "frame/game_controller.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/map.h"
#include "progress/save/keld_save_manager.h"

namespace keld {

GameObject* PickupHolder(GameObject& pickup) {
    Transform* parent = pickup.transform()->parent();
    return parent ? parent->gameObject() : &pickup;
}

void MapPieceW::Start() {
    budget.Refill();
    WirePointerEvents();
}

void MapPieceW::PointerEnter() { pointerEnter = true; }

void MapPieceW::PointerExit() {
    pointerEnter = false;
    // Leaving the piece refills the budget, so a press does not carry over to the next visit.
    budget.Refill();
}

void MapPieceW::OnPointerDown() {
    if (!player) {
        Warn(*this, "no player set; the press is ignored");
        return;
    }
    if (!pickedUp && WithinReach(*this, *player)) budget.Press();
}

void MapPieceW::Update() {
    if (!pointerEnter || !budget.Spent()) return;
    // Both are reset before the pickup, or the next frame would meet the same condition and start
    // a second flight.
    pointerEnter = false;
    budget.Refill();
    Pickup();
}

void MapPieceW::Pickup() {
    if (collider) collider->SetEnabled(false);
    StartCoroutine(IFlyIntoBook());
    if (inventoryController && inventoryController->gameScript)
        inventoryController->gameScript->ShowMessage(kPickedUpMessage, 3.0f);
    if (map) map->EnableMapPiece(mapPieceName);
    else Warn(*this, "no map; the piece " + mapPieceName + " is not shown");
    // Set now rather than at landing, so the piece already counts as found if the object is
    // enabled again in mid-flight.
    pickedUp = true;
}

Routine MapPieceW::IFlyIntoBook() {
    GameObject* go = gameObject();
    if (pickupSound && aud) aud->PlayOneShot(pickupSound);
    Vector3 target = transform()->position();
    if (inventoryController) {
        Transform* bag = inventoryController->transform();
        // Only the camera's yaw is used, which keeps the bag upright. With the bag at (10, 2, 5)
        // and a forward of (0, 0, 1), the target becomes (10, 1, 8). Without a controller the
        // target stays at the piece's own position.
        if (playerCam) bag->SetRotation(Euler(0.0f, playerCam->eulerAngles().y, 0.0f));
        const Vector3 at = bag->position();
        const Vector3 ahead = bag->forward();
        target = Vector3(at.x + 3.0f * ahead.x, at.y - 1.0f, at.z + 3.0f * ahead.z);
    }
    const Vector3 start = transform()->position();
    for (int i = 0; i < kSteps; ++i) {
        // The fraction runs from 0 to 39 * 0.025 = 0.975, so the last request stops just short of
        // the target.
        Tween::MoveUpdate(go, Lerp(start, target, static_cast<float>(i) * kStep), kStep);
        co_yield WaitForSeconds(kStep);
    }
    for (int i = 0; i < kSteps; ++i) {
        Vector3 angles = transform()->eulerAngles();
        // Forty steps of 9 degrees make one full turn when each tween step reaches its target.
        angles.y += 9.0f;
        Tween::RotateUpdate(go, angles, kStep);
        co_yield WaitForSeconds(kStep);
    }
    const Vector3 scale = transform()->localScale;
    // Read after the first two phases, so the last one starts where the tweens really left the
    // piece.
    const Vector3 from = transform()->position();
    const Vector3 bookCentre = questbookCollider ? questbookCollider->transform()->TransformPoint(questbookCollider->center)
                                                 : from;
    for (float t = 0.0f; t < 1.0f; t += Time::fixedDeltaTime()) {
        transform()->localScale = Lerp(scale, Vector3(0.0f), t);
        transform()->SetPosition(Lerp(from, bookCentre, t));
        co_yield WaitForFixedUpdate();
    }
    // The loop ends before a step at t = 1 is applied, so the final size is set here.
    transform()->localScale = Vector3(0.0f);
    PickupHolder(*go)->SetActive(false);
}

void MapPieceW::RevealAndHide() {
    if (!pickedUp) return;
    if (map) map->EnableMapPiece(mapPieceName);
    PickupHolder(*gameObject())->SetActive(false);
}

void MapPieceW::OnEnable() {
    // Subscribing comes first because RevealAndHide may hide the holder and so disable this
    // object; OnDisable must then find a subscription to remove.
    KeldSaveManager::OnKeldLoaded.Add(this, &MapPieceW::OnLoaded);
    RevealAndHide();
}

// A load can restore `pickedUp` after the object was enabled, so the check runs again here;
// repeating it does no harm.
void MapPieceW::OnLoaded() { RevealAndHide(); }

void MapPieceW::OnDisable() { KeldSaveManager::OnKeldLoaded.Remove(this, &MapPieceW::OnLoaded); }

void MapPieceLODController::Start() { Apply(); }
void MapPieceLODController::OnEnable() { Apply(); }

void MapPieceLODController::Apply() {
    MapPieceW* pickup = script.get();
    // Without a pickup, or before it is found, the copy stays as it is.
    if (!pickup || !pickup->pickedUp) return;
    GameObject* holder = PickupHolder(*gameObject());
    if (Collider* c = holder->GetComponent<Collider>()) c->SetEnabled(false);
    holder->SetActive(false);
    if (pickup->map) pickup->map->EnableMapPiece(pickup->mapPieceName);
}

KELD_REGISTER(MapPieceW, Clickable)
    .Field("gazeTimer", &MapPieceW::budget, &PressBudget::gazeTimer)
    .Field("map", &MapPieceW::map)
    .Field("mapPieceName", &MapPieceW::mapPieceName)
    .Field("questbookCollider", &MapPieceW::questbookCollider)
    .Field("collider", &MapPieceW::collider)
    .Field("pickedUp", &MapPieceW::pickedUp)
    .Field("inventoryController", &MapPieceW::inventoryController)
    .Field("aud", &MapPieceW::aud)
    .Field("pickupSound", &MapPieceW::pickupSound)
    .Field("player", &MapPieceW::player)
    .Field("playerCam", &MapPieceW::playerCam)
    .Method("OnLoaded", &MapPieceW::OnLoaded);

KELD_REGISTER(MapPieceLODController, Behaviour).Field("script", &MapPieceLODController::script);

}  // namespace keld
