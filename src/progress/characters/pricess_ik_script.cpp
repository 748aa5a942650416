/*
 * Aims the right hand's rotation along the line from the character's own position, not the hand's,
 * to the target. It sets no hand position, and a missing animator or target skips the pass.
 */
#include "progress/characters/pricess_ik_script.h"

#include "platform/registry.h"

namespace keld {

void PricessIKScript::Start() { anim = GetComponent<Animator>(); }

void PricessIKScript::OnAnimatorIK(int /*layerIndex*/) {
    if (!anim || !Traget) return;
    anim->SetIKRotationWeight(AvatarIKGoal::RightHand, 1.0f);
    const Vector3 toward = Traget->position() - transform()->position();
    // No direction (the target on the character) keeps the identity.
    const bool none = glm::length(toward) < 1e-6f;
    anim->SetIKRotation(AvatarIKGoal::RightHand, none ? kIdentityRotation : LookRotation(toward));
}

KELD_REGISTER(PricessIKScript, Behaviour).Field("anim", &PricessIKScript::anim).Field("Traget", &PricessIKScript::Traget);

}  // namespace keld
