#pragma once
// A background panel whose animator shows when the pointer is on it.
#include "platform/scene_object.h"

namespace keld {

class EventTrigger;
class Animator;

class CurvedBackground : public Behaviour {
public:
    Ref<EventTrigger> myTrigger;
    Ref<Animator> myAnim;

    void Awake() override;

    void PointerEnter();
    void PointerExit();
    void OnPointerEnter();
    void OnPointerExit();
    void OnPointerClick();
    void OnPointerUp();
    void OnPointerDown();
};

}  // namespace keld
