#include "areas/creatures/dark_area_controller.h"

#include "platform/registry.h"

namespace keld {

KELD_REGISTER(DarkAreaController, Behaviour)
    .Field("torchUsed", &DarkAreaController::torchUsed)
    .Field("firstEntered", &DarkAreaController::firstEntered);

}  // namespace keld
