/*
 * Holds what the engine draws objects with: materials whose properties are looked up by name,
 * renderers that carry material slots, line points, and a particle simulation stepped on the CPU.
 * A renderer shares its materials until material() or materials() is called, which swaps private
 * clones into the slots; Normalise() runs first in the slot getters so that a material set as
 * content is already in place. A particle system moves through its playing, emitting and paused
 * flags, which Play, Stop, Pause and Emit set and Simulate reads each frame. The registrations at
 * the end tie field names to members.
 */
#include "platform/render.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/log.h"

namespace keld {

namespace {
constexpr std::string_view kMainColor = "_Color";
constexpr std::string_view kMainTexture = "_MainTex";

// Linear search in which the first entry with the name wins. The pointer goes into the vector
// itself, so a later push_back on that list can invalidate it.
template <class V>
auto* FindNamed(V& list, std::string_view property) {
    for (auto& p : list)
        if (p.name == property) return &p;
    // The cast gives null the same pointer type as &p, const or not, because both returns must
    // deduce one type for auto*.
    return static_cast<decltype(&list[0])>(nullptr);
}
}  // namespace

// ---------------------------------------------------------------- Material

bool Material::HasProperty(std::string_view property) const {
    // These two live in dedicated members instead of the lists, so they count as present on every
    // material, even one where nothing was set.
    if (property == kMainColor || property == kMainTexture) return true;
    return FindNamed(colors, property) || FindNamed(floats, property) || FindNamed(textures, property);
}

Color Material::GetColor(std::string_view property) const {
    if (property == kMainColor) return color;
    const auto* p = FindNamed(colors, property);
    // A missing colour and a stored clear colour look the same here; call HasProperty first where
    // the difference matters, as Lerp does.
    return p ? p->value : Color::clear;
}

void Material::SetColor(std::string_view property, const Color& value) {
    if (property == kMainColor) {
        color = value;
        return;
    }
    if (auto* p = FindNamed(colors, property)) p->value = value;
    else colors.push_back({std::string(property), value});
}

float Material::GetFloat(std::string_view property) const {
    const auto* p = FindNamed(floats, property);
    return p ? p->value : 0.0f;
}

void Material::SetFloat(std::string_view property, float value) {
    if (auto* p = FindNamed(floats, property)) p->value = value;
    else floats.push_back({std::string(property), value});
}

// Searches the list alone. The main texture is kept in separate members, so the getters and
// setters below test for its name before they call this.
MaterialTexture* Material::FindTexture(std::string_view property) { return FindNamed(textures, property); }
const MaterialTexture* Material::FindTexture(std::string_view property) const { return FindNamed(textures, property); }

std::string Material::GetTexture(std::string_view property) const {
    if (property == kMainTexture) return mainTexture;
    const auto* t = FindTexture(property);
    return t ? t->texture : std::string();
}

void Material::SetTexture(std::string_view property, std::string texture) {
    if (property == kMainTexture) {
        mainTexture = std::move(texture);
        return;
    }
    // A new entry starts with offset (0, 0) and scale (1, 1), the same values the getters return
    // for an absent property, so adding a texture does not change how its placement reads.
    if (auto* t = FindTexture(property)) t->texture = std::move(texture);
    else textures.push_back({std::string(property), std::move(texture), Vector2(0.0f), Vector2(1.0f)});
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    if (property == kMainTexture) return mainTextureOffset;
    const auto* t = FindTexture(property);
    return t ? t->offset : Vector2(0.0f);
}

void Material::SetTextureOffset(std::string_view property, const Vector2& offset) {
    if (property == kMainTexture) {
        mainTextureOffset = offset;
        return;
    }
    if (auto* t = FindTexture(property)) t->offset = offset;
    else textures.push_back({std::string(property), std::string(), offset, Vector2(1.0f)});
}

Vector2 Material::GetTextureScale(std::string_view property) const {
    if (property == kMainTexture) return mainTextureScale;
    const auto* t = FindTexture(property);
    return t ? t->scale : Vector2(1.0f);
}

void Material::SetTextureScale(std::string_view property, const Vector2& scale) {
    if (property == kMainTexture) {
        mainTextureScale = scale;
        return;
    }
    if (auto* t = FindTexture(property)) t->scale = scale;
    else textures.push_back({std::string(property), std::string(), Vector2(0.0f), scale});
}

// Copies the whole material, property lists included, so edits to the copy do not reach the
// source. The suffix is added on every call: "Stone" becomes "Stone (Instance)", and cloning that
// gives "Stone (Instance) (Instance)".
std::shared_ptr<Material> Material::Instantiate() const {
    auto copy = std::make_shared<Material>(*this);
    copy->name = name + " (Instance)";
    return copy;
}

// ---------------------------------------------------------------- Renderer

Renderer::Renderer(const Renderer& o)
    : Component(o),
      enabled(o.enabled),
      sortingOrder(o.sortingOrder),
      lightmapIndex(o.lightmapIndex),
      lightmapScaleOffset(o.lightmapScaleOffset),
      contentMaterial_(o.contentMaterial_),
      slots_(o.slots_),
      owned_(o.slots_.size(), false),
      propertyBlock_(o.propertyBlock_) {}

// Moves a pending contentMaterial_ into slot 0, where it beats the first entry of the list:
// material A with materials [B, C] gives [A, C]. The pending pointer is then reset so that it
// cannot overwrite a later SetSharedMaterial. The resize is needed because the registered
// "materials" field refers to slots_ directly and knows nothing of owned_, which must have one
// flag per slot.
void Renderer::Normalise() {
    if (contentMaterial_) {
        if (slots_.empty()) slots_.push_back(contentMaterial_);
        else slots_[0] = contentMaterial_;
        contentMaterial_.reset();
    }
    owned_.resize(slots_.size(), false);
}

MaterialRef Renderer::sharedMaterial() {
    Normalise();
    return slots_.empty() ? nullptr : slots_[0];
}

// Returned by value: changing the list leaves the slots alone, but changing a material in it
// affects everyone who shares that material.
std::vector<MaterialRef> Renderer::sharedMaterials() {
    Normalise();
    return slots_;
}

void Renderer::SetSharedMaterial(MaterialRef m) {
    Normalise();
    if (slots_.empty()) {
        slots_.push_back(std::move(m));
        owned_.push_back(false);
    } else {
        slots_[0] = std::move(m);
        // The new material belongs to the caller, so the flag is dropped and the next material()
        // call clones it rather than editing it in place.
        owned_[0] = false;
    }
}

void Renderer::SetSharedMaterials(std::vector<MaterialRef> ms) {
    // The whole list is being replaced, so a pending content material must go too, or the next
    // Normalise() would put it over slot 0.
    contentMaterial_.reset();
    slots_ = std::move(ms);
    owned_.assign(slots_.size(), false);
}

// Clones slot 0 on the first call and returns that same clone afterwards, until a shared material
// is set again. The clone replaces the shared one in the slot, so sharedMaterial() returns it from
// then on. Gives null when there is no slot or slot 0 is empty.
MaterialRef Renderer::material() {
    Normalise();
    if (slots_.empty() || !slots_[0]) return nullptr;
    if (!owned_[0]) {
        slots_[0] = slots_[0]->Instantiate();
        owned_[0] = true;
    }
    return slots_[0];
}

// Null slots stay null and keep their place. A material used in two slots is cloned once for each,
// so the two can then differ.
std::vector<MaterialRef> Renderer::materials() {
    Normalise();
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i] && !owned_[i]) {
            slots_[i] = slots_[i]->Instantiate();
            owned_[i] = true;
        }
    return slots_;
}

