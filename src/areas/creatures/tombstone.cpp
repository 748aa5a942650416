/*
 * Shows a stone's text, marks the stone as read and counts the readings towards the reveal.
 * Interact passes only an unread stone to Clicked, which reports to the controller; the third
 * report starts the director after a delay. For state that is already saved, Start restores a read
 * stone's look and OnLoaded moves the sequence to its end.
 */
#include "areas/creatures/tombstone.h"

#include "frame/game_controller.h"
#include "platform/director.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace keld {

std::string Tombstone::MessageFor(const std::string& name) {
    if (name == "TombstoneSmall")
        return "and it caused magma shell to happen.\neveryone cheered the progress and there\ncame hope. Who thought "
               "magma could be a\nprotector from meteors?";
    if (name == "TombstoneMedium")
        return "After lots of disappointing tests,\na brave soul brought Lavasaurus Droppings\nand Droppered Shell came "
               "to life.\nDroppings to the rescue.";
    // The fallback: "TombstoneLarge" and any other name not tested above get this text.
    return "Said use meteors against meteors!\nThen we collected the Electromagnetic Shards\nand made the Magno "
           "Shell!\nIs it gonna save us?";
}

void Tombstone::Start() {
    InteractableObject::Start();
    if (!gameScript) gameScript = FindObjectOfType<GameController>();
    // Derived from the object's name at each start, so a message set in the scene is replaced.
    message = MessageFor(gameObject()->name);
    if (hasBeenCicked) ShowRead();
}

void Tombstone::Interact() {
    // The flag is tested here and not in Clicked, so a stone is counted once as long as calls come
    // through Interact.
    if (!hasBeenCicked) Clicked();
}

void Tombstone::ShowRead() {
    if (!clickedMaterial) return;
    for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>(true)) r->SetSharedMaterial(clickedMaterial);
}

void Tombstone::Clicked() {
    // 1.
    hasBeenCicked = true;
    ShowRead();
    // 2. The large stone's collider sinks, out of the way of the others.
    if (gameObject()->name == "TombstoneLarge")
        if (BoxCollider* box = GetComponent<BoxCollider>()) box->center.y = -1.0f;
    // 3.
    if (gameScript)
        gameScript->ShowMessage(message, kMessageSeconds);
    else
        WarnOnce(*this, "hub", "Tombstone has no GameController; its text is not shown");
    // 4.
    if (tombstoneController)
        tombstoneController->TombstoneClicked();
    else
        WarnOnce(*this, "controller", "Tombstone has no tombstoneController; the reading is not counted");
}

void TombstonesController::OnEnable() {
    // OnLoaded is also called directly, so a count that is already restored when this object is
    // enabled is acted on too.
    loaded_.Subscribe(this);
    OnLoaded();
}

void TombstonesController::OnDisable() {
    loaded_.Unsubscribe(this);
}

void TombstonesController::TombstoneClicked() {
    ++numClickedTombstones;
    // An exact test, so the reveal starts at the step from 2 to 3 and a higher count does not
    // start it again.
    if (numClickedTombstones == 3) StartCoroutine(PlayDirector(0.0, kRevealDelaySeconds));
}

Routine TombstonesController::PlayDirector(double time, float waitTime) {
    co_yield WaitForSeconds(waitTime);
    if (!director) {
        Warn(*this, "TombstonesController has no director; the reveal is not played");
    } else {
        // The time is set before Play, so a restored sequence begins at its end instead of running
        // through.
        director->time = static_cast<float>(time);
        director->Play();
    }
    // A start time of 0 marks a fresh reveal. The shell is shown even when there is no director,
    // while OnLoaded passes the duration and so normally leaves the shell alone.
    if (time == 0.0 && magnoShell) magnoShell->SetActive(true);
}

void TombstonesController::OnLoaded() {
    // Three read: the sequence stands at its end; the shell keeps its own saved state.
    if (numClickedTombstones > 2 && director) StartCoroutine(PlayDirector(director->duration, 0.0f));
}

KELD_REGISTER(Tombstone, InteractableObject)
    .Field("hasBeenCicked", &Tombstone::hasBeenCicked)
    .Field("gameScript", &Tombstone::gameScript)
    .Field("clickedMaterial", &Tombstone::clickedMaterial)
    .Field("message", &Tombstone::message)
    .Field("tombstoneController", &Tombstone::tombstoneController)
    .Method("Clicked", &Tombstone::Clicked);

KELD_REGISTER(TombstonesController, Behaviour)
    .Field("numClickedTombstones", &TombstonesController::numClickedTombstones)
    .Field("director", &TombstonesController::director)
    .Field("magnoShell", &TombstonesController::magnoShell)
    .Method("TombstoneClicked", &TombstonesController::TombstoneClicked)
    .Method("OnLoaded", &TombstonesController::OnLoaded);

}  // namespace keld
