/*
 * Turns a mushroom in the player's hand into a coloured puddle through two chained routines.
 * Interact starts IGiveMushRoom, which throws the mushroom and, partway through its flight, starts
 * EatMushroomBackVomit for the bite, the breath, the blob and the puddle. isCanInteract closes the
 * plant to further mushrooms from the bite until the puddle is due. The spot and the colour come
 * from two wrapping counters, the first static and the second kept by each plant. The puddle is a
 * copy of the VomitItem template, given its place, mesh and colour before it is switched on.
 */
#include "areas/creatures/vomit_plant.h"

#include "areas/creatures/thrown_offering.h"
#include "areas/creatures/vomit_item.h"
#include "frame/game_controller.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

namespace {

constexpr const char* kMushrooms = "Mushrooms";

}  // namespace

void VomitPlant::Start() {
    InteractableObject::Start();
    isCanInteract = true;
    aud = GetComponent<AudioSource>();
    if (transform()->childCount() > 0) audioSource = transform()->GetChild(0)->gameObject()->GetComponent<AudioSource>();
    animator = GetComponent<Animator>();
    gameScript = FindObjectOfType<GameController>();
    bag_ = FindObjectOfType<InventoryController>();
    // Both lists are needed to vomit; EatMushroomBackVomit tests them again before it indexes
    // either one.
    if (vomitTragetList.empty() || color.empty())
        Warn(*this, "no vomit spots or no colours; the plant eats but never vomits");
}

// Hands TestThrow the same landing spot, speed and arc that IGiveMushRoom uses, so tuning those
// fields affects both.
void VomitPlant::Update() {
    ThrowOffering::TestThrow(debugFire, lastThrowTime, bag_.get(), "Mushroom", mushroomLandingTraget.get(), lateralSpeedMushroom,
                             arcHeightMushroom);
}

void VomitPlant::Interact() {
    InventoryController* bag = bag_ ? bag_.get() : (bag_ = FindObjectOfType<InventoryController>()).get();
    const bool mushroom = bag && bag->HasItemSelected(kMushrooms);

    // 1. A mushroom for a plant that is ready.
    if (mushroom && isCanInteract) {
        if (bag->inventoryOpen) bag->ShowInventory(false);
        // The throw is started while the mushroom is still selected, because the routine takes its
        // start pose from the bag's selected-item area.
        StartCoroutine(IGiveMushRoom());
        bag->RemoveItem(kMushrooms);
        bag->ResetCurrentlySelectedItem();
        return;
    }

    // 2. An empty hand, or a mushroom while the plant eats.
    if (!bag || !bag->currentlySelectedItem || mushroom) {
        Say("A weird thing, not clear if it's a plant or an animal", 3.0f);
        return;
    }

    // 3. Anything else.
    Say("Not useful here!", 2.0f);
}

Routine VomitPlant::IGiveMushRoom() {
    // 1. The mushroom leaves the hand.
    ThrowOffering t;
    t.poolKey = "Mushroom";
    // Without a bag or an item area, the throw keeps ThrowOffering's own default start and
    // rotation.
    if (Transform* area = bag_ ? bag_->GetSelectedItemAreaTranform() : nullptr) {
        t.start = area->position();
        t.rotation = area->childCount() > 0 ? area->GetChild(0)->rotation() : area->rotation();
    }
    // The mushroom is thrown at scale 2, or at 1.4 (2 x 0.7) when a controller is connected.
    t.scale = 2.0f * (gameScript && gameScript->isControllerConnected ? 0.7f : 1.0f);
    t.target = mushroomLandingTraget ? mushroomLandingTraget->position() : transform()->position();
    t.lateralSpeed = lateralSpeedMushroom;
    t.arcHeight = arcHeightMushroom;
    // The flight's length comes from the throw itself, so the bite follows any change of speed or
    // arc. A 2 s flight puts the bite at 1.2 s.
    const float time = t.Throw().seconds;

    // 2. The bite, as it lands.
    co_yield WaitForSeconds(0.6f * time);
    StartCoroutine(EatMushroomBackVomit());
    co_yield nullptr;
}

