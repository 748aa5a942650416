#pragma once
// The pair of an ordinary chest and the living chest it turns into. Fed a
// magical coin, the living chest catches it, breathes out a normal coin and
// the magical coin, and runs to the next of its locations; the last coin it
// keeps, casts a spell and rests for good.
#include <vector>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class InventoryController;
class MagicalCoinItem;

class LivingChestController : public Behaviour {
public:
    Ref<GameObject> livingChest;
    Ref<GameObject> nonLivingChest;
    Ref<InventoryController> inventoryController;
    Ref<Transform> coinLandingTarget;
    Ref<Transform> chestTransform;
    Ref<Collider> chestCollider;
    Ref<Animator> chestAnimator;
    Ref<NavMeshAgent> chestAgent;
    std::vector<Ref<Transform>> chestLocations{};
    Ref<ParticleSystem> chestParticles;
    bool debugFire = false;
    float arcHeight = 0.0f;
    float lateralSpeed = 1.0f;
    bool neverInteractedWith = true;
    bool interactedWithLiveingChest = false;
    int numberOfCoinsAte = 0;
    int maxNumberOfCoinsAte = 8;
    Ref<AudioSource> chestAudioSource;
    AudioClipRef catchAndVomitClip;
    AudioClipRef catchClip;
    AudioClipRef wakeClip;
    Ref<GameObject> magicalCoin;  // copied for every spat-back magical coin
    Ref<MagicalCoinItem> magicalCoinOri;
    float lastThrowTime = 0.0f;
    int currentChestLocation = 0;

    void Start() override;
    void Update() override;
    void NonLivingChestClosed();
    void GaveCoin();
    Routine IGaveCoin();
    Routine TravelToNextLocation();

private:
    // Pushes a coin out of the chest's mouth.
    void Spit(GameObject* coin);
    // Turns the chest from where it faces now to `to` over 0.4 s.
    Routine TurnTo(Quaternion to);
};

}  // namespace keld
