#pragma once
// On a chest's level-of-detail copy: shows the copy open whenever it is
// enabled while the chest it mirrors is open. It never closes it.
#include "platform/scene_object.h"

namespace keld {

class Animator;
class Chest;

class ChestLODController : public Behaviour {
public:
    Ref<Chest> chest;
    Ref<Animator> anim;  // the copy's animator

    void OnEnable() override;
};

}  // namespace keld
