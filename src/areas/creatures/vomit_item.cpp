/*
 * Runs one puddle from its landing to its removal, either by sinking on a timer or by being soaked
 * up. The plant calls setVomitProperty on a fresh copy, and Start then tints the drops with that
 * colour and sets the spreading and the delayed Destroy going. Interact works from the bag's
 * selected item: it mixes the sponge's colour with vomitColor, stores the result through the
 * sponge's SpongSaver and shrinks the puddle away. vomitColor is the state these steps share, and
 * after a soak it holds the mixed colour.
 */
#include "areas/creatures/vomit_item.h"

#include "areas/creatures/spong_saver.h"
#include "frame/game_controller.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/inventory/inventory_item.h"

namespace keld {

namespace {

constexpr const char* kCyan = "01FFFFFF";
constexpr const char* kRed = "FE0002FF";
constexpr const char* kYellow = "FFFF01FF";

// The order of the two colours does not matter: cyan sponge on red vomit matches the same pair as
// red sponge on cyan vomit.
bool Pair(const std::string& a, const std::string& b, const char* x, const char* y) {
    return (a == x && b == y) || (a == y && b == x);
}

}  // namespace

// Colours are compared as exact RGBA hex text, so a shade or alpha one step off does not mix. A
// yellow sponge on cyan vomit gives green; red with yellow has no rule, so the sponge simply takes
// the vomit's colour.
Color VomitItem::Mixed(const Color& sponge, const Color& vomit, const Color& purple, const Color& green) {
    const std::string s = ColorToHtmlRGBA(sponge);
    const std::string v = ColorToHtmlRGBA(vomit);
    if (Pair(s, v, kCyan, kRed)) return purple;
    if (Pair(s, v, kCyan, kYellow)) return green;
    return vomit;
}

// Call this before Start runs, because Start reads vomitColor for the drops and scales up from the
// 8 set here.
void VomitItem::setVomitProperty(const Vector3& vomitTraget, const std::string& mesh, const Color& color) {
    transform()->SetPosition(vomitTraget);
    transform()->localScale = Vector3(8.0f);
    if (MeshFilter* filter = GetComponent<MeshFilter>()) filter->mesh = mesh;
    if (Renderer* r = GetComponent<Renderer>())
        if (MaterialRef m = r->material()) m->color = color;
    vomitColor = color;
}

void VomitItem::Start() {
    InteractableObject::Start();
    if (!aud) aud = GetComponent<AudioSource>();
    gameScript = FindObjectOfType<GameController>();
    bag_ = FindObjectOfType<InventoryController>();
    SetColorParticleAndPlay(bigDrop.get());

    // It spreads, then sinks away.
    TweenArgs spread;  // 30 to 34 across, both ends included
    spread.to = Vector3(static_cast<float>(Random::Engine().Range(30, 35)), 2.0f,
                        static_cast<float>(Random::Engine().Range(30, 35)));
    spread.time = 7.0f;
    Tween::ScaleTo(gameObject(), spread);
    // Destroy is named by a string here and registered under that same string below, so a rename
    // has to change both.
    Invoke("Destroy", 15.0f);
}

void VomitItem::Destroy() {
    TweenArgs sink;
    sink.by = Vector3(0.0f, -0.25f, 0.0f);
    sink.time = 4.0f;
    sink.easeType = "linear";
    Tween::MoveBy(gameObject(), sink);
    // The qualifier is needed because the member Destroy hides the free function. The delay equals
    // the sinking time, so an untouched puddle is gone about 19 s after Start (15 + 4).
    keld::Destroy(gameObject(), 4.0f);
}

void VomitItem::SetColorParticleAndPlay(ParticleSystem* ps) {
    if (!ps) return;
    ps->startColor = vomitColor;
    ps->Play();
}

Color VomitItem::spongColor() const { return IconColor(bag_ ? bag_->currentlySelectedItem.get() : nullptr); }

SpongSaver* VomitItem::spongSaver() const { return SpongSaver::Of(inventoryItem); }

void VomitItem::Interact() {
    InventoryController* bag = bag_ ? bag_.get() : (bag_ = FindObjectOfType<InventoryController>()).get();

    // 1. A sponge takes the colour up.
    if (const char* sponge = SpongeInHand(bag)) {
        GameObject* held = bag->currentlySelectedItem.get();
        // The entry has to be set before spongSaver() is called, since that looks the saver up by
        // inventoryItem.
        inventoryItem = bag->GetItemProperties(held->name.empty() ? sponge : held->name);
        vomitColor = Mixed(spongColor(), vomitColor, PurpleColor, GreenColor);
        if (SpongSaver* saver = spongSaver())
            saver->SetSpong(inventoryItem, vomitColor);
        else
            Warn(*this, std::string("no SpongSaver for \"") + sponge + "\"; the sponge stays dry");
        Say("liquid collected", 2.0f);
        if (aud) aud->Play();

        TweenArgs tint;
        tint.color = vomitColor;
        tint.time = 1.0f;
        Tween::ColorTo(held, tint);
        if (held->transform()->childCount() > 0) held->transform()->GetChild(0)->gameObject()->SetActive(true);

        TweenArgs shrink;
        shrink.to = Vector3(0.0f);
        shrink.time = 1.0f;
        Tween::ScaleTo(gameObject(), shrink);
        // Removal waits for the 1 s shrink to reach zero size.
        keld::Destroy(gameObject(), 1.0f);
        return;
    }

    // 2. An empty hand.
    if (!bag || !bag->currentlySelectedItem) {
        Say("Vomit of a strange creature!", 3.0f);
        Log("Vomit Click");
        return;
    }

    // 3. Anything else.
    Say("Not useful here!", 2.0f);
}

void VomitItem::Say(const std::string& text, float seconds) {
    if (gameScript)
        gameScript->ShowMessage(text, seconds);
    else
        Warn(*this, "no GameController; \"" + text + "\" is not shown");
}

KELD_REGISTER(VomitItem, InteractableObject)
    .Field("gameScript", &VomitItem::gameScript)
    .Field("vomitColor", &VomitItem::vomitColor)
    .Field("PurpleColor", &VomitItem::PurpleColor)
    .Field("GreenColor", &VomitItem::GreenColor)
    .Field("bigDrop", &VomitItem::bigDrop)
    .Method("Interact", &VomitItem::Interact)
    .Method("Destroy", &VomitItem::Destroy);

}  // namespace keld
