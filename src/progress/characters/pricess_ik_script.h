#pragma once
// Turns a character's right hand toward a target in each inverse-kinematics pass.
#include "platform/animator.h"
#include "platform/scene_object.h"

namespace keld {

class PricessIKScript : public Behaviour, public AnimatorIKReceiver {
public:
    Ref<Animator> anim;
    Ref<Transform> Traget;  // the target

    void Start() override;
    void OnAnimatorIK(int layerIndex) override;
};

}  // namespace keld
