/*
 * Animates one thrown bone by splitting its flight over three levels of the object: the root moves
 * evenly to the landing point, Core rises and falls, and the inner visual spins. Together they
 * look like an arc. Throw starts all of this from Start and also queues CleanUp. From then on the
 * bone ends in one of two ways: PickedUp takes it over, or CleanUp sinks and destroys it. Both
 * remove it from the throwing place's list.
 */
#include "areas/fire/lava_bone_perabola_manager.h"

#include "areas/fire/lava_bone_throw_manager.h"
#include "areas/fire/lava_minion.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/tween.h"

namespace keld {

namespace {
constexpr float kCleanUpAfter = 30.0f;  // seconds after the throw
constexpr float kSinkDepth = 1.0f;
constexpr float kSinkTime = 2.0f;
constexpr int kLandingPoints = 4;
}  // namespace

void LavaBonePerabolaManager::Start() { Throw(); }

// Gives null when either level is missing; callers then skip the spin and the laying down.
Transform* LavaBonePerabolaManager::Visual() const {
    Transform* first = transform()->GetChild(0);
    return first ? first->GetChild(0) : nullptr;
}

// All flight tweens share lobTime so that they end together. The ColorTo tween names no colour and
// serves as a timer that calls ResetRotation on landing.
void LavaBonePerabolaManager::Throw() {
    const float half = lobTime / 2.0f;
    // 1. Spin: two to four whole turns.
    if (Transform* visual = Visual()) {
        // The upper bound is exclusive, so 2, 3 or 4 come out; 3 turns make 1080 degrees.
        const int turns = Random::Engine().Range(2, 5);
        Tween::RotateBy(visual->gameObject(), {.by = Vector3(0.0f, 360.0f * static_cast<float>(turns), 0.0f),
                                               .time = lobTime, .easeType = "linear", .isLocal = true});
    }
    // 2. Up and down.
    if (Core) {
        Tween::MoveBy(Core.get(), {.by = Vector3(0.0f, lobHeight, 0.0f), .time = half, .easeType = "easeOutQuad",
                                   .isLocal = true});
        // The delay lets the fall begin just as the rise ends, at 0.65 s with the default lobTime.
        // Both use the same height, so Core is back at its starting level on landing.
        Tween::MoveBy(Core.get(),
                      {.by = Vector3(0.0f, -lobHeight, 0.0f), .time = half, .delay = half, .easeType = "easeInCubic",
                       .isLocal = true});
    }
    // 3. The landing point, told to the minion.
    const int index = Random::Engine().Range(0, kLandingPoints);
    // Set during the throw because the throwing place calls the minion's OnLavaBoneThrow at the
    // end of that frame.
    if (LavaMinion* minion = LavaMinion::Instance.get()) minion->boneLandPlace = index;
    LavaBoneThrowManager* place = LavaBoneThrowManager::Instance.get();
    targetPosition = place ? place->Destination(index) : nullptr;
    if (targetPosition)
        Tween::MoveTo(gameObject(), {.to = targetPosition->position(), .time = lobTime, .easeType = "linear"});
    else
        Warn(*this, "no landing point to fly to; the bone drops where it is");
    // 4. Laid down when it lands.
    Tween::ColorTo(gameObject(), {.time = lobTime, .onComplete = "ResetRotation"});
    // 5.
    Invoke("CleanUp", kCleanUpAfter);
}

void LavaBonePerabolaManager::CleanUp() {
    // Picking up does not cancel the queued call, so it still arrives after 30 s and must leave a
    // taken bone alone.
    if (pickedUp) return;
    // Taken off the list as itself, so a list that a fetch shortened meanwhile stays right.
    if (LavaBoneThrowManager* place = LavaBoneThrowManager::Instance.get()) place->Unlist(gameObject());
    const Vector3 at = transform()->position();
    Tween::MoveTo(gameObject(), {.to = Vector3(at.x, at.y - kSinkDepth, at.z), .time = kSinkTime,
                                 .easeType = "linear", .onComplete = "Destroy"});
}

void LavaBonePerabolaManager::PickedUp() {
    pickedUp = true;
    if (LavaBoneThrowManager* place = LavaBoneThrowManager::Instance.get()) place->Unlist(gameObject());
}

// Whole turns bring the visual back to its starting angle, so this fixed rotation gives the same
// lying pose after any throw.
void LavaBonePerabolaManager::ResetRotation() {
    if (Transform* visual = Visual()) visual->Rotate(Vector3(90.0f, 0.0f, -90.0f));
}

// The qualifier is needed: inside the class, plain Destroy would find this member, which takes no
// argument.
void LavaBonePerabolaManager::Destroy() { keld::Destroy(gameObject()); }

KELD_REGISTER(LavaBonePerabolaManager, Behaviour)
    .Field("lobHeight", &LavaBonePerabolaManager::lobHeight)
    .Field("lobTime", &LavaBonePerabolaManager::lobTime)
    .Field("targetPosition", &LavaBonePerabolaManager::targetPosition)
    .Field("Core", &LavaBonePerabolaManager::Core)
    .Field("pickedUp", &LavaBonePerabolaManager::pickedUp)
    .Method("Throw", &LavaBonePerabolaManager::Throw)
    .Method("CleanUp", &LavaBonePerabolaManager::CleanUp)
    .Method("PickedUp", &LavaBonePerabolaManager::PickedUp)
    .Method("ResetRotation", &LavaBonePerabolaManager::ResetRotation)
    .Method("Destroy", &LavaBonePerabolaManager::Destroy);

}  // namespace keld
