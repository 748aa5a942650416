/*
 * Computes three local angles from the running time each frame, overwriting any other local
 * rotation.
 */
#include "scenery/effects/ping_ponf_rotate.h"

#include "platform/engine.h"
#include "platform/mathf.h"
#include "platform/registry.h"

namespace keld {

namespace {

// A length of 0 or less (or not a number) stands still at 0.
float PingPongOrZero(float t, float length) { return length > 0.0f ? Mathf::PingPong(t, length) : 0.0f; }

}  // namespace

// Angles depend on absolute time, not on accumulated steps, so they don't drift. Speed 30 and
// range 90 give 60 at 4 s: 120 has turned back by 30.
void PingPonf_Rotate::Update() {
    const float t = Time::time();
    transform()->SetLocalEulerAngles(Vector3(PingPongOrZero(Speed_X * t, Rotate_X), PingPongOrZero(Speed_Y * t, Rotate_Y),
                                             PingPongOrZero(Speed_Z * t, Rotate_Z)));
}

KELD_REGISTER(PingPonf_Rotate, Behaviour)
    .Field("Rotate_X", &PingPonf_Rotate::Rotate_X)
    .Field("Speed_X", &PingPonf_Rotate::Speed_X)
    .Field("Rotate_Y", &PingPonf_Rotate::Rotate_Y)
    .Field("Speed_Y", &PingPonf_Rotate::Speed_Y)
    .Field("Rotate_Z", &PingPonf_Rotate::Rotate_Z)
    .Field("Speed_Z", &PingPonf_Rotate::Speed_Z);

}  // namespace keld
