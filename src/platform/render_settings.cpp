/*
 * Keeps the quality, fog, sky and headset settings as process-wide state that callers set and read
 * back, and finds the main camera. Level-of-detail limits are stored per quality level, so
 * changing the level also changes which limit is read and written. Each Reset restores its own
 * struct's starting values, which have to stay equal to the initialisers here.
 */
#include "platform/render_settings.h"

#include <algorithm>
#include <array>

#include "platform/registry.h"
#include "platform/render.h"

namespace keld {
namespace {
int g_quality = 2;
bool g_expensive = false;
std::array<int, 4> g_lodLimits{};  // one per entry of names()
}  // namespace

int QualitySettings::GetQualityLevel() { return g_quality; }
void QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges) {
    // The clamp keeps the level a valid index into g_lodLimits, which SetMaximumLODLevel uses
    // unchecked: with four names, 7 is stored as 3 and -1 as 0.
    g_quality = std::clamp(level, 0, static_cast<int>(names().size()) - 1);
    g_expensive = applyExpensiveChanges;
}
bool QualitySettings::lastApplyExpensive() { return g_expensive; }
const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> n{"Low", "Medium", "High", "Ultra"};
    return n;
}
int QualitySettings::maximumLODLevel() { return maximumLODLevelOf(g_quality); }
void QualitySettings::SetMaximumLODLevel(int limit) { g_lodLimits[static_cast<std::size_t>(g_quality)] = limit; }
int QualitySettings::maximumLODLevelOf(int level) {
    if (level < 0 || level >= static_cast<int>(g_lodLimits.size())) return 0;
    return g_lodLimits[static_cast<std::size_t>(level)];
}
void QualitySettings::Reset() {
    g_quality = 2;
    g_expensive = false;
    g_lodLimits.fill(0);
}

bool RenderSettings::fog = false;
float RenderSettings::fogStartDistance = 0.0f;
float RenderSettings::fogEndDistance = 300.0f;
std::shared_ptr<Material> RenderSettings::skybox;
void RenderSettings::Reset() {
    skybox.reset();
    fog = false;
    fogStartDistance = 0.0f;
    fogEndDistance = 300.0f;
}

float XRSettings::eyeTextureResolutionScale = 1.0f;

Camera* Camera::main() {
    // Tagged objects with no camera, or an inactive or disabled one, are passed over.
    for (GameObject* go : GameObject::FindGameObjectsWithTag("MainCamera"))
        if (auto* c = go->GetComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

KELD_REGISTER(Camera, Behaviour)
    .Field("farClipPlane", &Camera::farClipPlane)
    .Field("nearClipPlane", &Camera::nearClipPlane)
    .Field("fieldOfView", &Camera::fieldOfView);

}  // namespace keld
