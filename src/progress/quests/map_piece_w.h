#pragma once
// The map-piece pickup: a clickable scrap lying in the world. A press within
// reach lowers its press budget; the next frame with the pointer still on it
// picks it up: it flies into the quest book and its piece shows on the map.
// `pickedUp` is saved through the object's saved-field list, and a found
// piece is revealed again (and its pickup hidden) after a load.
#include <string>

#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class BoxCollider;
class EventTrigger;
class InventoryController;
class Map;

class MapPieceW : public Behaviour {
public:
    static constexpr const char* kPickedUpMessage = "Map piece transcibed to quest book";

    float gazeTimer = 2.0f;  // press budget
    float timer = 0.0f;
    bool pointerEnter = false;
    Ref<EventTrigger> myTrigger;
    Ref<Map> map;
    std::string mapPieceName;
    Ref<BoxCollider> questbookCollider;  // the flight ends at its centre
    Ref<BoxCollider> collider;
    bool pickedUp = false;
    Ref<InventoryController> inventoryController;
    Ref<AudioSource> aud;
    AudioClipRef pickupSound;
    Ref<Transform> player;
    Ref<Transform> playerCam;

    void Start() override;
    void Update() override;
    virtual void OnPointerDown();
    virtual void OnLoaded();
    void OnEnable() override;
    void OnDisable() override;

private:
    static constexpr float kReach = 10.0f;
    static constexpr float kPressCost = 2.0f;
    static constexpr int kSteps = 40;
    static constexpr float kStep = 0.025f;

    void Pickup();
    void RevealAndHide();
    Routine IFlyIntoBook();
};

// A level-of-detail copy of a map-piece pickup: hidden, and its piece shown,
// once the pickup it mirrors has been found.
class MapPieceLODController : public Behaviour {
public:
    Ref<MapPieceW> script;

    void Start() override;
    void OnEnable() override;

private:
    void Apply();
};

// The object a pickup hides: its parent, or itself at the root.
GameObject* PickupHolder(GameObject& pickup);

}  // namespace keld
