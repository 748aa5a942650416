#pragma once
// A vase that shatters when pressed near the player and stays broken. The
// pieces fall for 5 s, then freeze where they lie and stop colliding. A vase
// restored broken shows the fallen pieces at once, without a sound. `broken`
// reaches the save file through the object's saved-field list.
#include "frame/clickable.h"
#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class Collider;
class Renderer;

class Vase : public Clickable {
public:
    static constexpr float kFallSeconds = 5.0f;

    Ref<GameObject> fracturedVaseTogether;  // the shattering pieces
    Ref<GameObject> fracturedVaseFallen;    // the pieces on the ground, for a vase restored broken
    Ref<Renderer> meshRenderer;
    Ref<Collider> meshCollider;  // the whole vase's collider
    bool broken = false;
    Ref<AudioSource> aud;  // the breaking sound

    void Start() override;
    void OnEnable() override;

    void OnPointerDown() override;
    Routine DestroyIt();
    void LoadBroken();

private:
    void HideWhole();
};

// On a vase's level-of-detail copy: a broken vase's copy shows fallen pieces.
class VaseLODController : public Behaviour {
public:
    Ref<Vase> vase;
    Ref<GameObject> fracturedVaseFallen;  // the copy's own

    void Start() override;
    void OnEnable() override;

private:
    void Mirror();
};

// A trigger volume around the vases: the player walking in reveals their
// texts and colliders, for good.
class VasesController : public Behaviour {
public:
    std::vector<Ref<GameObject>> textsToEnable;
    std::vector<Ref<Collider>> collidersToEnable;  // box colliders in the scenes

    void OnTriggerEnter(Collider* other) override;
};

}  // namespace keld
