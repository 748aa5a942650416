#pragma once
// The explosive bugs' nest that blocks the road. Dynamite planted in it goes
// off 10 s later: the road blocks are gone for good (the preference
// "isRoadBlockRemove" holds 1) and the waypoint beyond can be used; a player
// within 10 units dies in the blast.
#include "frame/clickable.h"
#include "platform/audio.h"
#include "platform/scene_object.h"

namespace keld {

class Collider;
class GameController;
class HintObject;

class ExplosiveHandler : public Clickable {
public:
    static constexpr const char* kRoadOpen = "isRoadBlockRemove";
    static constexpr float kReach = 20.0f;
    static constexpr float kBlastReach = 10.0f;

    Ref<GameObject> hintObj;
    Ref<GameObject> TimeBomb;  // the planted dynamite
    Ref<HintObject> hintScript;
    Ref<Transform> player;
    Ref<GameObject> BigExlopsion;
    Ref<GameObject> RoadBlocks;
    Ref<AudioSource> aud;
    Ref<GameController> gameScript;
    Ref<Collider> waypointCollider;
    Ref<GameObject> waypointMesh;

    void Start() override;
    void OnPointerDown() override;
    void OnLavaLampUse();
    void Exlopsion();

private:
    void OpenRoad();
};

}  // namespace keld
