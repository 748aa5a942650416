#include "frame/curved_background.h"

#include "platform/animator.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"

namespace keld {

void CurvedBackground::Awake() {
    myAnim = GetComponent<Animator>();
    myTrigger = FindOrAddPointerTrigger(*this, {.enter = [this] { PointerEnter(); },
                                                .exit = [this] { PointerExit(); }});
}

void CurvedBackground::PointerEnter() {
    if (myAnim) myAnim->SetBool("lookedAt", true);
}

void CurvedBackground::PointerExit() {
    if (myAnim) myAnim->SetBool("lookedAt", false);
}

void CurvedBackground::OnPointerEnter() { PointerEnter(); }
void CurvedBackground::OnPointerExit() { PointerExit(); }
void CurvedBackground::OnPointerClick() {}
void CurvedBackground::OnPointerUp() {}
void CurvedBackground::OnPointerDown() {}

KELD_REGISTER(CurvedBackground, Behaviour)
    .Field("myTrigger", &CurvedBackground::myTrigger)
    .Field("myAnim", &CurvedBackground::myAnim)
    .Method("PointerEnter", &CurvedBackground::PointerEnter)
    .Method("PointerExit", &CurvedBackground::PointerExit)
    .Method("OnPointerEnter", &CurvedBackground::OnPointerEnter)
    .Method("OnPointerExit", &CurvedBackground::OnPointerExit)
    .Method("OnPointerClick", &CurvedBackground::OnPointerClick)
    .Method("OnPointerUp", &CurvedBackground::OnPointerUp)
    .Method("OnPointerDown", &CurvedBackground::OnPointerDown);

}  // namespace keld
