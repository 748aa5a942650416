/*
 * Registers keyframes and curves under their field names, so that content can set them on
 * components.
 */
#include "platform/animation_curve.h"

namespace keld {

KELD_REGISTER(Keyframe, void)
    .Field("time", &Keyframe::time)
    .Field("value", &Keyframe::value)
    .Field("inTangent", &Keyframe::inTangent)
    .Field("outTangent", &Keyframe::outTangent);
KELD_REGISTER(AnimationCurve, void).Field("keys", &AnimationCurve::keys);

}  // namespace keld
