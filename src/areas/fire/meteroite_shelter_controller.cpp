#include "areas/fire/meteroite_shelter_controller.h"

#include "platform/registry.h"

namespace keld {

KELD_REGISTER(MeteroiteShelterController, Behaviour).Field("open", &MeteroiteShelterController::open);

}  // namespace keld
