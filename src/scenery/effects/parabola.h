#pragma once
// An object that, when it starts, flies in a lobbed arc to a target and is
// destroyed when it lands: the whole object glides straight to the target
// while its inner part `Core` rises and falls and its first child spins.
#include "platform/scene_object.h"

namespace keld {

class Parabola : public Behaviour {
public:
    float lobHeight = 7.0f;
    float lobTime = 1.3f;
    Ref<GameObject> Core;
    Ref<Transform> Target;

    void Start() override;
    // The five tweens of the flight, all started at once.
    void Throw();
    // Destroys the object (the flight's completion calls this by name).
    void Destroy();
    void ResetRotation();
};

}  // namespace keld
