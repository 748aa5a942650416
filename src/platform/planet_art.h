#pragma once
// The planet art kit's two components on every planet model: a spin about
// the planet's own axes and a signed scroll of its cloud layer.
#include "platform/mathf.h"
#include "platform/scene_object.h"

namespace keld {

// Turns its object about its own axes by `spinVector` degrees a second.
class PlanetSpin : public Behaviour {
public:
    Vector3 spinVector{0.0f};

    void SetSpinVector(const Vector3& degreesPerSecond) { spinVector = degreesPerSecond; }
    void Update() override;
};

// Scrolls the cloud layer by `cloudSpeed` a second (signed); `cloudOffset`
// is how far it has scrolled.
class PlanetClouds : public Behaviour {
public:
    float cloudSpeed = 0.0f;
    float cloudOffset = 0.0f;

    void SetCloudSpeed(float speed) { cloudSpeed = speed; }
    void Update() override;
};

}  // namespace keld
