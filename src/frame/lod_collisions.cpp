/*
 * Switches three arrays of objects as tagged spheres cross a trigger. The trigger handlers
 * translate the sphere's tag into a level name, and EnableLOD switches the other arrays off before
 * activating the chosen one. SwitchOff either deactivates an object at once or puts its particle
 * objects into the shared queue, which StopParticles drains as a coroutine. Slow stops in progress
 * are kept in pending_, so that Activate can cancel them when their array is wanted again.
 */
#include "frame/lod_collisions.h"

#include <algorithm>

#include "frame/particle_system_stop.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/render.h"

namespace keld {
namespace {

// The root counts as under itself; a null on either side gives false.
bool Under(GameObject* object, GameObject* root) {
    return object && root && (object == root || object->transform()->IsChildOf(root->transform()));
}

}  // namespace

void LODCollisions::OnTriggerEnter(Collider* other) {
    GameObject* sphere = other ? other->gameObject() : nullptr;
    if (!sphere) return;
    if (sphere->CompareTag("LOD0"))
        EnableLOD("lod0");
    else if (sphere->CompareTag("LOD1"))
        EnableLOD("lod1");
    else if (sphere->CompareTag("LOD2"))
        EnableLOD("lod2");
}

// Leaving a sphere selects the next coarser level: out of LOD0 shows lod1, out of LOD1 shows lod2.
// Out of LOD2 the group is culled only with cullCompletly set; otherwise lod2 stays shown.
void LODCollisions::OnTriggerExit(Collider* other) {
    if (!enabled()) return;
    GameObject* sphere = other ? other->gameObject() : nullptr;
    if (!sphere) return;
    if (sphere->CompareTag("LOD0"))
        EnableLOD("lod1");
    else if (sphere->CompareTag("LOD1"))
        EnableLOD("lod2");
    else if (sphere->CompareTag("LOD2") && cullCompletly)
        EnableLOD("cull");
}

void LODCollisions::EnableLOD(const std::string& lod) {
    if (lod == "lod0") {
        // The first entry stands for its whole array, so an array whose first object is missing or
        // inactive is not switched off here. The cull branch skips this test and goes through all
        // three arrays.
        if (FirstActive(lod1)) SwitchOff(lod1);
        if (FirstActive(lod2)) SwitchOff(lod2);
        Activate(lod0);
    } else if (lod == "lod1") {
        if (FirstActive(lod0)) SwitchOff(lod0);
        if (FirstActive(lod2)) SwitchOff(lod2);
        Activate(lod1);
    } else if (lod == "lod2") {
        if (FirstActive(lod0)) SwitchOff(lod0);
        if (FirstActive(lod1)) SwitchOff(lod1);
        Activate(lod2);
    } else {
        SwitchOff(lod0);
        SwitchOff(lod1);
        SwitchOff(lod2);
    }
    if (!particles.empty()) StartCoroutine(StopParticles());
}

bool LODCollisions::FirstActive(const std::vector<Ref<GameObject>>& array) {
    return !array.empty() && array.front() && array.front()->activeInHierarchy();
}

void LODCollisions::SwitchOff(const std::vector<Ref<GameObject>>& array) {
    for (const Ref<GameObject>& object : array) {
        if (!object) continue;
        bool queued = false;
        if (slowParticleDisable) {
            for (ParticleSystem* system : object->GetComponentsInChildren<ParticleSystem>()) {
                Transform* parent = system->transform()->parent();
                // A system directly below another one is left to its parent, whose stop includes
                // its children.
                if (parent && parent->gameObject()->GetComponent<ParticleSystem>()) continue;  // not top-level
                Queue(system->gameObject());
                queued = true;
            }
        }
        // An object with queued effects stays active for now, since deactivating it would cut off
        // the particles still alive. One without particle systems goes at once, even with
        // slowParticleDisable set.
        if (!queued) object->SetActive(false);
    }
}

// Keeps a particle object from being stopped twice: it is refused while it waits in the queue or
// while its stop sequence is running.
void LODCollisions::Queue(GameObject* particleObject) {
    for (const auto& q : particles)
        if (q.get() == particleObject) return;
    for (const auto& p : pending_)
        if (p.target.get() == particleObject && p.sequence.IsRunning()) return;
    particles.push_back(particleObject);
}

void LODCollisions::Activate(const std::vector<Ref<GameObject>>& array) {
    for (const Ref<GameObject>& object : array) {
        if (!object) continue;
        // Comes before the activation, so that no older stop can deactivate the object afterwards.
        CancelStopsUnder(object.get());
        object->SetActive(true);
    }
}

// A stop still pending inside an array that is shown again would switch the
// array off under the player: cancel it and let its effect play again.
void LODCollisions::CancelStopsUnder(GameObject* root) {
    // Takes out objects not yet reached by StopParticles, along with references that have gone
    // null.
    std::erase_if(particles, [root](const Ref<GameObject>& q) { return !q || Under(q.get(), root); });
    std::erase_if(pending_, [this, root](PendingStop& p) {
        // Finished sequences and destroyed targets are swept out here too, which keeps pending_
        // from growing.
        if (!p.target || !p.sequence.IsRunning()) return true;
        if (!Under(p.target.get(), root)) return false;
        StopCoroutine(p.sequence);
        // The sequence had already ended emission, so stopping the coroutine alone would leave the
        // effect running dry.
        if (auto* system = p.target->GetComponent<ParticleSystem>()) system->Play(true);
        return true;
    });
}

// Several of these may walk the queue at once; each takes the objects out of
// it as it goes, so every queued object is stopped exactly once.
Routine LODCollisions::StopParticles() {
    const bool jumping = PlayerPrefs::GetString("teleport") == "true";
    while (!particles.empty()) {
        // Copied before the erase, which destroys the element at the front.
        Ref<GameObject> object = particles.front();
        particles.erase(particles.begin());
        if (!object) continue;
        auto* stopper = object->GetComponent<ParticleSystemStop>();
        if (!stopper) {
            Warn("LODCollisions", *this, "particle object \"" + object->name + "\" has no ParticleSystemStop; switched off at once");
            object->SetActive(false);
            continue;
        }
        if (jumping) {
            // The target may be the parent of the queued object, depending on the stopper's
            // hasParentLOD.
            stopper->StopTarget()->SetActive(false);
            continue;
        }
        // The handle is stored so that CancelStopsUnder can find and stop the sequence. Yielding
        // after it starts at most one slow stop per resume; the immediate switch-offs above go on
        // without a pause.
        pending_.push_back({object, StartCoroutine(stopper->WaitStopParticles())});
        co_yield nullptr;
    }
}

void LODCollisions::OnApplicationQuit() {
    if (transform()->childCount() > 0) transform()->GetChild(0)->gameObject()->SetActive(true);
}

KELD_REGISTER(LODCollisions, Behaviour)
    .Field("slowParticleDisable", &LODCollisions::slowParticleDisable)
    .Field("cullCompletly", &LODCollisions::cullCompletly)
    .Field("lod0", &LODCollisions::lod0)
    .Field("lod1", &LODCollisions::lod1)
    .Field("lod2", &LODCollisions::lod2)
    .Field("col", &LODCollisions::col)
    .Field("gizmo", &LODCollisions::gizmo)
    .Method("EnableLOD", &LODCollisions::EnableLOD);

}  // namespace keld
