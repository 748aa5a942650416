/*
 * Opens a jar once and shows that state again after a load or a re-enable. isOpen holds the state
 * and the animator's bools display it: Open sets both, while ShowOpened and JarLODController copy
 * isOpen to an animator.
 */
#include "areas/creatures/jar.h"

#include "platform/animator.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

void Jar::Start() {
    InteractableObject::Start();
    ShowOpened();
}

void Jar::OnEnable() { ShowOpened(); }

void Jar::ShowOpened() {
    if (isOpen && anim) anim->SetBool("opened", true);
}

void Jar::Interact() {
    if (!isOpen) Open();
}

// Has no test of its own; Interact is what keeps the sound from playing twice.
void Jar::Open() {
    isOpen = true;
    if (aud) aud->Play();
    gameObject()->layer = kOpenLayer;
    if (anim) anim->SetBool("opened", true);
}

void Jar::OnPointerEnter() {
    if (anim) anim->SetBool("lookedAt", true);
}

void Jar::OnPointerExit() {
    // Once Open has moved the jar to this layer, "lookedAt" keeps the value it had.
    if (gameObject()->layer == kOpenLayer) return;
    if (anim) anim->SetBool("lookedAt", false);
}

void JarLODController::OnEnable() {
    if (!jar) {
        WarnOnce(*this, "jar", "JarLODController has no jar to mirror");
        return;
    }
    if (jar->isOpen && anim) anim->SetBool("opened", true);
}

KELD_REGISTER(Jar, InteractableObject)
    .Field("isOpen", &Jar::isOpen)
    .Field("anim", &Jar::anim)
    .Method("Open", &Jar::Open);

KELD_REGISTER(JarLODController, Behaviour).Field("jar", &JarLODController::jar).Field("anim", &JarLODController::anim);

}  // namespace keld
