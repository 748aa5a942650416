#pragma once
// A smaller zone beside the field that rains pooled meteors on random hit
// points; a landing kills a player inside the zone (its trigger volume)
// unless the bag holds "TolviteShell". Meteors come from the pool
// "RegularMeteorite", explosions from "MeteoriteExplosion".
#include <vector>

#include "platform/audio.h"
#include "platform/render.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class GameController;
class InventoryController;

// What a falling hit-zone meteor hands to its landing.
struct SpawnedMeteoriteParams {
    Ref<GameObject> meteorite;
    Ref<MeshRenderer> meteoriteRenderer;
    Ref<AudioSource> meteoriteAud;

    SpawnedMeteoriteParams(GameObject* meteorite, MeshRenderer* meteoriteRenderer, AudioSource* meteoriteAud)
        : meteorite(meteorite), meteoriteRenderer(meteoriteRenderer), meteoriteAud(meteoriteAud) {}
};

class MeteoriteHitZoneController : public Behaviour {
public:
    static constexpr const char* kMeteorPool = "RegularMeteorite";
    static constexpr const char* kExplosionPool = "MeteoriteExplosion";
    static constexpr float kBackToPoolAfter = 2.2f;

    float spawningTimeInSeconds = 0.0f;
    float timeToHitGround = 0.0f;
    std::vector<Ref<Transform>> meteoriteSpawnPositions;
    std::vector<Ref<Transform>> meteoriteHitPositions;
    bool playerInZone = false;
    Ref<GameController> gameScript;
    Ref<InventoryController> invScript;
    AudioClipRef movingClip;
    AudioClipRef explosionClip;

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    Routine SpawnMeteorites();
    void MeteoriteHitGround(const SpawnedMeteoriteParams& meteoriteParams);
    Routine ReturnToCache(float timeToWait, Ref<GameObject> meteorite);
    void DeathCheck();
    // A flat 10 by 0.01 by 10 box, drawn in the scene editor only when selected.
    void OnDrawGizmosSelected() {}
};

}  // namespace keld
