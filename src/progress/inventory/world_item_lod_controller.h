#pragma once
// Keeps an item's level-of-detail copy in step with the item: hides the copy
// once the item is taken, and shows an orb fragment's copy while the bag
// holds the magnet.
#include "platform/scene_object.h"

namespace keld {

class WorldItem;

class WorldItemLODController : public Behaviour {
public:
    Ref<WorldItem> script;  // the item this copy mirrors

    void Start() override;
    void OnEnable() override;

private:
    void Mirror(bool enabling);
};

}  // namespace keld
