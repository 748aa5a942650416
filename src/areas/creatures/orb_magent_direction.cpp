/*
 * Keeps an aim on the next untaken fragment and, while the show is on, sends a stream of copies to
 * it. ChangeDirection records a pickup in the flags, ApplyAimRule turns the flags into a place,
 * and the repeating StartDireacting reads that place at each launch. StartDirectionShow starts the
 * repetition; StopDirection or disabling the object ends it.
 */
#include "areas/creatures/orb_magent_direction.h"

#include "platform/animator.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/tween.h"

namespace keld {

void OrbMagentDirection::Start() {
    animator = GetComponent<Animator>();
    // The enable step may have run before the save manager restored the flags.
    if (!allPickup) ApplyAimRule();
}

void OrbMagentDirection::OnEnable() {
    if (!allPickup) ApplyAimRule();
}

void OrbMagentDirection::OnDisable() { StopDirection(); }

void OrbMagentDirection::ChangeDirection(const std::string& name) {
    // A name other than these three sets no flag, and the aim is just worked out again.
    if (name == "LeftOrbFragment")
        isHotRockPickup = true;
    else if (name == "CenterOrbFragment")
        isChestPickup = true;
    else if (name == "RightOrbFragment")
        isDarkAreaPickup = true;
    if (isHotRockPickup && isChestPickup && isDarkAreaPickup) allPickup = true;
    ApplyAimRule();
}

// The order of the tests is the order of the hunt, not of the pickups: with the hot stones and the
// dark area done, the second branch still aims at the chest.
void OrbMagentDirection::ApplyAimRule() {
    if (!isHotRockPickup) {
        currentlyActiveDirection = OrbMagentDirectionEnum::HotRocks;
        currentDirection = HotRockswaypoint;
    } else if (!isChestPickup) {
        currentlyActiveDirection = OrbMagentDirectionEnum::Chest;
        currentDirection = Chestwaypoint;
    } else if (!isDarkAreaPickup) {
        currentlyActiveDirection = OrbMagentDirectionEnum::DarkArea;
        currentDirection = DarkAreawaypoint;
    }
}

void OrbMagentDirection::StartDirectionShow() {
    if (allPickup) return;
    ApplyAimRule();
    if (Transform* first = transform()->GetChild(0)) first->gameObject()->SetActive(true);
    // A second call must not add a second stream of flying objects.
    CancelInvoke("StartDireacting");
    // The first copy leaves after 2 s and the next ones every timeToSpwn: with the default 3, at
    // 2, 5 and 8 s.
    InvokeRepeating("StartDireacting", 2.0f, timeToSpwn);
}

void OrbMagentDirection::StopDirection() {
    if (Transform* first = transform()->GetChild(0)) first->gameObject()->SetActive(false);
    CancelInvoke("StartDireacting");
}

void OrbMagentDirection::StartDireacting() {
    Tween::ShakeRotation(gameObject(), {.by = Vector3(5.0f), .time = 1.0f, .easeType = "linear"});
    if (!OrbDirection || !currentDirection) {
        WarnOnce(*this, "direction", "no OrbDirection template or place to aim at; nothing flies");
        return;
    }
    GameObject* copy = Instantiate(OrbDirection.get(), transform()->position(), kIdentityRotation);
    copy->SetActive(true);
    const Ref<GameObject> flying(copy);
    // The target position is read once here, so a change of aim turns later copies, not those in
    // the air. With the defaults a flight of 2 s ends before the next launch 3 s on.
    Tween::MoveTo(copy, {.to = currentDirection->position(),
                         .time = timeToMove,
                         .easeType = "linear",
                         .onCompleteAction = [flying] {
                             // The copy may be gone before the tween ends, so the captured
                             // reference is tested first.
                             if (flying) Destroy(flying.get());
                         }});
}

KELD_REGISTER(OrbMagentDirection, Behaviour)
    .Field("currentlyActiveDirection", &OrbMagentDirection::currentlyActiveDirection)
    .Field("HotRockswaypoint", &OrbMagentDirection::HotRockswaypoint)
    .Field("Chestwaypoint", &OrbMagentDirection::Chestwaypoint)
    .Field("DarkAreawaypoint", &OrbMagentDirection::DarkAreawaypoint)
    .Field("OrbDirection", &OrbMagentDirection::OrbDirection)
    .Field("currentDirection", &OrbMagentDirection::currentDirection)
    .Field("isHotRockPickup", &OrbMagentDirection::isHotRockPickup)
    .Field("isChestPickup", &OrbMagentDirection::isChestPickup)
    .Field("isDarkAreaPickup", &OrbMagentDirection::isDarkAreaPickup)
    .Field("animator", &OrbMagentDirection::animator)
    .Field("allPickup", &OrbMagentDirection::allPickup)
    .Field("timeToMove", &OrbMagentDirection::timeToMove)
    .Field("timeToSpwn", &OrbMagentDirection::timeToSpwn)
    .Method("ChangeDirection", &OrbMagentDirection::ChangeDirection)
    .Method("StartDirectionShow", &OrbMagentDirection::StartDirectionShow)
    .Method("StopDirection", &OrbMagentDirection::StopDirection)
    .Method("StartDireacting", &OrbMagentDirection::StartDireacting);

}  // namespace keld
