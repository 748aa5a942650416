/*
 * Starts a vision trip when the player walks into a gate: the trigger locks every gate, then a
 * coroutine writes the waypoint name and entry text to the preferences, fades out, saves the level
 * and loads the message scene. The gate has to be a child of its waypoint by then, because the
 * parent's name is what marks the place to return to.
 */
#include "progress/visions/vision_gate.h"

#include "frame/game_controller.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "progress/save/keld_save_manager.h"
#include "progress/visions/vision_trip.h"

namespace keld {

void VisionGate::Start() { gameController = FindObjectOfType<GameController>(); }

void VisionGate::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player") || entered_) return;
    // A second entry, into this gate or another, would save again and start a second load.
    for (VisionGate* gate : FindObjectsOfType<VisionGate>()) gate->entered_ = true;
    StartCoroutine(EnterVision());
}

Routine VisionGate::EnterVision() {
    // 1. Which waypoint, and what the message scene shows.
    Transform* waypoint = transform()->parent();
    PlayerPrefs::SetString(vision::kWaypointName, waypoint ? waypoint->gameObject()->name : std::string());
    PlayerPrefs::SetString(vision::kVisionMessage, vision::kEntryText);
    // 2.-3.
    vision::FadeOutQuick();
    if (KeldSaveManager* saver = FindObjectOfType<KeldSaveManager>())
        saver->Save();
    else
        Warn(*this, "no KeldSaveManager; the level is not saved before the vision");
    // 4.
    co_yield WaitForSeconds(0.2f);
    // The wait before this equals the 0.2 s fade, so the load begins once the fade has had its
    // time.
    co_yield WaitForLoad(SceneManager::LoadSceneAsync(vision::kMessageScene));
}

KELD_REGISTER(VisionGate, Behaviour)
    .Field("gameController", &VisionGate::gameController)
    .Method("EnterVision", &VisionGate::EnterVision);

}  // namespace keld
