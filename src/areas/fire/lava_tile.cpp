/*
 * Gives each lava tile a random look once at start, and shows a hint when the route's sign is
 * clicked.
 */
#include "areas/fire/lava_tile.h"

#include "platform/animator.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/render.h"

namespace keld {

void LavaTile::Start() {
    if (!anim) anim = GetComponent<Animator>();
    if (!particle) particle = GetComponent<ParticleSystem>();
    Vector3 angles = transform()->eulerAngles();
    // The upper bound is exclusive, so the draw is 0 to 3 and the turn 0, 90, 180 or 270 degrees;
    // the other two angles stay as placed.
    angles.y = 90.0f * static_cast<float>(Random::Engine().Range(0, 4));
    transform()->SetRotation(Euler(angles));
    if (anim) anim->Play("", 0, Random::Engine().value());
    if (particle) {
        // Scales the draw down to at most 0.2 particles a second: a draw of 0.5 gives 0.1, one
        // particle in ten seconds.
        particle->rateOverTime = Random::Engine().value() / 5.0f;
        particle->Play();
    }
}

void LavaPath::Interact() {
    if (hintScript) hintScript->ShowMessage("Magma Route", "A route formed from \n extremely hot magma");
}

KELD_REGISTER(LavaTile, Behaviour).Field("anim", &LavaTile::anim).Field("particle", &LavaTile::particle);
KELD_REGISTER(LavaPath, InteractableObject);

}  // namespace keld
