#pragma once
// Pointer wiring of a bag icon. Selecting the icon is bound in the scene to
// the bag's item selection, so none of these handlers acts.
#include "frame/clickable.h"
#include "platform/scene_object.h"

namespace keld {


class InventoryItemInteraction : public Clickable {
public:

    void Start() override;
};

}  // namespace keld
