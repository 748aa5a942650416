/*
 * Plays out the feeding of a monster: a sponge leaves the bag, is bitten and flies back dry, and
 * its colour decides whether a cure follows. Interact starts IGiveSponge, which starts
 * EatSpongThowBack; throwSpongName, isColorSame and spongeInFlight_ carry the state between them.
 * The pain loop is a third coroutine, which a give stops and a wrong colour starts again. Once
 * isCure is set, sponges are no longer taken, and OnLoaded can set the finished state directly.
 */
#include "areas/creatures/sick_monster.h"

#include "areas/creatures/model_material_blend.h"
#include "areas/creatures/spong_saver.h"
#include "areas/creatures/sponge_w.h"
#include "areas/creatures/thrown_offering.h"
#include "frame/game_controller.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/inventory/inventory_item.h"
#include "progress/quests/quest_manager.h"
#include "progress/save/keld_save_manager.h"

namespace keld {

namespace {

// Compares the squared distance over all four channels, so alpha counts too. One channel off by
// 1/255 already gives about 0.000015, far above the limit of 1e-10, and makes it another colour.
bool SameColor(const Color& a, const Color& b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

}  // namespace

Color SickMonster::spongInhandColor() const {
    return IconColor(bag_ ? bag_->currentlySelectedItem.get() : nullptr);
}

Color SickMonster::spongThrowColor() const { return IconColor(throwSpong.get()); }

void SickMonster::setSpongThrowColor(const Color& c) {
    if (!throwSpong) return;
    if (Renderer* r = throwSpong->GetComponentInChildren<Renderer>())
        if (MaterialRef m = r->material()) m->color = c;
}

// The order matters when isCure is already set: the pain loop starts first so that OnLoaded at the
// end can stop it, and the animator is looked up before OnLoaded sets its speed.
void SickMonster::OnEnable() {
    StartCoroutine(PlayPainAnimation());
    KeldSaveManager::OnKeldLoaded.Add(this, &SickMonster::OnLoaded);
    if (!animator) animator = GetComponent<Animator>();
    if (!aud) aud = GetComponent<AudioSource>();
    if (!gameScript) gameScript = FindObjectOfType<GameController>();
    if (!bag_) bag_ = FindObjectOfType<InventoryController>();
    // A cure restored before this monster listened to the load is applied here.
    if (isCure) OnLoaded();
}

void SickMonster::OnDisable() { KeldSaveManager::OnKeldLoaded.Remove(this, &SickMonster::OnLoaded); }

void SickMonster::Update() {
    ThrowOffering::TestThrow(debugFire, lastThrowTime, bag_.get(), "SpongeThrow", spongTarget.get(), lateralSpeed, arcHeight);
}

// The checks run from special to general. A sponge is also a selected item, so it must be tested
// before the refusal in step 3. Only an empty hand raises the Click trigger.
void SickMonster::Interact() {
    // 1. Cured: it is harmless now.
    if (isCure) {
        Say("The monster doesn't seem aggressive anymore.\nIt seems safe to approach", 4.0f);
        return;
    }

    // 2. A sponge in the hand is thrown.
    InventoryController* bag = bag_.get();
    if (const char* sponge = SpongeInHand(bag)) {
        if (bag->inventoryOpen) bag->ShowInventory(false);
        // Ends the pain loop and any earlier give still running, which would otherwise share
        // throwSpongName and isColorSame with the new one.
        StopAllCoroutines();
        // The sponge of a give cut short lies in the world at once.
        if (!spongeInFlight_.empty()) {
            // Example: sponge A is thrown and B follows before A is spat back. A's sequence has
            // just been stopped, so A's world copy is made here.
            const std::string earlier = spongeInFlight_;
            spongeInFlight_.clear();
            SpongeBack(earlier, true);
        }
        // Must come before the selection is reset: the routine takes the start position and the
        // colour from the item in hand before its first wait.
        StartCoroutine(IGiveSponge());
        throwSpongName = bag->currentlySelectedItem ? bag->currentlySelectedItem->name : sponge;
        bag->RemoveItem(throwSpongName);
        bag->ResetCurrentlySelectedItem();
        // Saved as lying at the spit-back place from now on, so a save
        // during the give never loses it.
        spongeInFlight_ = throwSpongName;
        SpongeBack(throwSpongName, false);
        return;
    }

    // 3. Anything else.
    if (bag && bag->currentlySelectedItem) {
        Say("Not useful here!", 2.0f);
        return;
    }

    // 4. Empty hand.
    Say("A scary-looking monster has blocked the path. \nIt seems dangerous to pass.", 4.0f);
    Trigger("Click");
}

Routine SickMonster::IGiveSponge() {
    // 1. The sponge leaves the hand.
    ThrowOffering t;
    t.poolKey = "SpongeThrow";
    if (Transform* area = bag_ ? bag_->GetSelectedItemAreaTranform() : nullptr)
        t.start = area->position();
    t.scale = 0.45f * (gameScript && gameScript->isControllerConnected ? 0.7f : 1.0f);
    // Taken at the throw, because Interact resets the bag entry to the dry colour while the sponge
    // is still in the air.
    t.color = spongInhandColor();
    t.target = spongTarget ? spongTarget->position() : transform()->position();
    t.lateralSpeed = lateralSpeed;
    t.arcHeight = arcHeight;
    const ThrowOffering::Flight flight = t.Throw();
    throwSpong = flight.prop;
    const float time = flight.seconds;

    // 2. Its colour decides.
    isColorSame = SameColor(*t.color, colorTobeCure);

    // 3. The bite.
    if (animator) animator->Play("HeadAttack");
    // The bite falls before the flight ends: a flight of 2 seconds is bitten at 1.3.
    co_yield WaitForSeconds(0.65f * time);
    Playclip(biteClip);
    StartCoroutine(EatSpongThowBack());
}

// The return throw starts 2.5 seconds after the bite (1.5 + 0.5 + 0.5). isCure is set after that
// flight but before the long walk, so during the walk Interact answers as cured and cannot stop
// the sequence with another give.
Routine SickMonster::EatSpongThowBack() {
    co_yield WaitForSeconds(1.5f);
    if (animator) animator->Play("ProjectileAttack");
    co_yield WaitForSeconds(0.5f);
    if (BreathParticles) BreathParticles->Play();
    Playclip(NotacceptColorClip);
    co_yield WaitForSeconds(0.5f);

    // The sponge comes back dry.
    ThrowOffering t;
    t.poolKey = "SpongeThrow";
    t.start = spongeStartBackTarget ? spongeStartBackTarget->position() : transform()->position();
    t.scale = 0.45f;
    t.color = yellowSpongeColor;
    t.target = spongeBackTarget ? spongeBackTarget->position() : transform()->position();
    t.lateralSpeed = lateralSpeedBack;
    t.arcHeight = arcHeightback;
    const ThrowOffering::Flight flight = t.Throw();
    throwSpong = flight.prop;
    const float time = flight.seconds;
    co_yield WaitForSeconds(time);
    // Cleared before the world copy is made: from here on the sponge lies in the world, and a
    // later give must not create a second one.
    spongeInFlight_.clear();
    SpongeBack(throwSpongName, true);

    // Interact stopped the pain loop for the give, so it has to be started anew; after a cure it
    // stays off.
    if (!isColorSame) {
        StartCoroutine(PlayPainAnimation());
        co_return;
    }

    // The cure.
    isCure = true;
    // Hidden while the monster is still in the way and shown again about 12.5 seconds later (0.5 +
    // 3 + 8 + 1), just before the Cure trigger.
    if (WaypointEnable) WaypointEnable->SetActive(false);
    co_yield WaitForSeconds(0.5f);
    if (modelMaterialBlend) modelMaterialBlend->Blend();
    if (audioSource) audioSource->pitch = 0.6f;
    co_yield WaitForSeconds(3.0f);
    if (animator) animator->Play("Walk Backward In Place");
    if (AfterCurePosition) {
        TweenArgs move;
        move.to = AfterCurePosition->position();
        move.time = 7.0f;
        move.easeType = "linear";
        Tween::MoveTo(gameObject(), move);
    }
    // One second longer than the move, so the idle pose does not begin while the monster is still
    // moving.
    co_yield WaitForSeconds(8.0f);
    if (animator) {
        animator->SetTrigger("Idle");
        animator->speed = 0.7f;
    }
    if (audioSource) audioSource->volume = 0.3f;
    co_yield WaitForSeconds(1.0f);
    if (WaypointEnable) WaypointEnable->SetActive(true);
    Trigger("Cure");
}

// The two halves are independent: a missing saver does not prevent the world copy, and a missing
// template does not prevent the saved state from being written.
void SickMonster::SpongeBack(const std::string& name, bool inWorld) {
    const Vector3 at = spongeBackTarget ? spongeBackTarget->position() : transform()->position();
    if (inWorld) {
        if (SpongObj) {
            GameObject* copy = Instantiate(SpongObj.get(), at, Quaternion(1, 0, 0, 0));
            copy->SetActive(true);
            if (SpongeW* w = copy->GetComponent<SpongeW>()) w->inventoryItemName = name;
        } else {
            Warn(*this, "no SpongObj; the spat-back sponge cannot be picked up");
        }
    }
    InventoryItem* entry = bag_ ? bag_->GetItemProperties(name) : nullptr;
    SpongSaver* saver = SpongSaver::Of(entry);
    if (!saver) {
        Warn(*this, "no SpongSaver for \"" + name + "\"");
        return;
    }
    saver->ResetSpong(entry, yellowSpongeColor);
    if (SpongeW* own = saver->spongeScript.get()) {
        own->inInventory = false;
        own->isPickup = true;
        own->spongePosX = at.x;
        own->spongePosZ = at.z;
    }
}

Routine SickMonster::PlayPainAnimation() {
    // The loop goes on until the monster's sequences are stopped (cured, loaded or switched off).
    for (;;) {
        const float clip = painSounds.empty() || !painSounds.front() ? 0.0f : painSounds.front()->length;
        // The upper bound is left out, so the random part is 4, 5 or 6 seconds: a first clip of 2
        // seconds gives a pause of 6 to 8. Without clips only the random part remains.
        co_yield WaitForSeconds(clip + static_cast<float>(Random::Engine().Range(4, 7)));
        if (animator) animator->SetTrigger("Pain");
    }
}

// Stops the pain loop and any running sequence, then jumps to the end state. It can run from both
// OnEnable and the load event, so curedShown_ keeps it from starting the blend twice.
void SickMonster::OnLoaded() {
    if (!isCure) return;
    StopAllCoroutines();
    if (!curedShown_ && modelMaterialBlend) modelMaterialBlend->Blend();
    curedShown_ = true;
    if (AfterCurePosition) transform()->SetPosition(AfterCurePosition->position());
    if (audioSource) {
        audioSource->pitch = 0.6f;
        audioSource->volume = 0.3f;
    }
    if (animator) animator->speed = 0.7f;
}

void SickMonster::Playclip(AudioClipRef clip) {
    if (!aud || !clip) return;
    aud->clip = clip;
    aud->Play();
}

void SickMonster::playFootStep() {
    if (footStepSound.empty() || !footStepAudioSource) return;
    // The upper bound is left out here too, so the index stays below the size; an empty list has
    // no valid index and is refused above.
    footStepAudioSource->clip = footStepSound[Random::Engine().Range(0, static_cast<int>(footStepSound.size()))];
    footStepAudioSource->pitch = Random::Engine().Range(1.2f, 1.5f);
    footStepAudioSource->Play();
}

void SickMonster::playerBrathClip() {
    if (audioSource) audioSource->Play();
}

void SickMonster::playPainclip() {
    if (painSounds.empty()) return;
    Playclip(painSounds[Random::Engine().Range(0, static_cast<int>(painSounds.size()))]);
}

void SickMonster::Say(const std::string& text, float seconds) {
    if (gameScript)
        gameScript->ShowMessage(text, seconds);
    else
        Warn(*this, "no GameController; \"" + text + "\" is not shown");
}

// The trigger name is built from the monster's name: with sickMonsterName "Ogre" the cure reports
// "OgreCure". Changing that name changes the triggers the quests receive.
void SickMonster::Trigger(const std::string& suffix) {
    if (QuestManager* quests = QuestManager::instance.get())
        quests->CallTrigger(sickMonsterName + suffix);
    else
        Warn(*this, "no QuestManager; \"" + sickMonsterName + suffix + "\" is not recorded");
}

KELD_REGISTER(SickMonster, InteractableObject)
    .Field("animator", &SickMonster::animator)
    .Field("gameScript", &SickMonster::gameScript)
    .Field("SpongObj", &SickMonster::SpongObj)
    .Field("WaypointEnable", &SickMonster::WaypointEnable)
    .Field("spongTarget", &SickMonster::spongTarget)
    .Field("spongeBackTarget", &SickMonster::spongeBackTarget)
    .Field("spongeStartBackTarget", &SickMonster::spongeStartBackTarget)
    .Field("AfterCurePosition", &SickMonster::AfterCurePosition)
    .Field("lateralSpeed", &SickMonster::lateralSpeed)
    .Field("arcHeight", &SickMonster::arcHeight)
    .Field("lateralSpeedBack", &SickMonster::lateralSpeedBack)
    .Field("arcHeightback", &SickMonster::arcHeightback)
    .Field("audioSource", &SickMonster::audioSource)
    .Field("footStepAudioSource", &SickMonster::footStepAudioSource)
    .Field("biteClip", &SickMonster::biteClip)
    .Field("NotacceptColorClip", &SickMonster::NotacceptColorClip)
    .Field("footStepSound", &SickMonster::footStepSound)
    .Field("painSounds", &SickMonster::painSounds)
    .Field("colorTobeCure", &SickMonster::colorTobeCure)
    .Field("yellowSpongeColor", &SickMonster::yellowSpongeColor)
    .Field("BreathParticles", &SickMonster::BreathParticles)
    .Field("isColorSame", &SickMonster::isColorSame)
    .Field("isCure", &SickMonster::isCure)
    .Field("debugFire", &SickMonster::debugFire)
    .Field("lastThrowTime", &SickMonster::lastThrowTime)
    .Field("sickMonsterName", &SickMonster::sickMonsterName)
    .Field("throwSpongName", &SickMonster::throwSpongName)
    .Field("throwSpong", &SickMonster::throwSpong)
    .Field("modelMaterialBlend", &SickMonster::modelMaterialBlend)
    .Method("Interact", &SickMonster::Interact)
    .Method("OnLoaded", &SickMonster::OnLoaded)
    .Method("IGiveSponge", &SickMonster::IGiveSponge)
    .Method("EatSpongThowBack", &SickMonster::EatSpongThowBack)
    .Method("PlayPainAnimation", &SickMonster::PlayPainAnimation)
    .Method("playFootStep", &SickMonster::playFootStep)
    .Method("playerBrathClip", &SickMonster::playerBrathClip)
    .Method("playPainclip", &SickMonster::playPainclip);

}  // namespace keld
