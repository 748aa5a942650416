#include "progress/inventory/hint_object.h"

#include "platform/log.h"
#include "platform/registry.h"
#include "platform/render_settings.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

namespace {

// The panel sits this far along the way from its anchor to the camera.
constexpr float kTowardCamera = 0.2f;

Text* TextOfChild(const Transform* t, int index) {
    if (index >= t->childCount()) return nullptr;
    return t->GetChild(index)->gameObject()->GetComponent<Text>();
}

void SetText(const Ref<Text>& text, const std::string& value) {
    if (text) text->text = value;
}

}  // namespace

void HintObject::Start() { TakeParts(); }

// Runs once, when the panel starts or at the first message if one comes sooner.
void HintObject::TakeParts() {
    if (partsTaken_) return;
    partsTaken_ = true;

    // The title and description lines, unless the scene set them.
    if (!hintTitle) {
        hintTitle = TextOfChild(transform(), 0);
        hintDescription = TextOfChild(transform(), 1);
        if (!hintTitle || !hintDescription)
            LogWarning("HintObject on " + gameObject()->name +
                       ": no title or description text under the panel; those lines stay blank");
    }
    if (!hintSingleMessage)
        Warn("HintObject", *this, "no single-message text set; untitled messages stay blank");

    // The anchor the panel is placed from.
    if (!inventory) {
        Warn("HintObject", *this, "no InventoryController set; the panel keeps its place");
        return;
    }
    if (inventory->transform()->childCount() == 0) {
        Warn("HintObject", *this, "the bag controller has no child to place the panel from");
        return;
    }
    inventoryBag = inventory->transform()->GetChild(0);
}

void HintObject::ShowMessage(const std::string& titleText, const std::string& desText) {
    ShowMessage(titleText, desText, kDefaultDuration);
}

void HintObject::ShowMessage(const std::string& titleText, const std::string& desText, float duration) {
    TakeParts();

    // 1. Start from blank lines.
    ClearTexts();

    // 2. The new message takes over the panel's time.
    StopCoroutine(pendingHide_);
    pendingHide_ = {};

    // 3. With the bag closed, face its anchor the way the player looks.
    Camera* cam = Camera::main();
    if (!cam) WarnOnce(*this, "camera", "HintObject.ShowMessage", "no main camera; the panel keeps its place");
    if (cam && inventory && !inventory->inventoryOpen)
        inventory->transform()->SetRotation(Euler(0.0f, cam->transform()->eulerAngles().y, 0.0f));

    // 4. Show the panel between the anchor and the camera.
    SetScale(kShownScale);
    if (cam && inventoryBag)
        transform()->SetPosition(Lerp(inventoryBag->position(), cam->transform()->position(), kTowardCamera));

    // 5. A message without a title is a single line.
    if (titleText.empty()) {
        SetText(hintSingleMessage, desText);
    } else {
        SetText(hintTitle, titleText);
        SetText(hintDescription, desText);
    }

    // 6. Hide it when its time is up.
    if (!gameObject()->activeInHierarchy()) {
        Warn("HintObject.ShowMessage", "the panel object is inactive; the message has no timed hide");
        return;
    }
    pendingHide_ = StartCoroutine(HideAfter(duration));
}

void HintObject::HideMessage() {
    StopCoroutine(pendingHide_);
    pendingHide_ = {};
    ClearTexts();
    SetScale(0.0f);
}

Routine HintObject::HideAfter(float duration) {
    co_yield WaitForSeconds(duration);
    ClearTexts();
    SetScale(0.0f);
}

void HintObject::ClearTexts() {
    SetText(hintSingleMessage, "");
    SetText(hintTitle, "");
    SetText(hintDescription, "");
}

void HintObject::SetScale(float scale) { transform()->localScale = Vector3(scale); }

KELD_REGISTER(HintObject, Behaviour)
    .Field("hintTitle", &HintObject::hintTitle)
    .Field("hintDescription", &HintObject::hintDescription)
    .Field("hintSingleMessage", &HintObject::hintSingleMessage)
    .Field("inventory", &HintObject::inventory)
    .Field("inventoryBag", &HintObject::inventoryBag)
    .Method("HideMessage", &HintObject::HideMessage);

}  // namespace keld
