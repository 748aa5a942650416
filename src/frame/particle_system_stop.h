#pragma once
// Lets a particle effect die out: stops it emitting and switches its object
// (or the level-of-detail object holding it) off once the last particle has
// died.
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class ParticleSystem;

class ParticleSystemStop : public Behaviour {
public:
    Ref<ParticleSystem> ps;
    bool hasParentLOD = true;

    void Start() override;
    // Started by the caller on its own component.
    Routine WaitStopParticles();
    // The object switched off when the particles are gone: the parent with
    // `hasParentLOD`, unless this object has none.
    GameObject* StopTarget() const;
};

}  // namespace keld
