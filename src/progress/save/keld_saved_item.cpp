#include "progress/save/keld_saved_item.h"

#include "platform/registry.h"
#include "progress/save/keld_save_manager.h"

namespace keld {

void KeldSavedItem::OnEnable() { KeldSaveManager::OnKeldLoaded.Add(this, &KeldSavedItem::OnLoaded); }

void KeldSavedItem::OnDisable() { KeldSaveManager::OnKeldLoaded.Remove(this, &KeldSavedItem::OnLoaded); }

void KeldSavedItem::OnLoaded() {
    // The save manager has applied the listed values itself; nothing is left to do.
}

KELD_REGISTER(KeldSavedItem, Behaviour).Field("objectsToSave", &KeldSavedItem::objectsToSave);

}  // namespace keld