// Every way out of this routine after the bite has to set isCanInteract back to true, or the plant
// takes no more mushrooms.
Routine VomitPlant::EatMushroomBackVomit() {
    // 1. The bite.
    if (animator) animator->Play("Jump");
    // The plant closes here and not at the throw, so a mushroom given while another is in the air
    // is still accepted.
    isCanInteract = false;
    Playclip(biteClip, 0.0f);
    co_yield WaitForSeconds(2.0f);

    // 2. The spot and the colour of this vomit. They are this sequence's own,
    // so a second mushroom thrown meanwhile gets a spot and colour of its own.
    if (animator) animator->Play("JumpForVomit");
    // With an empty list the counters would still return 0, which is no valid index, so the
    // sequence ends after the bite and the plant is ready again.
    if (vomitTragetList.empty() || color.empty()) {
        isCanInteract = true;
        co_return;
    }
    const Ref<Transform> spot = vomitTragetList[generateRandomNumber(0, static_cast<int>(vomitTragetList.size()))];
    vomitTraget = spot;
    const Color colour = color[generateSqucenceNumber(static_cast<int>(color.size()))];
    vomitColor = colour;
    // The tint is set before Play so that the breath comes out in this vomit's colour.
    if (BreathParticle) BreathParticle->startColor = colour;
    if (aud) aud->pitch = 1.4f;
    // The raised pitch lasts until the blob leaves, 1 s later (0.5 + 0.5); the sound itself starts
    // after 0.4 s of that.
    Playclip(vomitingSound, 0.4f);
    co_yield WaitForSeconds(0.5f);

    // 3. The breath.
    if (BreathParticle) BreathParticle->Play();
    co_yield WaitForSeconds(0.5f);

    // 4. The blob flies.
    if (aud) aud->pitch = 1.0f;
    // The blob leaves from the point where mushrooms land. A missing spot makes it land there too.
    const Vector3 mouth = mushroomLandingTraget ? mushroomLandingTraget->position() : transform()->position();
    const Vector3 landing = spot ? spot->position() : mouth;
    ThrowOffering t;
    t.poolKey = "VomitThrow";
    t.start = mouth;
    t.rotation = Euler(0.0f, 0.0f, -90.0f);
    t.color = colour;
    t.target = landing;
    t.lateralSpeed = lateralSpeedVomit;
    t.arcHeight = arcHeightVomit;
    const ThrowOffering::Flight flight = t.Throw();
    const float time = flight.seconds;
    // The blob is held by reference and tested on each frame, since the loop runs over many frames
    // and the prop may be gone before it ends.
    const Ref<GameObject> blob(flight.prop);

    // 5. It turns as it flies.
    const Quaternion turned = Euler(0.0f, 0.0f, vomitZRotation);
    // The puddle is due after 0.65 of the computed flight: 1.3 s for a 2 s flight. A flight of 0 s
    // skips the loop, and the puddle comes at once.
    for (float elapsed = 0.0f; elapsed < 0.65f * time; elapsed += Time::deltaTime()) {
        // Each frame covers a share of the angle still left, so the turn slows as it nears its
        // end: at speed 1, a 0.02 s frame covers 2 % of it. The target is an orientation and not a
        // number of turns, so the default 420 degrees is the same as 60.
        if (blob) blob->transform()->SetRotation(Slerp(blob->transform()->rotation(), turned, Time::deltaTime() * vomitRotationSpeed));
        co_yield nullptr;
    }

    // 6. The puddle.
    isCanInteract = true;
    // The plant is ready again before this test, so a missing template costs the puddle but not
    // later feedings.
    if (!VomitItem) {
        Warn(*this, "no VomitItem template; the vomit leaves no puddle");
        co_return;
    }
    GameObject* puddle = Instantiate(VomitItem.get());
    Playclip(vomitSplash, 0.0f);
    const std::string mesh =
        vomitMesh.empty() ? std::string() : vomitMesh[Random::Engine().Range(0, static_cast<int>(vomitMesh.size()))];
    // The qualifier is needed because the field VomitItem, the template, hides the class of the
    // same name here.
    if (keld::VomitItem* item = puddle->GetComponent<keld::VomitItem>())
        item->setVomitProperty(landing, mesh, colour);
    else
        Warn(*this, "the VomitItem template has no VomitItem");
    // Switched on last, so a copy of an inactive template already has its colour when its Start
    // tints the drops.
    puddle->SetActive(true);
}

