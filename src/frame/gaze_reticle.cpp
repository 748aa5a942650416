/*
 * Turns the time since the last Show call into an alpha: Show stores the current time, visibility
 * computes the value on demand, and LateUpdate writes it to the materials. SetPosition works
 * independently of the fade, so a hidden reticle can still be moved.
 */
#include "frame/gaze_reticle.h"

#include "platform/engine.h"
#include "platform/registry.h"

namespace keld {

Ref<GazeReticle> GazeReticle::Instance;

void GazeReticle::Awake() {
    Instance = this;
    unitScale_ = transform()->localScale;
}

void GazeReticle::OnDestroy() {
    // Another reticle may have taken over Instance since this one woke; that one must stay
    // registered.
    if (Instance.get() == this) Instance = nullptr;
}

void GazeReticle::Show() { lastShown_ = Time::time(); }

float GazeReticle::visibility() const {
    const float since = Time::time() - lastShown_;
    if (since <= 0.0f) return 1.0f;
    // Without this test a zero timeout would divide by zero below.
    if (showTimeout <= 0.0f) return 0.0f;
    return Mathf::Clamp01(1.0f - since / showTimeout);
}

void GazeReticle::SetPosition(const Vector3& point) { transform()->SetPosition(point); }

void GazeReticle::SetPosition(const Vector3& start, const Vector3& hitPoint, const Vector3& facing) {
    depth = Distance(start, hitPoint);
    transform()->SetPosition(hitPoint);
    if (facing != kZero) transform()->SetRotation(LookRotation(facing));
    // Growing with distance cancels perspective, so the reticle looks equally large at any depth;
    // at depth 3 it is three times its size from Awake.
    transform()->localScale = unitScale_ * depth;
}

void GazeReticle::LateUpdate() {
    if (!laserLine) return;
    const float v = visibility();
    for (const auto& r : fadedRenderers)
        if (r)
            if (MaterialRef m = r->material()) m->color.a = v;
    if (MaterialRef m = laserLine->material()) m->color.a = Mathf::Clamp(v, 0.2f, 1.0f);
}

KELD_REGISTER(GazeReticle, Behaviour)
    .Field("depth", &GazeReticle::depth)
    .Field("showTimeout", &GazeReticle::showTimeout)
    .Field("laserLine", &GazeReticle::laserLine)
    .Field("fadedRenderers", &GazeReticle::fadedRenderers)
    .Method("Show", &GazeReticle::Show);

}  // namespace keld
