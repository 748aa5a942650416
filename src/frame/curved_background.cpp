/*
 * Turns the pointer's enter and exit into the animator's lookedAt flag, through handlers wired in
 * Awake.
 */
#include "frame/curved_background.h"

#include "platform/animator.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"

namespace keld {

void CurvedBackground::Awake() {
    // Replaces an animator assigned earlier; without one both handlers do nothing.
    myAnim = GetComponent<Animator>();
    WirePointerEvents();
}

void CurvedBackground::PointerEnter() {
    if (myAnim) myAnim->SetBool("lookedAt", true);
}

void CurvedBackground::PointerExit() {
    if (myAnim) myAnim->SetBool("lookedAt", false);
}

KELD_REGISTER(CurvedBackground, Clickable)
    .Field("myAnim", &CurvedBackground::myAnim);

}  // namespace keld
