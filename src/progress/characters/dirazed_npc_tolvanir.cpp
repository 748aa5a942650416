/*
 * Picks a conversation from the finished flags and the item offered, runs it through the base
 * class, and on a fresh run starts what follows: the spell after conversation 5, the teleport
 * after 6. Choose() only reads state; AdvanceDialog() stores the number before the talk runs, so a
 * talk that is cut off resumes under the same number. Conversations 1, 3 and 4 are not in the
 * default conversationsThatCanFinish, so they can repeat.
 */
#include "progress/characters/dirazed_npc_tolvanir.h"

#include <algorithm>

#include "platform/animator.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "progress/characters/dirazed_teleport.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

bool DirazedNPCTolvanir::CheckCurrentlySelectedItem(const std::vector<std::string>& itemsToCheck) const {
    return std::find(itemsToCheck.begin(), itemsToCheck.end(), selectedItem) != itemsToCheck.end();
}

bool DirazedNPCTolvanir::CheckHasAllSpellItems() const {
    if (!inventoryScript) return false;
    // The two lists are matched by index, so a shorter list of numbers would be read past its end
    // below. Surplus numbers do no harm; they are not looked at.
    if (spellItemsNumbers.size() < spellItems.size()) {
        WarnOnce(*this, "numbers", "fewer spellItemsNumbers than spellItems; the spell cannot be cast");
        return false;
    }
    for (std::size_t i = 0; i < spellItems.size(); ++i)
        if (!inventoryScript->HasItem(spellItems[i], spellItemsNumbers[i])) return false;
    return true;
}

void DirazedNPCTolvanir::OnEnable() {
    NPC::OnEnable();
    StayOrLeave(teleported);
}

void DirazedNPCTolvanir::OnLoaded() { StayOrLeave(teleported); }

int DirazedNPCTolvanir::Choose() const {
    const bool selected = !selectedItem.empty();
    const bool spellItem = selected && CheckCurrentlySelectedItem(spellItems);
    const bool fin2 = ConversationFinished(2);
    const bool fin5 = ConversationFinished(5);
    if (!ConversationFinished(0)) return 0;
    if (selected) {
        if (selectedItem == kScroll) return 2;
        // A spell item counts between conversations 2 and 5. There an offered "LavaLamp" gives 5
        // if the bag holds the full 1, 2, 4 and 1 items, otherwise 4; before or after, the same
        // lamp gets conversation 1.
        if (spellItem && !fin5 && fin2) return CheckHasAllSpellItems() ? 5 : 4;
        return 1;
    }
    // With an empty hand, the scroll in the bag is enough to start conversation 2.
    if (inventoryScript && inventoryScript->HasItem(kScroll)) return 2;
    if (!fin2) return 3;
    if (!fin5) return CheckHasAllSpellItems() ? 5 : 4;
    return 6;
}

Routine DirazedNPCTolvanir::AdvanceDialog() {
    const bool resumed = !saveConversation.empty();
    const int number = resumed ? saveConversationNumber : Choose();
    saveConversationNumber = number;
    co_yield HandleConversation(number);
    talking = false;
    selectedItem.clear();
    // A talk that was abandoned or is not listed ends here, with nothing to follow.
    if (!FinishIfAllowed(conversationsThatCanFinish, number)) co_return;
    // What a fresh run brings about; a resumed one only counts as finished.
    if (resumed) co_return;
    if (number == 5) StartCoroutine(CastSpell());
    if (number == 6) {
        if (dirazedTeleport)
            dirazedTeleport->Teleport();
        else
            Warn(*this, "no dirazedTeleport; Dirazed cannot leave");
    }
}

Routine DirazedNPCTolvanir::CastSpell() {
    Collider* collider = GetComponent<Collider>();
    // Switched off until the spell is over, so that a press cannot start a talk in the middle of
    // it.
    if (collider) collider->SetEnabled(false);
    if (particlesSpell) particlesSpell->SetActive(true);
    if (particlesWand) particlesWand->SetActive(false);
    if (anim) anim->SetTrigger("CastingSpell");
    co_yield WaitForSeconds(kSpellSeconds);
    if (particlesSpell) particlesSpell->SetActive(false);
    if (particlesWand) particlesWand->SetActive(true);
    if (collider) collider->SetEnabled(true);
}

KELD_REGISTER(DirazedNPCTolvanir, NPC)
    .Field("dirazedTeleport", &DirazedNPCTolvanir::dirazedTeleport)
    .Field("particlesSpell", &DirazedNPCTolvanir::particlesSpell)
    .Field("particlesWand", &DirazedNPCTolvanir::particlesWand)
    .Field("teleported", &DirazedNPCTolvanir::teleported)
    .Field("spellItems", &DirazedNPCTolvanir::spellItems)
    .Field("spellItemsNumbers", &DirazedNPCTolvanir::spellItemsNumbers)
    .Field("conversationsThatCanFinish", &DirazedNPCTolvanir::conversationsThatCanFinish)
    .Method("CastSpell", &DirazedNPCTolvanir::CastSpell);

}  // namespace keld
