/*
 * Registers the clip list under the name footsteps.
 */
#include "frame/footstep_list.h"

namespace keld {

KELD_REGISTER(FootstepList, void).Field("footsteps", &FootstepList::footsteps);

}  // namespace keld
