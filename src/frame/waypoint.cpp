#include "frame/waypoint.h"

namespace keld {

KELD_REGISTER(Waypoint, void).Field("waypoint", &Waypoint::waypoint);

}  // namespace keld
