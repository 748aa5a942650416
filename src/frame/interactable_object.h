#pragma once
// Base of the clickable world objects: wires the pointer events of its
// object and calls Interact when a press lands within reach of the player.
#include "frame/clickable.h"
#include "frame/layer_hooks.h"
#include "platform/audio.h"

namespace keld {

class InteractableObject : public Clickable {
public:
    float interactableDistance = kReach;
    Ref<AudioSource> aud;
    Ref<PlayerBag> inventoryScript;
    Ref<GameObject> hintObj;
    Ref<HintPanel> hintScript;

    // Subclasses with a start step of their own run this one first.
    void Start() override;
    virtual void Interact() = 0;

    // The reach test: a press within `interactableDistance` of the first
    // "Player"-tagged object calls Interact at once.
    void OnPointerDown() override;
};

}  // namespace keld
