/*
 * Runs a door puzzle in which nine runes hang on nine spots, fall, and must be put back where they
 * were. FillRuneSpotsRandom writes the answer to runeSpotsKey, RuneSelected and RuneSpotSelected
 * move runes through the hand into runeSpotsPlaced, and the accept button compares the two maps.
 * Timed coroutines carry the player in, through a fail or a success, and out again, while
 * tryingPuzzle, isFailing and isSuccedding decide which clicks count. Runes hang while parked and
 * can be picked only once released.
 */
#include "areas/creatures/puzzle_door.h"

#include <charconv>

#include "frame/game_controller.h"
#include "frame/vr_camera_fade.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"

namespace keld {

namespace {

// ReleaseRunes puts runes on the first layer; a rune in hand, on a spot or parked is on the
// second.
constexpr int kClickableLayer = 0;
constexpr int kUnclickableLayer = 2;
constexpr float kFadeSeconds = 1.0f;

void Trigger(const char* name) {
    if (QuestManager* quests = QuestManager::instance.get()) quests->CallTrigger(name);
}

// A spot's or rune's index from its name ("0" to "8"), or -1.
int IndexOf(const GameObject& go) {
    int index = -1;
    const std::string& name = go.name;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
    // The whole name must be a number in range: "3a" stops before the end, "9" is too large and
    // "-1" is negative, so all three give -1.
    if (ec != std::errc{} || end != name.data() + name.size() || index < 0 || index >= PuzzleDoor::kRunes) return -1;
    return index;
}

void SetActive(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

void SetCollider(const Ref<Collider>& collider, bool on) {
    if (collider) collider->SetEnabled(on);
}

}  // namespace

// ---------------------------------------------------------------- the layout

void PuzzleDoor::FillRuneSpotsRandom() {
    // 1. A new, empty layout.
    runeSpotsKey.clear();
    // The key is already empty at this point, so without nine spots no placement can match and the
    // accept button cannot open the door.
    if (runeSpots.size() < static_cast<std::size_t>(kRunes)) {
        WarnOnce(*this, "spots", "needs 9 rune spots; the runes are not laid out");
        return;
    }

    // 2. The runes, the first time: copies of the templates named "0" to "8".
    if (spawnedRunes.size() < static_cast<std::size_t>(kRunes)) {
        // Nine empty entries come first so that a rune's index stays its number even when a
        // template is missing. The size is then nine, and later layouts reuse these copies.
        spawnedRunes.assign(kRunes, Ref<GameObject>{});
        for (int i = 0; i < kRunes; ++i) {
            GameObject* source = i < static_cast<int>(runeTemplates.size()) ? runeTemplates[i].get() : nullptr;
            if (!source) {
                Warn(*this, "rune template " + std::to_string(i) + " is missing");
                continue;
            }
            GameObject* rune = Instantiate(source, transform());
            rune->name = std::to_string(i);
            rune->SetActive(true);
            spawnedRunes[i] = rune;
        }
    }

    // 3. Each rune on a spot of its own: a drawn index, or the next free one after it.
    bool used[kRunes] = {};
    for (int i = 0; i < kRunes; ++i) {
        // With spots 7 and 8 taken, a draw of 7 steps to 8 and then wraps to 0. At most eight
        // spots are taken when a rune is drawn, so the search ends.
        int spot = Random::Engine().Range(0, kRunes);
        while (used[spot]) spot = (spot + 1) % kRunes;
        used[spot] = true;
        if (GameObject* rune = spawnedRunes[i].get()) {
            if (Transform* at = runeSpots[spot].get()) rune->transform()->SetPosition(at->position());
            rune->transform()->localRotation = Euler(90.0f, 90.0f, Random::Engine().Range(-10.0f, 10.0f));
        }
        // The map runs from spot to rune: rune 4 on spot 7 is stored as runeSpotsKey[7] = 4, the
        // same form as runeSpotsPlaced.
        runeSpotsKey[spot] = i;
    }
}

// ---------------------------------------------------------------- start and the rising runes

void PuzzleDoor::Start() {
    FillRuneSpotsRandom();
    ParkRunes();
    // A door already solved is put straight into its open state, without the tween, and its
    // colliders go off.
    if (!puzzleSolved) return;
    SwitchOffDoorColliders();
    if (doorL && doorLOpenPosition) doorL->transform()->SetPosition(doorLOpenPosition->position());
    if (doorR && doorROpenPosition) doorR->transform()->SetPosition(doorROpenPosition->position());
    SetCollider(signCollider, false);
    SetCollider(faceCollider, false);
}

void PuzzleDoor::FixedUpdate() {
    if (!gravityReversed) return;
    // ILeave switches the runes' own gravity off, so this force does not have to overcome it: with
    // a gravity of 9.81 it is 39.24 upward. A rune at kRiseCeiling or above gets no more push.
    const Vector3 lift = Vector3(0.0f, 1.0f, 0.0f) * (4.0f * glm::length(Physics::gravity()));
    for (const Ref<GameObject>& rune : spawnedRunes) {
        if (!rune || rune->transform()->position().y >= kRiseCeiling) continue;
        if (auto* body = rune->GetComponent<Rigidbody>()) body->AddForce(lift);
    }
}

// ---------------------------------------------------------------- the face and the buttons

void PuzzleDoor::OnClickedFace() {
    Trigger("StoneClick");
    // tryingPuzzle makes the face a switch: one click begins, the next leaves.
    if (tryingPuzzle)
        Leave();
    else
        TryBegin();
}

void PuzzleDoor::TryBegin() {
    if (isSuccedding || puzzleSolved) return;
    if (inventoryController && inventoryController->playerMoving) return;
    if (!player || !faceCollider) {
        WarnOnce(*this, "reach", "no player or face collider set; the puzzle cannot begin");
        return;
    }
    if (Distance(player->position(), faceCollider->transform()->position()) >= kReach) return;
    // Set before the sequence starts, so a further click leaves and does not begin a second time.
    tryingPuzzle = true;
    StartCoroutine(IBegin());
}

void PuzzleDoor::Leave() {
    // A fail still under way ends here: its release must not drop the runes
    // outside the puzzle once the player has gone.
    if (isFailing) {
        // isFailing holds only for the first 2 s of IFail. Stopping the routine skips its own
        // clean-up, so the particles and the flag are reset here.
        StopCoroutine(failSequence_);
        SetActive(failParticles, false);
        isFailing = false;
    }
    StartCoroutine(ILeave());
}

void PuzzleDoor::ExitButtonOnPointerClick(Transform* button) {
    // Undoes the 1.2 scale of the enter step without waiting for an exit event.
    if (button) button->localScale = Vector3(1.0f);
    if (tryingPuzzle) Leave();
}

void PuzzleDoor::ButtonOnPointerEnter(Transform* button) {
    if (button) button->localScale = Vector3(1.2f);
}

void PuzzleDoor::ButtonOnPointerExit(Transform* button) {
    if (button) button->localScale = Vector3(1.0f);
}

void PuzzleDoor::ShowMessage(const std::string& message) {
    Trigger("StoneClick");
    if (gameController) gameController->ShowMessage(message, 2.5f);
}

// ---------------------------------------------------------------- runes and spots

void PuzzleDoor::RuneSelected(GameObject* rune) {
    // One rune in hand at a time: a click on another is ignored until this one is placed or
    // returned.
    if (!rune || selectedRune) return;
    selectedRune = rune;
    // Kinematic, so that physics does not pull the rune out of the hand; it stays so on a spot
    // until ReleaseRunes.
    if (auto* body = rune->GetComponent<Rigidbody>()) body->isKinematic = true;
    rune->layer = kUnclickableLayer;
    if (selectedRuneTransform) {
        // The parent is set first because the local position and rotation are measured from it.
        rune->transform()->SetParent(selectedRuneTransform.get());
        rune->transform()->localPosition = Vector3(0.0f);
        rune->transform()->localRotation = Euler(90.0f, 0.0f, 0.0f);
    }
    PlayOn(puzzleAudioSource.get(), runeSelectedClip);
}

void PuzzleDoor::RuneSpotSelected(Transform* runeSpot) {
    if (!selectedRune || !runeSpot) return;
    const int spot = IndexOf(*runeSpot->gameObject());
    const int rune = IndexOf(*selectedRune);
    // Both names are checked before anything changes, so a bad one leaves the hand and the maps as
    // they were.
    if (spot < 0 || rune < 0) {
        Warn(*this, "spot '" + runeSpot->gameObject()->name + "' or rune '" + selectedRune->name +
                        "' is not named by a number from 0 to 8; the rune stays in hand");
        return;
    }
    runeSpotsPlaced[spot] = rune;
    // Off the hand before the world position is set, so the rune no longer follows the hand's
    // transform.
    selectedRune->transform()->SetParent(transform());
    selectedRune->transform()->SetPosition(runeSpot->position());
    selectedRune = Ref<GameObject>{};
    // The spot goes out of use with its rune, so it takes no second one until EnableSpots.
    if (auto* box = runeSpot->gameObject()->GetComponent<BoxCollider>()) box->SetEnabled(false);
    runeSpot->gameObject()->SetActive(false);
    PlayOn(puzzleAudioSource.get(), runePlacedClip);
}

void PuzzleDoor::AcceptButtonOnPointerClick() {
    if (isFailing || isSuccedding) return;
    // Fewer than nine placed runes is a plain wrong answer and skips the comparison. Otherwise
    // each spot must hold the rune it showed: placed 5 against shown 4 on spot 7 ends the loop at
    // k = 7.
    bool right = runeSpotsPlaced.size() == static_cast<std::size_t>(kRunes);
    for (int k = 0; right && k < kRunes; ++k) {
        const auto placed = runeSpotsPlaced.find(k);
        const auto shown = runeSpotsKey.find(k);
        right = placed != runeSpotsPlaced.end() && shown != runeSpotsKey.end() && placed->second == shown->second;
    }
    if (right)
        StartCoroutine(ISuccess());
    else
        failSequence_ = StartCoroutine(IFail());
}

// ---------------------------------------------------------------- the sequences

Routine PuzzleDoor::IBegin() {
    // 0 s: the face wakes; input off.
    SetCollider(signCollider, false);
    SetActive(waypoints, false);
    // Input stays off until the player stands before the door, so that clicks do not cut into the
    // fade and the move.
    SetEventSystem(false);
    SetActive(faceEyes, true);
    if (faceAudioSource) {
        faceAudioSource->pitch = 1.0f;
        faceAudioSource->Play();
    }
    co_yield WaitForSeconds(1.0f);

    // 1 s
    Fade(false);
    // The wait equals the fade time, so the player is moved while the view is dark.
    co_yield WaitForSeconds(1.0f);

    // 2 s: the player before the door, the runes dropping.
    if (player && frontOfDoor) player->SetPosition(frontOfDoor->position());
    if (gameController && puzzleAudioSource) gameController->PlayerLookAtTarget(puzzleAudioSource->transform());
    SetActive(localMenuHolder, false);
    SetActive(puzzleMenuHolder, true);
    SetActive(runeGrid, true);
    if (selectedRuneTransform) selectedRuneTransform->gameObject()->SetActive(true);
    for (const Ref<Transform>& spot : runeSpots)
        if (spot) PlaySpotParticles(spot.get());
    // The runes have hung on their spots since the layout was made; this drop is what the player
    // must undo.
    ReleaseRunes();
    // A rune's click does nothing without this link, so it is set before input comes back.
    for (const Ref<GameObject>& rune : spawnedRunes)
        if (rune)
            if (auto* r = rune->GetComponent<Rune>()) r->puzzleDoor = this;
    Fade(true);
    SetEventSystem(true);
    co_yield WaitForSeconds(1.2f);

    // 3.2 s
    PlayOn(puzzleAudioSource.get(), runesFallingClip);
    SetActive(runesGroundHitParticles, true);
    co_yield WaitForSeconds(2.0f);

    // 5.2 s
    SetActive(runesGroundHitParticles, false);
}

Routine PuzzleDoor::IFail() {
    // 0 s
    isFailing = true;
    PlayOn(puzzleAudioSource.get(), failClip);
    SetActive(failParticles, true);
    co_yield WaitForSeconds(2.0f);

    // 2 s: the runes drop (the one in hand too) and the spots come back.
    SetActive(failParticles, false);
    // The held rune goes back under the door before the release, or it would fall as a child of
    // the hand.
    ReturnHeldRune();
    ReleaseRunes();
    EnableSpots();
    // Counted before the map is cleared: two placed runes fall silently, three or more are heard
    // 1.1 s later.
    const bool manyPlaced = runeSpotsPlaced.size() >= 3;
    isFailing = false;
    runeSpotsPlaced.clear();
    co_yield WaitForSeconds(1.1f);

    // 3.1 s
    if (manyPlaced) PlayOn(puzzleAudioSource.get(), runesFallingClip);
}

Routine PuzzleDoor::ISuccess() {
    // 0 s
    SetEventSystem(false);
    // Both flags go up before the first wait: puzzleSolved keeps TryBegin out, isSuccedding the
    // accept button.
    puzzleSolved = true;
    isSuccedding = true;
    PlayOn(puzzleAudioSource.get(), successClip);
    SetActive(successParticles, true);
    co_yield WaitForSeconds(2.0f);

    // 2 s: the wings open.
    PlayOn(puzzleAudioSource.get(), stoneDoorClip);
    OpenWings();
    co_yield WaitForSeconds(2.0f);

    // 4 s
    SetActive(successParticles, false);
    Fade(false);
    co_yield WaitForSeconds(1.0f);

    // 5 s: back on the waypoint, the way open.
    if (player && waypointPosition) player->SetPosition(waypointPosition->position());
    SetActive(localMenuHolder, true);
    SetActive(runeGrid, false);
    if (selectedRuneTransform) selectedRuneTransform->gameObject()->SetActive(false);
    ParkRunes();
    SetEventSystem(true);
    SwitchOffDoorColliders();
    SetActive(waypoints, true);
    SetActive(faceEyes, false);
    SetCollider(faceCollider, false);
    SetActive(puzzleMenuHolder, false);
    Fade(true);
    // The quest hears of it only after the player is back and the way is open.
    Trigger("StoneDoorComplete");
}

Routine PuzzleDoor::ILeave() {
    // 0 s: the face's sound backward, the runes spun and weightless.
    tryingPuzzle = false;
    SetEventSystem(false);
    // From here FixedUpdate lifts the runes, until the flag drops at 1.5 s.
    gravityReversed = true;
    ReturnHeldRune();
    if (faceAudioSource) {
        // The stand-in has no playback position; the backward play is its pitch.
        faceAudioSource->pitch = -1.0f;
        faceAudioSource->Play();
    }
    for (const Ref<GameObject>& rune : spawnedRunes) {
        if (!rune) continue;
        if (auto* body = rune->GetComponent<Rigidbody>()) {
            body->useGravity = false;
            Random& random = Random::Engine();
            // Three separate draws in a fixed order; written as call arguments, C++ would leave
            // their order open.
            const float x = random.Range(-1.0f, 1.0f), y = random.Range(-1.0f, 1.0f), z = random.Range(-1.0f, 1.0f);
            body->AddTorque(Vector3(x, y, z) * torqueMultiple);
        }
    }
    co_yield WaitForSeconds(0.5f);

    // 0.5 s
    Fade(false);
    co_yield WaitForSeconds(1.0f);

    // 1.5 s: outside again, with a new layout.
    gravityReversed = false;
    if (player && waypointPosition) player->SetPosition(waypointPosition->position());
    SetActive(localMenuHolder, true);
    SetActive(runeGrid, false);
    EnableSpots();
    if (selectedRuneTransform) selectedRuneTransform->gameObject()->SetActive(false);
    // Parking first stops the spin and the rise, so the runes stay where the new layout puts them.
    // The placed map is cleared afterwards, since its entries belong to the old key.
    ParkRunes();
    FillRuneSpotsRandom();
    runeSpotsPlaced.clear();
    SetEventSystem(true);
    SetCollider(signCollider, true);
    SetActive(waypoints, true);
    SetActive(faceEyes, false);
    SetActive(puzzleMenuHolder, false);
    Fade(true);
}

// ---------------------------------------------------------------- helpers

void PuzzleDoor::ReleaseRunes() {
    // Works on placed runes too, so after a fail the whole set must be put back again.
    for (const Ref<GameObject>& rune : spawnedRunes) {
        if (!rune) continue;
        if (auto* body = rune->GetComponent<Rigidbody>()) {
            body->isKinematic = false;
            body->useGravity = true;
        }
        rune->layer = kClickableLayer;
    }
}

void PuzzleDoor::ParkRunes() {
    for (const Ref<GameObject>& rune : spawnedRunes) {
        if (!rune) continue;
        if (auto* body = rune->GetComponent<Rigidbody>()) {
            body->isKinematic = true;
            // ILeave turned gravity off; it is put back here, though a kinematic body ignores it,
            // ready for the next release.
            body->useGravity = true;
            body->velocity = Vector3(0.0f);
            body->angularVelocity = Vector3(0.0f);
        }
        rune->layer = kUnclickableLayer;
    }
}

void PuzzleDoor::EnableSpots() {
    for (const Ref<Transform>& spot : runeSpots) {
        if (!spot) continue;
        // Reverses both steps of RuneSpotSelected; the object goes active before its particles are
        // played.
        spot->gameObject()->SetActive(true);
        if (auto* box = spot->gameObject()->GetComponent<BoxCollider>()) box->SetEnabled(true);
        PlaySpotParticles(spot.get());
    }
}

void PuzzleDoor::PlaySpotParticles(Transform* spot) {
    // Both of a spot's effects start together, at one random point of their
    // first second, so that the spots do not glow in step.
    Transform* first = spot->GetChild(0);
    if (!first) return;
    auto* outer = first->gameObject()->GetComponent<ParticleSystem>();
    if (!outer) return;
    const float offset = Random::Engine().value();
    outer->Play();
    outer->Simulate(offset);
}

// Only the parent and the hand change; the body and the layer stay as RuneSelected left them until
// ReleaseRunes or ParkRunes.
void PuzzleDoor::ReturnHeldRune() {
    if (!selectedRune) return;
    selectedRune->transform()->SetParent(transform());
    selectedRune = Ref<GameObject>{};
}

void PuzzleDoor::OpenWings() {
    if (doorL && doorLOpenPosition)
        Tween::MoveTo(doorL.get(), {.to = doorLOpenPosition->position(), .time = 2.0f, .easeType = "easeOutQuad"});
    if (doorR && doorROpenPosition)
        Tween::MoveTo(doorR.get(), {.to = doorROpenPosition->position(), .time = 2.0f, .easeType = "easeOutQuad"});
}

void PuzzleDoor::SwitchOffDoorColliders() {
    for (const Ref<Collider>& collider : doorColliders) SetCollider(collider, false);
}

void PuzzleDoor::SetEventSystem(bool on) { SetActive(eventSystem, on); }

void PuzzleDoor::Fade(bool in) {
    // Without a fade the sequences keep their timing, since they wait on their own.
    if (!camFade) return;
    if (in)
        camFade->FadeIn(kFadeSeconds, false, false);
    else
        camFade->FadeOut(kFadeSeconds, false, false);
}

void PuzzleDoor::PlayOn(AudioSource* source, const AudioClipRef& clip) {
    if (source && clip) source->PlayOneShot(clip);
}

// ---------------------------------------------------------------- the rune

void Rune::Start() {
    // A trigger given in content or set up on the object decides alone.
    if (!myTrigger) WirePointerEvents();
}

void Rune::OnPointerClick() {
    // IBegin sets this link on each spawned rune when an attempt starts.
    if (!puzzleDoor) {
        WarnOnce(*this, "door", "clicked before its door began the puzzle; nothing happens");
        return;
    }
    puzzleDoor->RuneSelected(gameObject());
}

// The layout, the placed runes and the rune in hand are not registered: Start makes a new layout,
// and puzzleSolved alone decides whether the door comes up open.
KELD_REGISTER(PuzzleDoor, Behaviour)
    .Field("gameController", &PuzzleDoor::gameController)
    .Field("inventoryController", &PuzzleDoor::inventoryController)
    .Field("runeTemplates", &PuzzleDoor::runeTemplates)
    .Field("runeSpots", &PuzzleDoor::runeSpots)
    .Field("runeGrid", &PuzzleDoor::runeGrid)
    .Field("doorL", &PuzzleDoor::doorL)
    .Field("doorR", &PuzzleDoor::doorR)
    .Field("camFade", &PuzzleDoor::camFade)
    .Field("eventSystem", &PuzzleDoor::eventSystem)
    .Field("waypoints", &PuzzleDoor::waypoints)
    .Field("frontOfDoor", &PuzzleDoor::frontOfDoor)
    .Field("doorLOpenPosition", &PuzzleDoor::doorLOpenPosition)
    .Field("doorROpenPosition", &PuzzleDoor::doorROpenPosition)
    .Field("waypointPosition", &PuzzleDoor::waypointPosition)
    .Field("selectedRuneTransform", &PuzzleDoor::selectedRuneTransform)
    .Field("player", &PuzzleDoor::player)
    .Field("faceEyes", &PuzzleDoor::faceEyes)
    .Field("faceAudioSource", &PuzzleDoor::faceAudioSource)
    .Field("puzzleAudioSource", &PuzzleDoor::puzzleAudioSource)
    .Field("failClip", &PuzzleDoor::failClip)
    .Field("successClip", &PuzzleDoor::successClip)
    .Field("stoneDoorClip", &PuzzleDoor::stoneDoorClip)
    .Field("runesFallingClip", &PuzzleDoor::runesFallingClip)
    .Field("runeSelectedClip", &PuzzleDoor::runeSelectedClip)
    .Field("runePlacedClip", &PuzzleDoor::runePlacedClip)
    .Field("localMenuHolder", &PuzzleDoor::localMenuHolder)
    .Field("puzzleMenuHolder", &PuzzleDoor::puzzleMenuHolder)
    .Field("faceCollider", &PuzzleDoor::faceCollider)
    .Field("signCollider", &PuzzleDoor::signCollider)
    .Field("doorColliders", &PuzzleDoor::doorColliders)
    .Field("failParticles", &PuzzleDoor::failParticles)
    .Field("successParticles", &PuzzleDoor::successParticles)
    .Field("runesGroundHitParticles", &PuzzleDoor::runesGroundHitParticles)
    .Field("puzzleSolved", &PuzzleDoor::puzzleSolved)
    .Field("torqueMultiple", &PuzzleDoor::torqueMultiple)
    .Field("isFailing", &PuzzleDoor::isFailing)
    .Field("isSuccedding", &PuzzleDoor::isSuccedding)
    .Field("tryingPuzzle", &PuzzleDoor::tryingPuzzle)
    .Field("gravityReversed", &PuzzleDoor::gravityReversed)
    .Method("OnClickedFace", &PuzzleDoor::OnClickedFace)
    .Method("RuneSpotSelected", &PuzzleDoor::RuneSpotSelected)
    .Method("AcceptButtonOnPointerClick", &PuzzleDoor::AcceptButtonOnPointerClick)
    .Method("ExitButtonOnPointerClick", &PuzzleDoor::ExitButtonOnPointerClick)
    .Method("ButtonOnPointerEnter", &PuzzleDoor::ButtonOnPointerEnter)
    .Method("ButtonOnPointerExit", &PuzzleDoor::ButtonOnPointerExit)
    .Method("ShowMessage", &PuzzleDoor::ShowMessage)
    .Method("RuneSelected", &PuzzleDoor::RuneSelected)
    .Method("FillRuneSpotsRandom", &PuzzleDoor::FillRuneSpotsRandom);

KELD_REGISTER(Rune, Clickable).Field("puzzleDoor", &Rune::puzzleDoor);

}  // namespace keld
