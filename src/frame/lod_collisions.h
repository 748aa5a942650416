#pragma once
// Level-of-detail switching of an object group: the player's three nested
// spheres ("LOD0" innermost to "LOD2" outermost) entering and leaving the
// group's trigger volume choose which of its arrays is shown.
//
// With `slowParticleDisable`, an array switched off keeps its particle
// effects running until their particles have died (when the player glides;
// when the player jumps they go at once). Activating an array again cancels
// the stops still pending inside it and plays its effects again.
#include <string>
#include <vector>

#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class LODCollisions : public Behaviour {
public:
    bool slowParticleDisable = false;
    bool cullCompletly = false;
    std::vector<Ref<GameObject>> lod0;
    std::vector<Ref<GameObject>> lod1;
    std::vector<Ref<GameObject>> lod2;  // may be empty
    // Top-level particle objects queued for a slow stop.
    std::vector<Ref<GameObject>> particles;
    Color col{0.0f, 1.0f, 1.0f, 0.5f};  // editor display only
    std::string gizmo;                  // editor display only

    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    void OnApplicationQuit() override;
    // "lod0", "lod1", "lod2"; any other text culls the whole group.
    void EnableLOD(const std::string& lod);

private:
    struct PendingStop {
        Ref<GameObject> target;  // the queued particle object
        Coroutine sequence;
    };

    static bool FirstActive(const std::vector<Ref<GameObject>>& array);
    void SwitchOff(const std::vector<Ref<GameObject>>& array);
    void Activate(const std::vector<Ref<GameObject>>& array);
    void CancelStopsUnder(GameObject* root);
    void Queue(GameObject* particleObject);
    Routine StopParticles();

    std::vector<PendingStop> pending_;
};

}  // namespace keld
