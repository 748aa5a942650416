#pragma once
// A jar that opens once when clicked: the opening sound, the "opened" pose,
// and the jar moves to layer 2 so the pointer no longer reaches it. It shows
// "lookedAt" while pointed at, until it is open. `isOpen` reaches the save
// file through the object's saved-field list.
#include "frame/interactable_object.h"

namespace keld {

class Animator;

class Jar : public InteractableObject {
public:
    static constexpr int kOpenLayer = 2;

    bool isOpen = false;
    Ref<Animator> anim;

    Jar() { interactableDistance = 10.0f; }

    void Start() override;
    void OnEnable() override;
    void Interact() override;
    void Open();
    void OnPointerEnter() override;
    void OnPointerExit() override;

private:
    void ShowOpened();
};

// On a jar's level-of-detail copy: shows it open whenever it is enabled
// while the jar is open.
class JarLODController : public Behaviour {
public:
    Ref<Jar> jar;
    Ref<Animator> anim;

    void OnEnable() override;
};

}  // namespace keld
