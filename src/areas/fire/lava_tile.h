#pragma once
// Decoration of the lava area: a lava tile that starts at a random quarter
// turn, animation phase and glow, and the clickable sign of the magma route.
#include "frame/interactable_object.h"

namespace keld {

class Animator;
class ParticleSystem;

class LavaTile : public Behaviour {
public:
    Ref<Animator> anim;
    Ref<ParticleSystem> particle;

    void Start() override;
};

class LavaPath : public InteractableObject {
public:
    void Interact() override;
};

}  // namespace keld
