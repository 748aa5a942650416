#pragma once
// The direction pointer of the orb magnet: it remembers which fragments were
// taken and sends small objects flying toward the place of the next one, in
// the order hot stones, chest, dark area.
#include <string>

#include "platform/scene_object.h"

namespace keld {

class Animator;

enum class OrbMagentDirectionEnum { HotRocks = 0, Chest = 1, DarkArea = 2 };

class OrbMagentDirection : public Behaviour {
public:
    OrbMagentDirectionEnum currentlyActiveDirection = OrbMagentDirectionEnum::HotRocks;
    Ref<Transform> HotRockswaypoint;
    Ref<Transform> Chestwaypoint;
    Ref<Transform> DarkAreawaypoint;
    Ref<GameObject> OrbDirection;  // the small object that flies to the place
    Ref<Transform> currentDirection;
    bool isHotRockPickup = false;  // saved
    bool isChestPickup = false;    // saved
    bool isDarkAreaPickup = false; // saved
    Ref<Animator> animator;
    bool allPickup = false;  // saved
    float timeToMove = 2.0f;
    float timeToSpwn = 3.0f;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // A fragment was taken, by its bag-object name.
    void ChangeDirection(const std::string& name);
    void StartDirectionShow();
    void StopDirection();
    // One flying object toward the place aimed at; a repeating call.
    void StartDireacting();

    // The first place whose fragment is still out there; the aim stays when all are taken.
    void ApplyAimRule();
};

}  // namespace keld
