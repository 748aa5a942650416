#pragma once
// A stretch of a level in magical darkness, on the area's trigger volume.
// While it is dark the view turns black the closer the player comes to the
// area's centre, the waypoints inside stay locked, and the first visit plays
// a voice and wakes the sleeping rock. Entering with the magical torch in the
// bag clears the darkness for good: the torch is spent, the view dips dark
// and back, the dark clouds die away and the waypoints inside unlock.
//
// `torchUsed` and `firstEntered` reach the save file through the object's
// saved-field list; the quest engine's old-save rules read them by name.
#include <vector>

#include "platform/audio.h"
#include "platform/render.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "progress/quests/old_save_rules.h"

namespace keld {

class Collider;
class Image;
class InventoryController;
class ParticlesToLighten;
class ProcketNPC;

class DarkAreaController : public Behaviour, public OldSaveFacts {
public:
    static constexpr const char* kTorch = "MagicalTorch";

    Ref<Image> camFadeImage;  // covers the view; black with a varying alpha
    bool updateMat = false;   // the distance darkness is running
    std::vector<Ref<Collider>> waypointColliders;
    std::vector<Ref<GameObject>> waypointArrows;
    Ref<ProcketNPC> procket;
    bool torchUsed = false;    // saved; final
    bool firstEntered = true;  // saved
    std::vector<Ref<GameObject>> darkParticles;
    std::vector<Ref<ParticlesToLighten>> particlesToLighten;
    Ref<AudioSource> aud;
    AudioClipRef destroyedClip;
    AudioClipRef firstEnteredVoice;
    AudioClipRef destroyedVoice;
    Ref<InventoryController> inventoryScript;

    void Start() override;
    void OnTriggerEnter(Collider* other) override;

    // Once a frame: the view's darkness by the player's distance to the area.
    Routine UpdateMat(Transform* player);
    // Spends the torch and clears the area for good.
    Routine UseTorch();
    // Arrows shown and animated, colliders on, the waypoints travel again.
    void UnlockWaypoints();

    // "torchUsed", and "darkAreaEntered" once the player has been inside.
    std::optional<bool> OldSaveFact(std::string_view fact) const override {
        if (fact == "torchUsed") return torchUsed;
        if (fact == "darkAreaEntered") return !firstEntered;
        return std::nullopt;
    }

    // The darkness at `distance` from the area: clear at 33 and beyond, black at 25 and nearer.
    static float DarknessAt(float distance);

private:
    Routine AwakenProcket();
    Routine PlayDestroyedAudio();
    Routine HideLater(Ref<GameObject> cloud, float seconds);
    void StopClouds();
    void SetDarkness(float alpha);
};

// A particle effect of the dark area that takes its light look once the area is cleared.
class ParticlesToLighten : public Behaviour {
public:
    std::string lightParticle;  // the light look's mesh
    Ref<DarkAreaController> darkController;
    Ref<ParticleSystemRenderer> pRenderer;

    void OnEnable() override;
    void Start() override;
    void ChangeToLight();

private:
    void LightIfCleared();
};

}  // namespace keld