// ---------------------------------------------------------------- LineRenderer

void LineRenderer::SetPositionCount(int count) {
    // Existing points survive a resize: going from 2 to 4 keeps points 0 and 1 and puts 2 and 3 at
    // the origin. A negative count empties the line.
    positions.resize(static_cast<std::size_t>(std::max(0, count)), Vector3(0.0f));
}

void LineRenderer::SetPosition(int index, const Vector3& p) {
    // Writing past the end never grows the line; SetPositionCount has to make room first.
    if (index < 0 || index >= positionCount()) {
        LogWarning("LineRenderer on '" + (gameObject() ? gameObject()->name : std::string("?")) +
                   "': SetPosition index " + std::to_string(index) + " is outside the " +
                   std::to_string(positionCount()) + " positions");
        return;
    }
    positions[static_cast<std::size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3(0.0f);
    return positions[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------- ParticleSystem

template <class F>
void ParticleSystem::ForTree(bool withChildren, F f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) f(*ps);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    particles_.clear();
    // time_ and emitCarry_ may stay stale, because PlaySelf resets both when it starts from a
    // state that is not playing.
    playing_ = paused_ = emitting_ = false;
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

// Resuming from pause only lifts the pause, so the clock and the owed fraction of a particle carry
// on. Calling it while already emitting changes nothing; after a Stop it restarts the clock, even
// if old particles are still alive.
void ParticleSystem::PlaySelf() {
    if (paused_) {
        paused_ = false;
        return;
    }
    if (!playing_ || !emitting_) {
        time_ = 0.0f;
        emitCarry_ = 0.0;
    }
    playing_ = true;
    emitting_ = true;
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) { ps.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior how) {
    ForTree(withChildren, [how](ParticleSystem& ps) {
        ps.emitting_ = false;
        ps.paused_ = false;
        if (how == ParticleSystemStopBehavior::StopEmittingAndClear) ps.particles_.clear();
        // With particles left, playing_ stays true so that Simulate keeps ageing them; it clears
        // the flag once the last one dies.
        if (ps.particles_.empty()) ps.playing_ = false;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) {
        if (ps.playing_) ps.paused_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) {
        ps.particles_.clear();
        if (!ps.emitting_) ps.playing_ = false;
    });
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    AddParticles(count);
    // A burst on an idle system must mark it as playing, or Simulate would never age the
    // particles. Emission stays off, so the system ends when the burst has died out.
    if (!playing_) {
        playing_ = true;
        emitting_ = false;
        time_ = 0.0f;
    }
}

void ParticleSystem::AddParticles(int count) {
    // SetParticles does not apply maxParticles, so the live count can exceed it; the clamp turns
    // negative room into zero. With a maximum of 100, 98 alive and 5 asked for, 2 are added.
    const int room = std::max(0, maxParticles - particleCount());
    count = std::min(count, room);
    const Vector3 at = transform() ? transform()->position() : Vector3(0.0f);
    for (int i = 0; i < count; ++i) particles_.push_back({at, startLifetime, startLifetime, startColor});
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out = particles_;
    return particleCount();
}

// A negative count takes the whole list and one that is too large is cut to its size. Pairs with
// GetParticles: read, edit, write back. Setting a particle's remaining lifetime to 0 removes it.
void ParticleSystem::SetParticles(const std::vector<Particle>& ps, int count) {
    const std::size_t n = count < 0 ? ps.size() : std::min(ps.size(), static_cast<std::size_t>(count));
    particles_.assign(ps.begin(), ps.begin() + static_cast<std::ptrdiff_t>(n));
    std::erase_if(particles_, [](const Particle& p) { return !(p.remainingLifetime > 0.0f); });
    if (particles_.empty() && !emitting_) playing_ = false;
}

void ParticleSystem::Simulate(float dt) {
    // Written as !(dt > 0) so that NaN is refused along with zero and negative steps.
    if (!playing_ || paused_ || !(dt > 0.0f)) return;
    const float before = time_;
    time_ += dt;
    // Ageing comes before emission, so dead particles free their room first and new ones start
    // with their full lifetime.
    for (Particle& p : particles_) p.remainingLifetime -= dt;
    std::erase_if(particles_, [](const Particle& p) { return !(p.remainingLifetime > 0.0f); });
    if (emitting_) {
        float emitTime = dt;
        if (!loop && time_ >= duration) {
            // Only the part of the step before the end emits. With duration 1, before 0.75 and dt
            // 0.5, emitTime is 0.25, so a rate of 20 yields 5 particles rather than 10.
            emitTime = std::max(0.0f, duration - before);
            emitting_ = false;
        }
        // Fractions carry over between steps so that low rates still emit: at rate 5 and dt 0.125
        // the sum is 0.625, then 1.25, which emits one particle and keeps 0.25.
        emitCarry_ += static_cast<double>(std::max(0.0f, rateOverTime)) * emitTime;
        const double whole = std::floor(emitCarry_ + 1e-6);  // 5 x 0.2 is one particle, whatever the rounding
        // The 1e-6 can round up past the sum and leave a tiny negative, which becomes 0. Keep 0.0
        // as the first argument: std::max returns it when the other is NaN, as infinity minus
        // infinity is.
        emitCarry_ = std::max(0.0, emitCarry_ - whole);      // (an infinite rate leaves nothing owed)
        // More than the system has room for is only the room: a huge rate
        // fills it rather than overflowing the count.
        const int room = std::max(0, maxParticles - particleCount());
        // Compared as doubles because converting a double beyond int's range is undefined.
        AddParticles(whole >= static_cast<double>(room) ? room : static_cast<int>(whole));
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

// ---------------------------------------------------------------- blends and property blocks

void Material::Lerp(const Material& a, const Material& b, float t) {
    t = Mathf::Clamp01(t);
    color = Color::Lerp(a.color, b.color, t);
    // Qualified because the member function's own name hides the free Lerp inside this class.
    mainTextureOffset = keld::Lerp(a.mainTextureOffset, b.mainTextureOffset, t);
    for (const MaterialColor& c : a.colors)
        SetColor(c.name, b.HasProperty(c.name) ? Color::Lerp(c.value, b.GetColor(c.name), t) : c.value);
    for (const MaterialColor& c : b.colors)
        if (!a.HasProperty(c.name)) SetColor(c.name, c.value);
    for (const MaterialFloat& f : a.floats)
        SetFloat(f.name, b.HasProperty(f.name) ? Mathf::Lerp(f.value, b.GetFloat(f.name), t) : f.value);
    for (const MaterialFloat& f : b.floats)
        if (!a.HasProperty(f.name)) SetFloat(f.name, f.value);
}

// Unlike Material, the block has no built-in properties: "_Color" is an ordinary entry, and
// HasColor is false for it until it is set. That lets a caller tell an unset colour from a clear
// one.
void MaterialPropertyBlock::SetColor(std::string_view property, const Color& value) {
    for (MaterialColor& c : colors_)
        if (c.name == property) {
            c.value = value;
            return;
        }
    colors_.push_back({std::string(property), value});
}

Color MaterialPropertyBlock::GetColor(std::string_view property) const {
    for (const MaterialColor& c : colors_)
        if (c.name == property) return c.value;
    return Color::clear;
}

bool MaterialPropertyBlock::HasColor(std::string_view property) const {
    for (const MaterialColor& c : colors_)
        if (c.name == property) return true;
    return false;
}

// ---------------------------------------------------------------- registration

KELD_REGISTER(MaterialColor, void).Field("name", &MaterialColor::name).Field("value", &MaterialColor::value);
KELD_REGISTER(MaterialFloat, void).Field("name", &MaterialFloat::name).Field("value", &MaterialFloat::value);
KELD_REGISTER(MaterialTexture, void)
    .Field("name", &MaterialTexture::name)
    .Field("texture", &MaterialTexture::texture)
    .Field("offset", &MaterialTexture::offset)
    .Field("scale", &MaterialTexture::scale);
KELD_REGISTER(Material, void)
    .Field("name", &Material::name)
    .Field("shader", &Material::shader)
    .Field("color", &Material::color)
    .Field("mainTexture", &Material::mainTexture)
    .Field("mainTextureOffset", &Material::mainTextureOffset)
    .Field("mainTextureScale", &Material::mainTextureScale)
    .Field("colors", &Material::colors)
    .Field("floats", &Material::floats)
    .Field("textures", &Material::textures);

// "material" and "materials" bind to separate members, which Normalise() later merges.
struct RendererFields {
    static bool Register() {
        ::keld::Register<Renderer, Component>("Renderer")
            .Field("enabled", &Renderer::enabled)
            .Field("sortingOrder", &Renderer::sortingOrder)
            .Field("lightmapIndex", &Renderer::lightmapIndex)
            .Field("lightmapScaleOffset", &Renderer::lightmapScaleOffset)
            .Field("material", &Renderer::contentMaterial_)
            .Field("materials", &Renderer::slots_);
        return true;
    }
};
// Initialising this constant is what runs the registration at static initialisation; nothing reads
// its value, hence maybe_unused.
[[maybe_unused]] static const bool kRendererRegistered = RendererFields::Register();

KELD_REGISTER(MeshRenderer, Renderer);
KELD_REGISTER(MeshFilter, Component).Field("mesh", &MeshFilter::mesh);
KELD_REGISTER(SkinnedMeshRenderer, Renderer).Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh);
KELD_REGISTER(LineRenderer, Renderer)
    .Field("positions", &LineRenderer::positions)
    .Field("useWorldSpace", &LineRenderer::useWorldSpace)
    .Field("startWidth", &LineRenderer::startWidth)
    .Field("endWidth", &LineRenderer::endWidth)
    .Field("startColor", &LineRenderer::startColor)
    .Field("endColor", &LineRenderer::endColor);
KELD_REGISTER(ParticleSystemRenderer, Renderer).Field("mesh", &ParticleSystemRenderer::mesh);
// Only settings are registered. Live particles, the clock and the play flags are run-time state
// that OnEnable and Simulate build up again.
KELD_REGISTER(ParticleSystem, Behaviour)
    .Field("playOnAwake", &ParticleSystem::playOnAwake)
    .Field("loop", &ParticleSystem::loop)
    .Field("duration", &ParticleSystem::duration)
    .Field("startLifetime", &ParticleSystem::startLifetime)
    .Field("startColor", &ParticleSystem::startColor)
    .Field("rateOverTime", &ParticleSystem::rateOverTime)
    .Field("maxParticles", &ParticleSystem::maxParticles);

}  // namespace keld