// `duration` is the delay before the clip starts, not its length. Bite, vomiting and splash share
// one source, so each call replaces the clip set before it.
void VomitPlant::Playclip(AudioClipRef clip, float duration) {
    if (!aud || !clip) return;
    aud->clip = clip;
    aud->PlayDelayed(duration);
}

void VomitPlant::playerBrathClip() {
    if (audioSource) audioSource->Play();
}

// Counts before it returns, so the first call from -1 gives 0; with max 3 the run is 0, 1, 2, 0.
// As plants share the counter, it may stand past the end of a shorter list: at 4 with max 3 it
// falls back to 0. Callers must rule out an empty list.
int VomitPlant::generateRandomNumber(int /*min*/, int max) {
    ++incrementNubmer;
    if (incrementNubmer <= max - 1) return incrementNubmer;
    incrementNubmer = 0;
    return 0;
}

// Wraps like the spot counter but belongs to this plant, so its colours keep their order whatever
// other plants do: with max 3, index 2 is followed by 0.
int VomitPlant::generateSqucenceNumber(int max) {
    ColorIndex = ColorIndex + 1 >= max ? 0 : ColorIndex + 1;
    return ColorIndex;
}

void VomitPlant::Say(const std::string& text, float seconds) {
    if (gameScript)
        gameScript->ShowMessage(text, seconds);
    else
        Warn(*this, "no GameController; \"" + text + "\" is not shown");
}

KELD_REGISTER(VomitPlant, InteractableObject)
    .Field("BreathParticle", &VomitPlant::BreathParticle)
    .Field("mushroomLandingTraget", &VomitPlant::mushroomLandingTraget)
    .Field("vomitTragetList", &VomitPlant::vomitTragetList)
    .Field("vomitTraget", &VomitPlant::vomitTraget)
    .Field("biteClip", &VomitPlant::biteClip)
    .Field("vomitSplash", &VomitPlant::vomitSplash)
    .Field("vomitingSound", &VomitPlant::vomitingSound)
    .Field("isCanInteract", &VomitPlant::isCanInteract)
    .Field("animator", &VomitPlant::animator)
    .Field("gameScript", &VomitPlant::gameScript)
    .Field("audioSource", &VomitPlant::audioSource)
    .Field("VomitItem", &VomitPlant::VomitItem)
    .Field("lateralSpeedMushroom", &VomitPlant::lateralSpeedMushroom)
    .Field("lateralSpeedVomit", &VomitPlant::lateralSpeedVomit)
    .Field("arcHeightMushroom", &VomitPlant::arcHeightMushroom)
    .Field("arcHeightVomit", &VomitPlant::arcHeightVomit)
    .Field("vomitRotationSpeed", &VomitPlant::vomitRotationSpeed)
    .Field("color", &VomitPlant::color)
    .Field("vomitMesh", &VomitPlant::vomitMesh)
    .Field("vomitColor", &VomitPlant::vomitColor)
    .Field("vomitZRotation", &VomitPlant::vomitZRotation)
    .Field("lastThrowTime", &VomitPlant::lastThrowTime)
    .Field("debugFire", &VomitPlant::debugFire)
    .Field("ColorIndex", &VomitPlant::ColorIndex)
    .Method("Interact", &VomitPlant::Interact)
    .Method("IGiveMushRoom", &VomitPlant::IGiveMushRoom)
    .Method("EatMushroomBackVomit", &VomitPlant::EatMushroomBackVomit)
    .Method("playerBrathClip", &VomitPlant::playerBrathClip);

}  // namespace keld
