#pragma once
// The reticle at the end of the pointer ray. It shows while the pointer
// module asks it to (every frame with a hit) and fades out over its show
// timeout after the last request; its renderers and the laser line follow.
#include <vector>

#include "platform/render.h"
#include "platform/scene_object.h"

namespace keld {

class GazeReticle : public Behaviour {
public:
    static Ref<GazeReticle> Instance;

    // Distance along the ray at which the reticle stands.
    float depth = 2.0f;
    // Seconds over which it fades after the last request to show.
    float showTimeout = 1.0f;
    // The laser line whose alpha follows the reticle (never below 0.2).
    Ref<LineRenderer> laserLine;
    // The renderers whose colour alpha follows the reticle.
    std::vector<Ref<Renderer>> fadedRenderers;

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    // Shown in this frame.
    void Show();
    // Puts the reticle at `point`, keeping its depth.
    void SetPosition(const Vector3& point);
    // Puts the reticle on a hit: depth from `start`, facing along `facing`,
    // scaled with the depth.
    void SetPosition(const Vector3& start, const Vector3& hitPoint, const Vector3& facing);
    // 1 while shown, falling to 0 over the show timeout.
    float visibility() const;

private:
    Vector3 unitScale_{1.0f};
    float lastShown_ = -1.0e9f;
};

}  // namespace keld
