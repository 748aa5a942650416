#pragma once
// The meteorite field: a danger area (the trigger volume on this object)
// under a steady shower. Seven meteors start part-way through their fall,
// then a regular meteor comes every `meteoriteRepeatingRate` seconds and an
// electromagnetic one every 60 s after `ElectromagneticStartTime`. Every
// regular landing kills a player inside the area unless the bag holds
// "TolviteShell". Shard heaps lying on the ground are counted in
// `shardsOnGround`, which the save keeps, and laid out again at start.
//
// The field and its hit zones draw from a generator of their own, seeded
// from the engine's when the field wakes (without taking a draw from it):
// a run with the same seed gives the same shower, and the shower leaves the
// draws of the level's other puzzles as they would be without it.
#include <vector>

#include "platform/random.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class GameController;
class InventoryController;
class MeteoritePuzzle;

class MeteoriteManager : public Behaviour {
public:
    static constexpr int kFastForwardMeteors = 7;
    static constexpr float kFastForwardStep = 7.5f;
    static constexpr float kElectromagneticPeriod = 60.0f;
    static constexpr int kFirstElectromagneticEnd = 5;  // ElectromagneticLandPoints: 0..3 start, 5.. end
    static constexpr int kElectromagneticStarts = 4;
    static constexpr const char* kShell = "TolviteShell";
    static constexpr const char* kDeath = "Got Hit by a Meteorite!";

    static inline Ref<MeteoriteManager> Instance;
    // The start index drawn last; it lasts the whole run, across scene loads.
    static inline int lastRandomNumber = 0;

    Ref<MeteoritePuzzle> meteoritePuzzle;
    int meteoriteTimeToRich = 60;
    int electromagneticTimeToRich = 0;
    int shardsOnGround = 0;
    float meteoriteRepeatingRate = 7.5f;
    float fastforwardMoveingTime = 7.5f;
    float ElectromagneticStartTime = 0.0f;
    float timeRemaingToHitLand = 0.0f;
    float timeToSpwn = 0.0f;
    float yPosition = 54.0f;
    std::vector<Ref<Transform>> MeteoriteCreatingPoints;
    std::vector<Ref<Transform>> MeteoriteLandPoints;
    std::vector<Ref<Transform>> ElectromagneticLandPoints;
    Ref<Transform> ShadersLandPoints;
    Ref<Transform> MeteoriteHolder;
    std::vector<Ref<GameObject>> MeteoriteList;
    Ref<GameObject> MeteoriteOri;
    Ref<GameObject> ElectromagneticMeteorite;
    Ref<GameObject> MeteoriteClone;
    Ref<GameObject> ElectromagneticMeteoriteClone;
    Ref<GameObject> ElectromagneticShardsClone;
    Ref<GameObject> electroMagneticShards;
    float currentTime = 0.0f;
    bool playerInArea = false;
    Ref<GameController> gameScript;
    Ref<InventoryController> invScript;

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    Routine FastForwardSpwning();
    void InstatiateFastForwardMeteroites();
    // A whole number in [min, max) other than the one drawn last (min when
    // the range holds no other), kept as the one drawn last.
    static int generateRandomNumber(int min, int max);
    void StartCreatingMeteorite();
    void InstatiateMateorite();
    void InstatiateElectroMagneticMeteroite();
    // Every listed meteor, and the template, shown inside the cannon and
    // hidden outside it (the template only while the list is walked).
    void CheckForEnableDisableRenderer();
    void DeathCheck();
    // The rule the field and the hit zones share: a landing kills a player
    // inside whose bag lacks the shell.
    static void KillUnlessShelled(bool playerInside, InventoryController* bag, GameController* hub, Behaviour& area);
    float CalculateRemaingTimeFromMeteroite();

    bool PlayerInsideCannon() const;
    // A point within 2 units (in x and z) of the shards' resting place.
    Vector3 ShardRestingPoint() const;
    void Unlist(GameObject* meteor);
    // The shower's generator: the field's own, or the engine's when there is no field.
    static Random& Draws();

private:
    // Whether the points and templates a meteor needs are there; logged once when not.
    bool CanMake(bool electromagnetic);
    void LayOutShardHeaps();
    Random random_;
};

}  // namespace keld
