#pragma once
// Recording stand-ins for what a renderer would draw: materials with named
// properties, mesh and line renderers, and particle systems with a small
// live-particle model. Nothing is drawn; tests and the runner read the state.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gradient.h"
#include "platform/mathf.h"
#include "platform/registry.h"
#include "platform/scene_object.h"

namespace keld {

// ---------------------------------------------------------------- materials

struct MaterialColor {
    KELD_RECORD;
    std::string name{};
    Color value{};
};
struct MaterialFloat {
    KELD_RECORD;
    std::string name{};
    float value = 0.0f;
};
struct MaterialTexture {
    KELD_RECORD;
    std::string name{};
    std::string texture{};  // textures are known by name
    Vector2 offset{0.0f};
    Vector2 scale{1.0f};
};

// A material asset. The main colour ("_Color") and main texture ("_MainTex")
// are plain members; any other property lives in the named lists. Setting a
// property that does not exist yet adds it. Reading one that was never set
// gives clear black, 0 or "" (the stand-in knows no shaders).
//
// Content: {"name": "Marker", "color": [1, 1, 1, 1], "mainTexture": "Face",
//           "colors": [{"name": "_EmissionColor", "value": [1, 0, 0]}],
//           "floats": [{"name": "_OutlineWidth", "value": 0.5}],
//           "textures": [{"name": "_Layer1Tex", "texture": "Lava", "offset": [0, 0]}]}
class Material {
public:
    KELD_RECORD;
    std::string name{};
    std::string shader{};
    Color color = Color::white;
    std::string mainTexture{};
    Vector2 mainTextureOffset{0.0f};
    Vector2 mainTextureScale{1.0f};
    std::vector<MaterialColor> colors{};
    std::vector<MaterialFloat> floats{};
    std::vector<MaterialTexture> textures{};

    bool HasProperty(std::string_view property) const;
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, const Color& value);
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    std::string GetTexture(std::string_view property) const;
    void SetTexture(std::string_view property, std::string texture);
    Vector2 GetTextureOffset(std::string_view property) const;
    void SetTextureOffset(std::string_view property, const Vector2& offset);
    Vector2 GetTextureScale(std::string_view property) const;
    void SetTextureScale(std::string_view property, const Vector2& scale);

    // A copy named "<name> (Instance)", as a renderer makes for itself.
    std::shared_ptr<Material> Instantiate() const;
    // This material's colours, floats, main colour and texture offsets set to
    // the blend of a and b at t (clamped); properties only one side has are
    // taken from that side.
    void Lerp(const Material& a, const Material& b, float t);

private:
    MaterialTexture* FindTexture(std::string_view property);
    const MaterialTexture* FindTexture(std::string_view property) const;
};
using MaterialRef = std::shared_ptr<Material>;

// ---------------------------------------------------------------- renderers

// Per-renderer overrides of material colours that leave the shared material
// untouched. GetPropertyBlock copies a renderer's overrides into a block;
// SetPropertyBlock replaces them.
class MaterialPropertyBlock {
public:
    void SetColor(std::string_view property, const Color& value);
    // The override, or clear black when there is none.
    Color GetColor(std::string_view property) const;
    bool HasColor(std::string_view property) const;
    bool isEmpty() const { return colors_.empty(); }
    void Clear() { colors_.clear(); }

private:
    std::vector<MaterialColor> colors_;
};

// Draws its object with a list of material slots.
//
// sharedMaterial()/sharedMaterials() are the assets as assigned (several
// renderers may share one). material()/materials() give this renderer its own
// copies: the first call clones each shared slot and puts the copy in its
// place; later calls return the same copies until a new material is assigned.
// Copying the renderer (Instantiate) keeps the slots but not the ownership, so
// the clone makes copies of its own on first access.
//
// Content fields: "enabled", "sortingOrder", "material" (slot 0) or
// "materials" (all slots); a material is an asset name or an inline object.
class Renderer : public Component {
public:
    Renderer() = default;
    Renderer(const Renderer& o);
    Renderer& operator=(const Renderer&) = delete;

