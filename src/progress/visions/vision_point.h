#pragma once
// A vision point in the first chapter's level. When the player walks into
// its box, gates rise on the waypoints around its checkpoint waypoint and the
// level's music gives way to the vision's; a gate then carries the player
// away. When the level loads again on the way back, the point puts the
// player on the waypoint the trip left from.
//
// `isActivated` reaches the save file through the point's saved-field list.
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/mathf.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class BoxCollider;
class EventSystem;
class InventoryController;
class VisionAudio;
class VRWaypoint1;

class VisionPoint : public Behaviour {
public:
    bool isActivated = false;  // saved
    Ref<GameObject> visionGateObj;
    Ref<AudioSource> audioSource;
    Ref<GameObject> visionGateClone;
    Ref<GameObject> MainWaypointDisable;
    Ref<GameObject> Player;
    std::string visionConditionItem;  // "" for none
    std::string visionSceneToload;    // "Sun", "Magic_Portal" or "hideout"
    Ref<InventoryController> inventoryController;
    Ref<VRWaypoint1> checkpointWaypoint;
    Ref<VisionAudio> visionAudio;  // the music's template
    std::vector<Ref<GameObject>> visionPointDestroy;
    Ref<EventSystem> eventSys;
    Ref<BoxCollider> col;                          // editor display only
    Color colorHalf{1.0f, 1.0f, 1.0f, 0.25f};      // editor display only

    void Start() override;
    void OnTriggerEnter(Collider* other) override;

    Routine GateEffect();
    // 1 s after the return: the trip's keys go and the aftermath shows.
    void DeleteKeyAndDestroyVision();

private:
    void PutPlayerBack();
    void SetEventSystem(bool on);

    bool gatesRaised_ = false;  // for this load: a second entry raises no second set of gates
};

}  // namespace keld
