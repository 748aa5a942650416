/*
 * Checks the bag on each press and, with both items in it, runs the departure as a coroutine. The
 * checks come in a fixed order, shell before orb, because the missing item decides between silence
 * and a hint. The departure waits out the fade before saving and loading, and a failed load
 * restores the view and the guard flag.
 */
#include "progress/exits/tolvanir_portal.h"

#include "progress/exits/portal.h"
#include "frame/vr_camera_fade.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"
#include "progress/save/keld_save_manager.h"

namespace keld {

void TolvanirPortal::Interact() {
    // The cast gives null for an unset or different inventory object, and the scene is searched
    // instead.
    auto* bag = dynamic_cast<InventoryController*>(inventoryScript.get());
    if (!bag) bag = FindObjectOfType<InventoryController>();
    if (!bag || !bag->HasItem(kShell)) return;
    if (!bag->HasItem(kOrb)) {
        if (hintScript)
            hintScript->ShowMessage("", Portal::kHint);
        else
            WarnOnce(*this, "hint", "no hint panel; the portal's text is not shown");
        return;
    }
    if (!teleporting) StartCoroutine(Leave());
}

Routine TolvanirPortal::Leave() {
    if (QuestManager* quests = QuestManager::instance.get())
        quests->CallTrigger("Exited");
    else
        Warn(*this, "no QuestManager; \"Exited\" is not recorded");
    if (aud && teleportClip) aud->PlayOneShot(teleportClip);
    // Raised before the first wait, so that a press during the fade does not start Leave again.
    teleporting = true;

    GameObject* rig = GameObject::Find("VRMain");
    VRCameraFade* fade = rig ? rig->GetComponent<VRCameraFade>() : nullptr;
    if (fade) {
        fade->FadeOut(fade->m_FadeDuration, false, false);
        // The wait equals the fade's own duration, so changing m_FadeDuration moves the save and
        // the load with it. Without a fade there is no wait at all.
        co_yield WaitForSeconds(fade->m_FadeDuration);
    } else {
        Warn(*this, "no VRCameraFade on \"VRMain\"; the view does not fade");
    }

    hasTeleported = true;
    if (KeldSaveManager* manager = FindObjectOfType<KeldSaveManager>())
        manager->Save();
    else
        Warn(*this, "no KeldSaveManager in the scene; the level is not saved");
    // An empty name is caught before LoadScene is called; it ends in the same error and recovery
    // as a scene that fails to load.
    if (!levelToLoad.empty() && Engine::Current().LoadScene(levelToLoad)) co_return;
    LogError("TolvanirPortal: the scene \"" + levelToLoad + "\" cannot be loaded");
    if (fade) fade->FadeIn(fade->m_FadeDuration, false, false);
    teleporting = false;
}

KELD_REGISTER(TolvanirPortal, InteractableObject)
    .Field("teleporting", &TolvanirPortal::teleporting)
    .Field("teleportClip", &TolvanirPortal::teleportClip)
    .Field("levelToLoad", &TolvanirPortal::levelToLoad)
    .Field("hasTeleported", &TolvanirPortal::hasTeleported);

}  // namespace keld
