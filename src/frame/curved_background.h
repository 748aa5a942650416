#pragma once
// A background panel whose animator shows when the pointer is on it.
#include "frame/clickable.h"
#include "platform/scene_object.h"

namespace keld {

class Animator;

class CurvedBackground : public Clickable {
public:
    Ref<Animator> myAnim;

    void Awake() override;

    void PointerEnter() override;
    void PointerExit() override;
};

}  // namespace keld
