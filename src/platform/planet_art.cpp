/*
 * Advances both components by their rate times the frame's delta time, so spin and cloud scroll
 * keep their speed at any frame rate, and registers their fields and setters by name.
 */
#include "platform/planet_art.h"

#include "platform/engine.h"
#include "platform/registry.h"

namespace keld {

void PlanetSpin::Update() { transform()->Rotate(spinVector * Time::deltaTime(), Space::Self); }

void PlanetClouds::Update() { cloudOffset += cloudSpeed * Time::deltaTime(); }

KELD_REGISTER(PlanetSpin, Behaviour)
    .Field("spinVector", &PlanetSpin::spinVector)
    .Method("SetSpinVector", &PlanetSpin::SetSpinVector);
KELD_REGISTER(PlanetClouds, Behaviour)
    .Field("cloudSpeed", &PlanetClouds::cloudSpeed)
    .Field("cloudOffset", &PlanetClouds::cloudOffset)
    .Method("SetCloudSpeed", &PlanetClouds::SetCloudSpeed);

}  // namespace keld
