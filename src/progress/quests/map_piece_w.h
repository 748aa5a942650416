#pragma once
// The map-piece pickup: a clickable scrap lying in the world. A press within
// reach lowers its press budget; the next frame with the pointer still on it
// picks it up: it flies into the quest book and its piece shows on the map.
// `pickedUp` is saved through the object's saved-field list, and a found
// piece is revealed again (and its pickup hidden) after a load.
#include <string>

#include "frame/clickable.h"
#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class BoxCollider;
class InventoryController;
class Map;

class MapPieceW : public Clickable {
public:
    static constexpr const char* kPickedUpMessage = "Map piece transcibed to quest book";

    PressBudget budget;  // only `gazeTimer` is registered
    bool pointerEnter = false;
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
    void PointerEnter() override;
    void PointerExit() override;
    void OnPointerDown() override;
    virtual void OnLoaded();
    void OnEnable() override;
    void OnDisable() override;

private:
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
