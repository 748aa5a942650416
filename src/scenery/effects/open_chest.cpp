/*
 * Entering the trigger, or calling OpenChestNow by name, plays the animation once; isOpened blocks
 * repeats.
 */
#include "scenery/effects/open_chest.h"

#include "platform/log.h"
#include "platform/registry.h"

namespace keld::Vorrel {

void OpenChest::Start() {
    if (!anim) anim = GetComponent<Animation>();
}

void OpenChest::OnTriggerEnter(Collider* /*other*/) { OpenChestNow(); }

void OpenChest::OpenChestNow() {
    if (isOpened) return;
    // Looked up again in case Start found none or has not run yet.
    if (!anim) anim = GetComponent<Animation>();
    if (!anim) {
        Warn(gameObject()->name, "no Animation to play");
        return;
    }
    anim->Play();
    // Set only after Play, so a chest lacking its animation can be tried again.
    isOpened = true;
}

struct OpenChestRegistration {
    static bool Register() {
        ::keld::Register<OpenChest, Behaviour>("Vorrel.OpenChest")
            .Field("isOpened", &OpenChest::isOpened)
            .Field("anim", &OpenChest::anim)
            .Method("OpenChestNow", &OpenChest::OpenChestNow);
        return true;
    }
};
[[maybe_unused]] static const bool kOpenChestRegistered = OpenChestRegistration::Register();

}  // namespace keld::Vorrel
