#include "frame/particle_system_stop.h"

#include "platform/registry.h"
#include "platform/render.h"

namespace keld {

void ParticleSystemStop::Start() {
    if (!ps) ps = GetComponent<ParticleSystem>();
}

GameObject* ParticleSystemStop::StopTarget() const {
    Transform* parent = transform()->parent();
    return hasParentLOD && parent ? parent->gameObject() : gameObject();
}

Routine ParticleSystemStop::WaitStopParticles() {
    // Start may not have run yet when a group switches in its first frame.
    // The sequence runs on the caller's component and may outlive this one.
    const Ref<ParticleSystemStop> self(this);
    if (!ps) ps = GetComponent<ParticleSystem>();
    if (ps) {
        ps->Stop(true, ParticleSystemStopBehavior::StopEmitting);
        while (self && ps && !ps->isStopped()) co_yield nullptr;
        if (!self) co_return;
    }
    StopTarget()->SetActive(false);
}

KELD_REGISTER(ParticleSystemStop, Behaviour)
    .Field("ps", &ParticleSystemStop::ps)
    .Field("hasParentLOD", &ParticleSystemStop::hasParentLOD);

}  // namespace keld
