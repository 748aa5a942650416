#pragma once
// The cannon's firing rig: each click of the engine's primary button (mouse
// button 0, the headset's touch-pad click) fires one ball from the muzzle,
// at most one every `fireRate` seconds; the reload shows on an image's fill.
// It fires whenever it is active, so the scene keeps it among the objects
// the station switches on for the player inside.
#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class Image;
class Rigidbody;

class CannonManager : public Behaviour {
public:
    static inline Ref<CannonManager> Instance;

    Ref<GameObject> CannonBall;
    Ref<GameObject> CannonBallClone;
    Ref<GameObject> SpwnParticle;
    Ref<Transform> ConnonBallHolder;
    Ref<Transform> SpwnPoint;
    float fireRate = 1.0f;
    float cannonBallForce = 0.0f;
    float cannonBallDestoryTime = 5.0f;
    float nextFire = 0.0f;
    Ref<Image> FireRateIndicator;
    Ref<Rigidbody> CannonBallRb;
    Ref<AudioSource> aud;

    void Start() override;
    void Update() override;
    void InstantiateCannonBall();
    // The fill runs from 0 to 1 over `duration` along a smooth step; a
    // duration of 0 or less shows it full at once.
    Routine StartFillingImage(float duration);
};

// Keeps its object on the pointer's ray: the muzzle of the cannon view's
// rig, so that a ball flies where the player points.
class CannonAim : public Behaviour {
public:
    void LateUpdate() override;
};

}  // namespace keld
