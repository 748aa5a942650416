#pragma once
// Puts a world item's icon on the quest-book map while the item lies in the
// world. The icon appears 0.5 s after the item starts (none when the item is
// already in the bag) and goes when the item's object is hidden after a
// pickup; it stays while a vision carries the player away, and on quitting.
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class InventoryController;
class Map;
class WorldItem;

class MapItem : public Behaviour {
public:
    Ref<Map> map;
    Ref<Transform> parentMapPiece;  // the piece the icon goes under
    Ref<WorldItem> item;
    bool isQuitting = false;

    void Start() override;
    void OnDisable() override;
    void OnApplicationQuit() override { isQuitting = true; }

protected:
    void ShowIcon();
    void HideIcon();

private:
    Routine IShowIcon();
};

// The orb fragments' form: no wait and no log lines.
class MapItemOrbFragments : public MapItem {
public:
    Ref<InventoryController> inventory;

    void Start() override;
    void OnDisable() override;
};

}  // namespace keld