    bool enabled = true;
    int sortingOrder = 0;
    // Baked lighting: which lightmap, and its scale (x, y) and offset (z, w).
    int lightmapIndex = -1;
    glm::vec4 lightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};

    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = propertyBlock_; }
    void SetPropertyBlock(const MaterialPropertyBlock& block) { propertyBlock_ = block; }
    bool HasPropertyBlock() const { return !propertyBlock_.isEmpty(); }

    MaterialRef sharedMaterial();
    std::vector<MaterialRef> sharedMaterials();
    // Assigning replaces the slot; the next material() clones it again.
    void SetSharedMaterial(MaterialRef m);
    void SetMaterial(MaterialRef m) { SetSharedMaterial(std::move(m)); }
    void SetSharedMaterials(std::vector<MaterialRef> ms);
    void SetMaterials(std::vector<MaterialRef> ms) { SetSharedMaterials(std::move(ms)); }
    // This renderer's own copy of slot 0 (null when there is no material).
    MaterialRef material();
    std::vector<MaterialRef> materials();

private:
    friend struct RendererFields;
    void Normalise();
    MaterialRef contentMaterial_;     // "material" as read from content
    std::vector<MaterialRef> slots_;  // "materials"
    std::vector<bool> owned_;         // slot holds this renderer's own copy
    MaterialPropertyBlock propertyBlock_;
};

class MeshRenderer : public Renderer {};

// The mesh a mesh renderer draws, by name (there are no mesh assets here).
class MeshFilter : public Component {
public:
    std::string mesh{};
};

class SkinnedMeshRenderer : public Renderer {
public:
    std::string sharedMesh{};
};

// A polyline through `positions`, drawn with widths and colours from start to end.
class LineRenderer : public Renderer {
public:
    std::vector<Vector3> positions{};
    bool useWorldSpace = true;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    Color startColor = Color::white;
    Color endColor = Color::white;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Grows with zero points or drops points from the end.
    void SetPositionCount(int count);
    // Out-of-range indices are logged and ignored (GetPosition gives zero).
    void SetPosition(int index, const Vector3& p);
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& ps) { positions = ps; }
};

// ---------------------------------------------------------------- particles

struct Particle {
    Vector3 position{0.0f};
    float remainingLifetime = 0.0f;
    float startLifetime = 0.0f;
    Color startColor = Color::white;
};

enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

// The trails a particle system draws behind its particles.
struct ParticleSystemTrails {
    bool enabled = false;
    Gradient colorOverLifetime{};
};

// A particle system: while emitting it adds `rateOverTime` particles a second
// (fractions carry over, at most `maxParticles` alive) at its position, each
// living `startLifetime` seconds in game time. A system that is not looping
// stops emitting after `duration` seconds. Once it no longer emits, it is
// stopped when its last particle dies.
//
// Activating the object plays the system when `playOnAwake` is set;
// deactivating it stops and clears it. Play, Stop, Pause and Clear reach the
// particle systems of the children too unless `withChildren` is false.
//
// Content fields: "playOnAwake", "loop", "duration", "startLifetime",
// "startColor", "rateOverTime", "maxParticles".
class ParticleSystem : public Behaviour {
public:
    bool playOnAwake = true;
    bool loop = true;
    float duration = 5.0f;
    float startLifetime = 5.0f;
    Color startColor = Color::white;
    float rateOverTime = 10.0f;
    int maxParticles = 1000;
    ParticleSystemTrails trails{};

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior how = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Adds `count` particles at once, in any state (a stopped system then runs
    // until they die, without emitting).
    void Emit(int count);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isEmitting() const { return playing_ && !paused_ && emitting_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds since the system last started playing.
    float time() const { return time_; }

    // The live particles, oldest first. SetParticles replaces the first
    // `count` (all when negative) and drops any whose lifetime is used up.
    int GetParticles(std::vector<Particle>& out) const;
    void SetParticles(const std::vector<Particle>& ps, int count = -1);

    // Advances the system by `dt` seconds (the frame step does this).
    void Simulate(float dt);

private:
    void PlaySelf();
    void AddParticles(int count);
    template <class F> void ForTree(bool withChildren, F f);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    float time_ = 0.0f;
    double emitCarry_ = 0.0;  // particles owed but not yet whole
};

// How a particle system's particles are drawn.
class ParticleSystemRenderer : public Renderer {
public:
    std::string mesh{};
};

}  // namespace keld
