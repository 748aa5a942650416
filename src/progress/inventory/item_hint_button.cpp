/*
 * Drives a shared hint panel from one bag icon. Enter, press and enable each fetch the entry
 * afresh through TakeEntry, then write its texts or count; leaving only shrinks the panel. Start
 * binds the panel's text children, and until then hovering moves and scales the panel but fills
 * only texts set beforehand. The panel is shared state, so entering first stops whatever
 * coroutines run on it.
 */
#include "progress/inventory/item_hint_button.h"

#include <array>

#include "frame/game_controller.h"
#include "platform/log.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "platform/render_settings.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

namespace {

constexpr float kTowardCamera = 0.2f;
constexpr float kSecondsPerTornPiece = 5.0f;
constexpr const char* kAncientPrefix = "Ancient";
constexpr const char* kMushroom = "Mushroom";
constexpr const char* kMushroomsDescription = "Weird-looking mushrooms. They seems poisonous.";
constexpr const char* kTornPaper = "Torn Paper";
constexpr const char* kAuthoredLineBreak = " enter ";

constexpr std::array<const char*, 5> kTornPaperLines = {
    "Where the hell is the closest but you can't reach,",
    "and the blue-eyed guardians are not as strong,",
    "the scroll will reveal its wisdom to the worthy one,",
    "emerging from the remains of the two broken guardians,",
    "sacrificed to fulfill a prophecy.",
};

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement is never scanned again: "one
    // enter two" becomes two lines, "one" and "two".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Null when the panel has too few children or the child has no Text; the hover code tests for that
// before writing.
Text* TextOfChild(const GameObject* go, int index) {
    const Transform* t = go->transform();
    if (index >= t->childCount()) return nullptr;
    return t->GetChild(index)->gameObject()->GetComponent<Text>();
}

}  // namespace

void ItemHintButton::OnEnable() {
    // 5. Each time the open bag shows the icon: its count.
    if (!showItemAmount) return;
    // A display found once is kept; otherwise child 0 is tried again at each enable.
    if (!itemAmountDisplay && transform()->childCount() > 0)
        itemAmountDisplay = transform()->GetChild(0)->gameObject()->GetComponent<TextMesh>();
    InventoryItem* entry = TakeEntry();
    if (!itemAmountDisplay || !entry) return;
    itemAmountDisplay->text = std::to_string(entry->numberOfItems);
}

void ItemHintButton::Start() {
    // 1. The entry and the panel's two lines.
    TakeEntry();
    if (hintObj) {
        // With a panel present, its children replace any texts set in the scene.
        itemName = TextOfChild(hintObj, 0);
        itemDescription = TextOfChild(hintObj, 1);
    } else {
        Warn("ItemHintButton", *this, "no hint panel set; the icon shows no tooltip");
    }

    // An event trigger set up in the scene decides alone what this icon receives.
    WirePointerEvents();
}

void ItemHintButton::OnPointerEnter() {
    InventoryItem* entry = TakeEntry();
    if (!hintObj || !entry) return;

    // 2. The tooltip takes the panel over from a timed message.
    if (auto* panel = hintObj->GetComponent<HintObject>()) panel->StopAllCoroutines();
    SetPanelScale(HintObject::kShownScale);
    Transform* row = transform()->parent();
    Camera* cam = Camera::main();
    if (row && cam) {
        const Vector3 from = row->position() + row->right() * 0.5f;
        // The panel starts half a unit to the right of the icon's parent and moves a fifth of the
        // way to the camera: with 5 units between them it stands 1 unit nearer. Using the parent
        // gives icons of one row the same place.
        hintObj->transform()->SetPosition(Lerp(from, cam->transform()->position(), kTowardCamera));
    }

    // The title is a copy, so the entry keeps the name that the comparisons here rely on. A count
    // of 7 puts "7 " before a name starting with "Ancient"; three of "Mushroom" read "Mushrooms".
    std::string title = entry->itemName;
    if (entry->itemName.starts_with(kAncientPrefix)) {
        title = std::to_string(entry->numberOfItems) + " " + entry->itemName;
    } else if (entry->itemName == kMushroom && entry->numberOfItems > 1) {
        title = entry->itemName + "s";
        entry->itemDescription = kMushroomsDescription;
    }
    if (itemName) itemName->text = title;
    if (itemDescription) itemDescription->text = ReplaceAll(entry->itemDescription, kAuthoredLineBreak, "\n");
}

void ItemHintButton::OnPointerExit() {
    // 3. The texts stay until the next message.
    SetPanelScale(0.0f);
}

void ItemHintButton::OnPointerDown() {
    // 4. The torn paper's riddle, longer with each piece held.
    InventoryItem* entry = TakeEntry();
    if (!entry || entry->itemName != kTornPaper) return;
    // Three pieces give three lines shown for 15 seconds.
    if (auto* hub = FindObjectOfType<GameController>())
        hub->ShowMessage(TornPaperMessage(entry->numberOfItems),
                         static_cast<float>(entry->numberOfItems) * kSecondsPerTornPiece);
    else
        Warn("ItemHintButton", "no GameController in the scene; the torn paper's riddle is not shown");
    // The tooltip closes even when no hub was found to show the riddle.
    SetPanelScale(0.0f);
}

std::string ItemHintButton::TornPaperMessage(int count) {
    // The bound also keeps the loop inside the line table: count 5 reads up to index 4.
    if (count < 1 || count > static_cast<int>(kTornPaperLines.size())) return "";
    std::string message = kTornPaperLines[0];
    for (int i = 1; i < count; ++i) message += std::string("\n") + kTornPaperLines[i];
    return message;
}

// Looks the bag up only while none is known, and clears `invItem` first so that an index outside
// the list leaves null and not the previous entry. The pointer goes straight into the bag's
// vector, so it must not be kept past a change of the list's size.
InventoryItem* ItemHintButton::TakeEntry() {
    if (!inventory_) inventory_ = FindObjectOfType<InventoryController>();
    invItem = nullptr;
    if (inventory_ && inventoryItemNumber >= 0 &&
        inventoryItemNumber < static_cast<int>(inventory_->inventoryItems.size()))
        invItem = &inventory_->inventoryItems[inventoryItemNumber];
    // Reported once, since every hover and press comes through here.
    if (!invItem && warnedOnce().First("entry"))
        Warn("ItemHintButton", *this, "no bag entry " + std::to_string(inventoryItemNumber) + "; the icon shows no tooltip");
    return invItem;
}

// Showing and hiding go by scale alone; the panel object itself stays active.
void ItemHintButton::SetPanelScale(float scale) {
    if (hintObj) hintObj->transform()->localScale = Vector3(scale);
}

// The bag and the entry pointer are left out because TakeEntry derives them at run time.
KELD_REGISTER(ItemHintButton, Clickable)
    .Field("hintObj", &ItemHintButton::hintObj)
    .Field("inventoryItemNumber", &ItemHintButton::inventoryItemNumber)
    .Field("itemName", &ItemHintButton::itemName)
    .Field("itemDescription", &ItemHintButton::itemDescription)
    .Field("itemAmountDisplay", &ItemHintButton::itemAmountDisplay)
    .Field("showItemAmount", &ItemHintButton::showItemAmount);

}  // namespace keld
