/*
 * Breaks a statue with the magnet from the bag and restores the broken state after a load.
 * Interact tries the magnet and starts StartBreaking, a timed coroutine that flies a copy of it
 * in, spins it, swaps the statue for its breaking model and throws the copy out. SettleBreak does
 * the lasting part: magnet, collider, quest trigger and map icons. Start reads isStatueBreak to
 * settle a loaded statue the same way, and OrbBlockLODController reads it to hide its own holder.
 * OrbAnimation stands apart and fires random turns while enabled.
 */
#include "areas/creatures/orb_block_statue.h"

#include "areas/creatures/orb_fragment.h"
#include "frame/game_controller.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/map.h"
#include "progress/quests/quest_manager.h"

namespace keld {

namespace {

constexpr const char* kPathwayMessage = "Who in their right mind \nputs a statue in the middle of a pathway?!";
constexpr float kPathwayMessageSeconds = 3.0f;
constexpr float kRemoteCopyScale = 0.8f;

// Does nothing while there is no quest manager, so callers need no check.
void Trigger(const char* name) {
    if (QuestManager* quests = QuestManager::instance.get()) quests->CallTrigger(name);
}

}  // namespace

void orbBlockStatue::Start() {
    InteractableObject::Start();
    if (!gameScript) gameScript = FindObjectOfType<GameController>();
    if (BreakingStatue && !BrakingStatueAnimator) BrakingStatueAnimator = BreakingStatue->GetComponent<Animator>();
    if (!isStatueBreak) {
        if (BreakLOD) BreakLOD->SetActive(false);
        return;
    }
    // Broken before the save. A save made during the breaking holds the flag
    // while the magnet is still out of the bag: the end of the breaking is
    // made good here, so that the magnet, the trigger and the icons are never lost.
    SettleBreak();
    // The remains can show only if they lie outside the holder, which goes off next.
    if (BreakLOD) BreakLOD->SetActive(true);
    Holder()->SetActive(false);
}

void orbBlockStatue::Interact() {
    InventoryController* bag = Bag();
    // The magnet is tried first. Only without a bag, or when the bag refuses, does the press count
    // as a plain click with message and trigger.
    if (bag && bag->UseItemInWorld(OrbMagentW::kMagnet, true)) {
        StartCoroutine(StartBreaking());
        return;
    }
    if (gameScript) gameScript->ShowMessage(kPathwayMessage, kPathwayMessageSeconds);
    Trigger("BlockStatueClick");
}

// The times noted at the steps are the sums of the waits before them: 1 + 2 + 0.5 + 0.3 + 2 + 1 =
// 6.8 s. The holder must stay active throughout, or the remaining steps would not run.
Routine orbBlockStatue::StartBreaking() {
    // 0 s: the magnet's copy leaves the hand for the glow.
    isStatueBreak = true;
    InventoryController* bag = Bag();
    Transform* hand = bag ? bag->GetSelectedItemAreaTranform() : nullptr;
    const Vector3 from = hand ? hand->position() : transform()->position();
    GameObject* clone = OrbMagentObj ? Instantiate(OrbMagentObj.get(), from, kIdentityRotation) : nullptr;
    if (clone) {
        clone->SetActive(true);
        if (gameScript && gameScript->isControllerConnected) clone->transform()->localScale *= kRemoteCopyScale;
        if (centerParticle)
            Tween::MoveTo(clone, {.to = centerParticle->transform()->position(), .time = 1.0f, .easeType = "linear"});
    } else {
        Warn(*this, "no OrbMagentObj template; the magnet's copy does not fly");
    }
    // Kept in a field because the tween callback and the steps after the waits need it; they test
    // it again, as the copy may be gone by then.
    OrbMagentclone = clone;
    if (audioSource && OrbMovingSound) audioSource->PlayOneShot(OrbMovingSound);
    co_yield WaitForSeconds(1.0f);

    // 1 s: the copy spins in the statue, faster and faster, and the glow fades in.
    if (aud) aud->volume = 1.0f;
    // Where the statue has a parent, the copy now becomes its child too and so shakes along with
    // it.
    if (OrbMagentclone) OrbMagentclone->transform()->SetParent(transform()->parent());
    Tween::ShakePosition(Holder(), {.by = Vector3(0.0f, 0.1f, 0.1f), .time = 2.0f, .easeType = "linear"});
    // Both value tweens call back by name, so the strings must match the methods registered below.
    // Halfway, after 1 s, the spin speed is 2.5 and the glow's alpha 0.5.
    Tween::ValueTo(gameObject(), {.fromValue = 1.0f, .toValue = 4.0f, .time = 2.0f, .easeType = "linear",
                                  .onUpdate = "tweenOnUpdateCallBack"});
    Tween::ValueTo(gameObject(), {.fromValue = 0.0f, .toValue = 1.0f, .time = 2.0f, .easeType = "linear",
                                  .onUpdate = "increseColor"});
    PlayAudioClip(OrbRotatingSound);
    co_yield WaitForSeconds(2.0f);

    // 3 s
    if (auto* mesh = GetComponent<MeshRenderer>()) mesh->enabled = false;
    // Only the statue's renderer went off, since switching off its object would end this
    // coroutine.
    if (BreakingStatue) BreakingStatue->SetActive(true);
    co_yield WaitForSeconds(0.5f);

    // 3.5 s: the statue breaks.
    if (BrakingStatueAnimator) BrakingStatueAnimator->SetEnabled(true);
    co_yield WaitForSeconds(0.3f);

    // 3.8 s: the burst; the copy flies off, shrinking.
    if (explosionParticle) explosionParticle->SetActive(true);
    PlayAudioClip(explosionSound);
    if (centerParticle) centerParticle->gameObject()->SetActive(false);
    if (GameObject* copy = OrbMagentclone.get()) {
        if (orbMegentDestination)
            Tween::MoveTo(copy, {.to = orbMegentDestination->position(), .time = 2.0f, .easeType = "linear"});
        // The shrinking would take 2.5 s, but the copy is destroyed after 2 s: starting from scale
        // 1, it is at about 0.24 by then.
        Tween::ScaleTo(copy, {.to = Vector3(0.05f), .time = 2.5f, .easeType = "linear"});
    }
    if (audioSource && OrbMovingSound) audioSource->PlayOneShot(OrbMovingSound);
    // Runs alongside this sequence and hides the parts at about 4.8 s, well before the holder goes
    // off.
    StartCoroutine(HideBreakParts());
    co_yield WaitForSeconds(2.0f);

    // 5.8 s: the magnet is back.
    if (OrbMagentclone) Destroy(OrbMagentclone.get());
    SettleBreak();
    co_yield WaitForSeconds(1.0f);

    // 6.8 s: only the remains stay; switching the holder off ends this sequence.
    if (BreakLOD) BreakLOD->SetActive(true);
    Holder()->SetActive(false);
}

// Can run twice for one statue, at the end of the breaking and again in Start after a load, so its
// steps must bear repeating. The HasItem test keeps a second run from adding another magnet.
void orbBlockStatue::SettleBreak() {
    if (InventoryController* bag = Bag(); bag && !bag->HasItem(OrbMagentW::kMagnet))
        bag->AddItem(OrbMagentW::kMagnet, true);
    if (auto* col = GetComponent<Collider>()) col->SetEnabled(false);
    Trigger("BlockStatueBreak");
    if (QuestManager* quests = QuestManager::instance.get(); quests && quests->map) {
        quests->map->ChangeImageActiveState("BlockIcon", false);
        quests->map->ChangeImageActiveState("BlockBreakIcon", true);
    }
}

Routine orbBlockStatue::HideBreakParts() {
    co_yield WaitForSeconds(1.0f);
    for (const Ref<GameObject>& part : BreakParts)
        if (part) part->SetActive(false);
}

// Replaces what aud is playing, so the explosion cuts off the rotating sound. PlayOneShot, used
// for the moving sound, mixes in instead.
void orbBlockStatue::PlayAudioClip(const AudioClipRef& clip) {
    if (!aud) aud = GetComponent<AudioSource>();
    if (!aud || !clip) return;
    aud->clip = clip;
    aud->Play();
}

void orbBlockStatue::tweenOnUpdateCallBack(float newValue) {
    if (!OrbMagentclone) return;
    if (auto* anim = OrbMagentclone->GetComponent<Animator>()) anim->speed = newValue;
}

void orbBlockStatue::increseColor(float newValue) {
    // White with a changing alpha; startColor affects the particles emitted from now on.
    if (centerParticle) centerParticle->startColor = Color{1.0f, 1.0f, 1.0f, newValue};
}

InventoryController* orbBlockStatue::Bag() {
    // The cast gives null for an empty reference and for another type alike, and both fall back to
    // a scene search. Its result is not stored, so each such call searches again.
    if (auto* bag = dynamic_cast<InventoryController*>(inventoryScript.get())) return bag;
    auto* bag = FindObjectOfType<InventoryController>();
    if (!bag) WarnOnce(*this, "bag", "no InventoryController in the scene; the magnet cannot be used");
    return bag;
}

// What shakes and is finally switched off: the parent, or the statue itself when it has none.
GameObject* orbBlockStatue::Holder() {
    Transform* parent = transform()->parent();
    return parent ? parent->gameObject() : gameObject();
}

// ---------------------------------------------------------------- the copies and the idle orb

void OrbBlockLODController::OnEnable() {
    // Tested at each enabling, so a copy switched on after the break hides itself again.
    if (!orbBlock || !orbBlock->isStatueBreak) return;
    Transform* parent = transform()->parent();
    (parent ? parent->gameObject() : gameObject())->SetActive(false);
}

void OrbAnimation::Start() {
    if (!anim) anim = GetComponent<Animator>();
}

// The handle is kept for OnDisable. Disabling a component does not by itself end its coroutines,
// so without that stop each new enabling could add another loop.
void OrbAnimation::OnEnable() { turning_ = StartCoroutine(Turning()); }

void OrbAnimation::OnDisable() { StopCoroutine(turning_); }

Routine OrbAnimation::Turning() {
    for (;;) {
        co_yield WaitForSeconds(static_cast<float>(Random::Engine().Range(3, 10)));
        if (!anim) anim = GetComponent<Animator>();
        // Goes back to the wait, so the loop still yields on each pass without an animator, and
        // the lookup is tried again after the next pause.
        if (!anim) continue;
        anim->SetTrigger(Random::Engine().value() > 0.5f ? "rotateX" : "rotateZ");
    }
}

KELD_REGISTER(orbBlockStatue, InteractableObject)
    .Field("isStatueBreak", &orbBlockStatue::isStatueBreak)
    .Field("gameScript", &orbBlockStatue::gameScript)
    .Field("centerParticle", &orbBlockStatue::centerParticle)
    .Field("explosionParticle", &orbBlockStatue::explosionParticle)
    .Field("OrbMagentObj", &orbBlockStatue::OrbMagentObj)
    .Field("BreakingStatue", &orbBlockStatue::BreakingStatue)
    .Field("BreakLOD", &orbBlockStatue::BreakLOD)
    .Field("BreakParts", &orbBlockStatue::BreakParts)
    .Field("BrakingStatueAnimator", &orbBlockStatue::BrakingStatueAnimator)
    .Field("orbMegentDestination", &orbBlockStatue::orbMegentDestination)
    .Field("audioSource", &orbBlockStatue::audioSource)
    .Field("OrbMovingSound", &orbBlockStatue::OrbMovingSound)
    .Field("explosionSound", &orbBlockStatue::explosionSound)
    .Field("OrbRotatingSound", &orbBlockStatue::OrbRotatingSound)
    .Field("OrbMagentclone", &orbBlockStatue::OrbMagentclone)
    .Method("Interact", &orbBlockStatue::Interact)
    .Method("StartBreaking", &orbBlockStatue::StartBreaking)
    .Method("tweenOnUpdateCallBack", &orbBlockStatue::tweenOnUpdateCallBack)
    .Method("increseColor", &orbBlockStatue::increseColor);

KELD_REGISTER(OrbBlockLODController, Behaviour).Field("orbBlock", &OrbBlockLODController::orbBlock);

KELD_REGISTER(OrbAnimation, Behaviour).Field("anim", &OrbAnimation::anim).Method("Turning", &OrbAnimation::Turning);

}  // namespace keld
