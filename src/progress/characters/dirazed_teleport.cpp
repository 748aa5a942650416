/*
 * Carries out the departure of either Dirazed. Teleport() starts one coroutine, which turns off
 * the character's collider, shows the particles, waits, and then records the departure before it
 * switches off its own object. Whichever character reference is set decides whose collider and
 * flag are used.
 */
#include "progress/characters/dirazed_teleport.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "progress/characters/dirazed_npc_quarnel.h"
#include "progress/characters/dirazed_npc_tolvanir.h"
#include "progress/quests/map.h"
#include "progress/quests/quest_manager.h"

namespace keld {

NPC* DirazedTeleport::Character() const {
    // If both references were set, the first would lend its collider, while MarkTeleported() would
    // still mark both.
    if (dirazedQuarnel) return dirazedQuarnel.get();
    if (dirazedTolvanir) return dirazedTolvanir.get();
    return nullptr;
}

void DirazedTeleport::MarkTeleported() {
    if (dirazedQuarnel) dirazedQuarnel->teleported = true;
    if (dirazedTolvanir) dirazedTolvanir->teleported = true;
}

void DirazedTeleport::Teleport() {
    // A second call during the 6 s wait is dropped; otherwise two sequences would run side by
    // side.
    if (Teleporting()) return;
    sequence_ = StartCoroutine(ITeleport());
}

Routine DirazedTeleport::ITeleport() {
    NPC* character = Character();
    if (!character) {
        Warn(*this, "DirazedTeleport has neither dirazedQuarnel nor dirazedTolvanir; nothing teleports");
        co_return;
    }
    // 1. No more presses; the sparks, the far one left in the world.
    if (Collider* collider = character->GetComponent<Collider>()) collider->SetEnabled(false);
    if (particleStart) particleStart->SetActive(true);
    if (particleEnd) {
        particleEnd->SetActive(true);
        particleEnd->transform()->SetParent(nullptr, true);
    }

    // 2. Gone.
    co_yield WaitForSeconds(kTeleportSeconds);
    // Must come before the object is switched off: the character's disable step saves the scene,
    // and the save has to hold the flag.
    MarkTeleported();
    if (QuestManager* quests = QuestManager::instance.get(); quests && quests->map)
        quests->map->ChangeImageActiveState(kMapIcon, false);
    else
        Warn(*this, "no quest-book map; the Dirazed icon stays on");
    gameObject()->SetActive(false);
}

KELD_REGISTER(DirazedTeleport, Behaviour)
    .Field("particleStart", &DirazedTeleport::particleStart)
    .Field("particleEnd", &DirazedTeleport::particleEnd)
    .Field("dirazedQuarnel", &DirazedTeleport::dirazedQuarnel)
    .Field("dirazedTolvanir", &DirazedTeleport::dirazedTolvanir)
    .Method("ITeleport", &DirazedTeleport::ITeleport)
    .Method("Teleport", &DirazedTeleport::Teleport);

KELD_REGISTER(Dirazed, Behaviour);

}  // namespace keld
