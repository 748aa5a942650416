/*
 * Runs a character that sleeps until woken, talks, and sleeps again after conversation 2. Awaken
 * starts WaitAwaken, which polls the camera distance, plays the waking sounds and sets awake;
 * AdvanceDialog then picks a conversation by what is finished and whether the bag holds kTorch.
 * Waking enables procCollider and lists it with the inventory, and going to sleep undoes both.
 */
#include "progress/characters/procket_npc.h"

#include <algorithm>

#include "platform/animator.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/render_settings.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

namespace {
constexpr const char* kIsAwake = "isAwake";
constexpr const char* kStartIdle = "StartIdle";
}  // namespace

// OnEnable and OnLoaded can both get here for the same awake character, so the search keeps the
// collider from being listed twice.
void ProcketNPC::ListCollider() {
    if (!procCollider) return;
    procCollider->SetEnabled(true);
    if (!inventoryScript) return;
    auto& list = inventoryScript->otherCollidersToDisableList;
    if (std::find(list.begin(), list.end(), procCollider) == list.end()) list.push_back(procCollider);
}

void ProcketNPC::UnlistCollider() {
    if (!procCollider) return;
    procCollider->SetEnabled(false);
    if (!inventoryScript) return;
    auto& list = inventoryScript->otherCollidersToDisableList;
    list.erase(std::remove(list.begin(), list.end(), procCollider), list.end());
}

void ProcketNPC::ShowAwake() {
    ListCollider();
    anim = GetComponent<Animator>();
    if (anim) {
        anim->SetBool(kStartIdle, true);
        anim->SetBool(kIsAwake, true);
    }
}

void ProcketNPC::OnEnable() {
    NPC::OnEnable();
    if (awake) {
        ShowAwake();
        return;
    }
    if (procCollider) procCollider->SetEnabled(false);
    // A wake cut short by a disable starts over (the disable stopped it).
    if (startAwakening) StartCoroutine(WaitAwaken());
}

// Conversation 2 is tested before awake because AdvanceDialog finishes it before GoBackToSleep
// clears awake, so both can be true at once.
void ProcketNPC::OnLoaded() {
    // It stays in the level: asleep for good once the torch talk is done,
    // awake as it was saved otherwise.
    if (ConversationFinished(2)) {
        if (Collider* own = GetComponent<Collider>()) own->SetEnabled(false);
        UnlistCollider();
    } else if (awake) {
        ShowAwake();
    }
    SetCursorOpaque();
}

// Either flag means that waking is done or under way, so repeated calls do not start a second
// wait.
void ProcketNPC::Awaken() {
    if (awake || startAwakening) return;
    StartCoroutine(WaitAwaken());
}

// A missing camera or waypoint counts as far away, which keeps WaitAwaken polling.
bool ProcketNPC::CameraNear() const {
    const Camera* cam = Camera::main();
    if (!cam || !awakenWaypoint) return false;
    return Distance(cam->transform()->position(), awakenWaypoint->position()) <= awakenDistance;
}

// Returns the clip's length for the caller to wait on, even with no audio source, so the timing
// holds in silence. A missing clip gives 0.
float ProcketNPC::PlaySound(std::size_t index) {
    if (index >= rockAwaken.size() || !rockAwaken[index]) return 0.0f;
    if (aud) {
        aud->clip = rockAwaken[index];
        aud->Play();
    }
    return rockAwaken[index]->length;
}

// startAwakening stays set until the end, which lets OnEnable restart a wake that was interrupted.
// awake is set after the first clip has run its length; the second is not waited for.
Routine ProcketNPC::WaitAwaken() {
    startAwakening = true;
    if (!awakenWaypoint) WarnOnce(*this, "waypoint", "no awakenWaypoint; the rock cannot wake");
    while (!CameraNear()) co_yield NextFrame();
    if (anim) anim->SetBool(kIsAwake, true);
    co_yield WaitForSeconds(PlaySound(0));
    PlaySound(1);
    awake = true;
    ListCollider();
    startAwakening = false;
}

// The state is changed before the first wait, so a disable during the sounds still leaves the
// character asleep.
Routine ProcketNPC::GoBackToSleep() {
    talking = false;
    UnlistCollider();
    if (anim) {
        anim->SetBool(kIsAwake, false);
        anim->SetBool(kStartIdle, false);
    }
    if (advanceIcon) advanceIcon->color.a = 0.0f;
    awake = false;
    co_yield WaitForSeconds(kSleepSoundDelay);
    co_yield WaitForSeconds(PlaySound(0));
    PlaySound(1);
}

Routine ProcketNPC::AdvanceDialog() {
    if (!saveConversation.empty()) {
        const int number = saveConversationNumber;
        co_yield HandleConversation(number);
        talking = false;
        // False when the conversation was stopped or is not in the list; it then stays unfinished
        // and can be chosen again.
        if (!FinishIfAllowed(conversationsThatCanFinish, number)) co_return;
        if (number == 2) StartCoroutine(GoBackToSleep());
        co_return;
    }
    // Conversation 0 comes first. Then, without the torch, 1 is chosen at each press while
    // unfinished; with the torch, 2 is chosen and 1 is passed over.
    const bool torch = inventoryScript && inventoryScript->HasItem(kTorch);
    int number = -1;
    if (!ConversationFinished(0))
        number = 0;
    else if (torch && !ConversationFinished(2))
        number = 2;
    else if (!torch && !ConversationFinished(1))
        number = 1;
    if (number < 0) {
        talking = false;
        co_return;
    }
    saveConversationNumber = number;
    // A fresh run of 1 is left unfinished below so that it can repeat, so it is closed here, once
    // the torch makes it obsolete.
    if (number == 2) FinishConversation(1);
    co_yield HandleConversation(number);
    talking = false;
    if (!ConversationCompleted() || number == 1) co_return;
    FinishConversation(number);
    if (number == 2) StartCoroutine(GoBackToSleep());
}

// Copies the waking pose when this object is enabled; a sleeping procket leaves the animator
// untouched.
void ProcketLODController::OnEnable() {
    if (!procket || !procket->awake || !anim) return;
    anim->SetBool(kStartIdle, true);
    anim->SetBool(kIsAwake, true);
}

KELD_REGISTER(ProcketNPC, NPC)
    .Field("awake", &ProcketNPC::awake)
    .Field("startAwakening", &ProcketNPC::startAwakening)
    .Field("rockAwaken", &ProcketNPC::rockAwaken)
    .Field("procCollider", &ProcketNPC::procCollider)
    .Field("awakenDistance", &ProcketNPC::awakenDistance)
    .Field("awakenWaypoint", &ProcketNPC::awakenWaypoint)
    .Field("conversationsThatCanFinish", &ProcketNPC::conversationsThatCanFinish)
    .Method("Awaken", &ProcketNPC::Awaken)
    .Method("WaitAwaken", &ProcketNPC::WaitAwaken)
    .Method("GoBackToSleep", &ProcketNPC::GoBackToSleep);

KELD_REGISTER(ProcketLODController, Behaviour)
    .Field("procket", &ProcketLODController::procket)
    .Field("anim", &ProcketLODController::anim);

KELD_REGISTER(Procket, Behaviour);

}  // namespace keld
