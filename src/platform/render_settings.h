#pragma once
// Recording stand-ins for the renderer's global settings and the camera.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene_object.h"

namespace keld {

class Material;

struct QualitySettings {
    static int GetQualityLevel();
    // Records the level; `applyExpensiveChanges` is kept for tests.
    static void SetQualityLevel(int level, bool applyExpensiveChanges = false);
    static bool lastApplyExpensive();
    static const std::vector<std::string>& names();
    // The highest level-of-detail index of the current quality level (0 is
    // the most detailed; objects with a coarser index are never drawn finer).
    static int maximumLODLevel();
    static void SetMaximumLODLevel(int limit);
    // The limit stored for `level` (0 when the level is out of range).
    static int maximumLODLevelOf(int level);
    static void Reset();
};

struct RenderSettings {
    static bool fog;
    static float fogStartDistance;
    static float fogEndDistance;
    // The scene's sky material (none until one is set).
    static std::shared_ptr<Material> skybox;
    static void Reset();
};

// The headset view's render-resolution scale.
struct XRSettings {
    static float eyeTextureResolutionScale;
    static void Reset() { eyeTextureResolutionScale = 1.0f; }
};

class Camera : public Behaviour {
public:
    float farClipPlane = 1000.0f;
    float nearClipPlane = 0.01f;
    float fieldOfView = 90.0f;
    // Per-layer cull distances; 0 means the far plane.
    std::array<float, 32> layerCullDistances{};
    // The first enabled camera tagged "MainCamera".
    static Camera* main();
};

}  // namespace keld
