#pragma once
// A chest that plays its opening animation once when anything walks into
// its trigger volume. Not saved.
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/scene_object.h"

namespace keld::Vorrel {

class OpenChest : public Behaviour {
public:
    bool isOpened = false;
    Ref<Animation> anim;

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OpenChestNow();
};

}  // namespace keld::Vorrel
