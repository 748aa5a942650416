/*
 * The pointer handlers only record state and change the look, while Update does the acting. A
 * press draws on the budget, and the next Update with the pointer inside finds it spent, resets
 * the state and calls Act, which branches on kindOfButton. Scene loading and the saved icon carry
 * on as coroutines. UsesOffset picks between image colour and material offset for the look, and
 * Start must record the resting value before OnPointerExit can restore it.
 */
#include "frame/canvas_button.h"

#include "frame/cannon_exit.h"
#include "frame/layer_hooks.h"
#include "frame/vr_camera_fade.h"
#include "platform/engine.h"
#include "platform/headset.h"
#include "platform/legacy_input.h"
#include "platform/log.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"

namespace keld {

namespace {
constexpr float kLoadFade = 1.0f;
constexpr float kSavedIconSeconds = 2.0f;
constexpr float kEnabledOffset = 0.2f;
const Color kHoverGrey{0.5f, 0.5f, 0.5f, 0.5f};
}  // namespace

void CanvasButton::OnEnable() {
    // Brings back the normal icon in case the button was disabled while the saved one was showing.
    if (kindOfButton == SaveGame) ShowSavedChild(false);
    if (UsesOffset()) SetOffset(kEnabledOffset);
}

void CanvasButton::Start() {
    buttonImage = GetComponent<Image>();
    if (UsesOffset()) {
        if (buttonMaterial) matOffsetOrig = buttonMaterial->mainTextureOffset.y;
        // Set here regardless of content, so a registered value for matOffsetLooking does not last
        // past Start.
        matOffsetLooking = 1.0f;
    } else if (buttonImage) {
        OrigColor = buttonImage->color;
        lookColor = buttonImage->color;
    }
    WirePointerEvents();
}

void CanvasButton::SetOffset(float y) {
    if (buttonMaterial) buttonMaterial->mainTextureOffset = Vector2(0.0f, y);
}

void CanvasButton::OnPointerEnter() {
    pointerEnter = true;
    if (UsesOffset()) SetOffset(matOffsetLooking);
}

void CanvasButton::OnPointerExit() {
    // A press that was not acted on is dropped here and does not carry over to the next visit.
    budget.Refill();
    pointerEnter = false;
    if (UsesOffset())
        SetOffset(matOffsetOrig);
    else if (buttonImage)
        buttonImage->color = OrigColor;
}

void CanvasButton::OnPointerDown() { budget.Press(); }

void CanvasButton::Update() {
    if (!pointerEnter) return;
    // The exit button also takes a click of the headset's touch pad.
    const bool padClick = kindOfButton == LeaveCannon &&
                          (Input::GetMouseButtonDown(0) || HeadsetInput::GetDown(HeadsetButton::PadClick));
    if (budget.Spent() || padClick) {
        budget.Refill();
        // Both resets come before Act. A further press without leaving spends the budget again,
        // but Update returns early while pointerEnter is false, and OnPointerExit then refills it.
        pointerEnter = false;
        Act();
        return;
    }
    // Reached only in frames without an action. After a click the grey stays until OnPointerExit
    // puts OrigColor back.
    if (!UsesOffset() && buttonImage) {
        lookColor = kHoverGrey;
        buttonImage->color = lookColor;
    }
}

void CanvasButton::Act() {
    switch (kindOfButton) {
    case CloseBag:
        if (PlayerBag* bag = FindObjectOfType<PlayerBag>())
            bag->ShowInventory(false);
        else
            Warn(gameObject()->name, "no bag in the scene to close");
        break;
    case Inert:
        break;
    case LoadScene:
        // LoadLevel sets isLoading and does not clear it, so another click during the fade starts
        // no second load.
        if (!isLoading) StartCoroutine(LoadLevel());
        break;
    case SaveGame:
        // The saved icon only for a save that reached the disk.
        if (SceneSaver* manager = SceneSaver::current.get()) {
            if (manager->Save(true)) {
                // Ends the earlier run, whose timer would hide the icon too soon: with saves at 0
                // s and 1.5 s the icon stays until 3.5 s, not 2 s.
                StopCoroutine(savedIcon_);
                savedIcon_ = StartCoroutine(ShowSavedIcon());
            }
        } else {
            Warn(gameObject()->name, "no save manager in the scene; nothing is saved");
        }
        break;
    case LeaveCannon:
        if (CannonExit* cannon = CannonExit::Find())
            cannon->HitExitButton(gameObject());
        else
            Warn(gameObject()->name, "no cannon seat in the scene to leave");
        break;
    // kindOfButton is a plain int filled from content, so a value outside Kind can arrive here.
    default:
        Warn(gameObject()->name, "button kind " + std::to_string(kindOfButton) + " does nothing");
        break;
    }
}

Routine CanvasButton::LoadLevel() {
    isLoading = true;
    if (GameObject* rig = GameObject::Find("VRMain"); rig && rig->GetComponent<VRCameraFade>())
        rig->GetComponent<VRCameraFade>()->FadeOut(kLoadFade, false, true);
    else
        Warn(gameObject()->name, "no VRCameraFade on \"VRMain\"; the scene loads without a fade");
    // The wait matches the fade's length, so the scene changes when the fade is due to end;
    // without a fade the delay is the same.
    co_yield WaitForSeconds(kLoadFade);
    SceneManager::LoadScene(level);
}

void CanvasButton::ShowSavedChild(bool saved) {
    Transform* t = transform();
    // Checked before either child is touched, so a button lacking one keeps its present look.
    if (t->childCount() < 2) {
        Warn(gameObject()->name, "a save button needs its normal and its saved icon as children 0 and 1");
        return;
    }
    t->GetChild(0)->gameObject()->SetActive(!saved);
    t->GetChild(1)->gameObject()->SetActive(saved);
}

Routine CanvasButton::ShowSavedIcon() {
    ShowSavedChild(true);
    co_yield WaitForSeconds(kSavedIconSeconds);
    ShowSavedChild(false);
}

KELD_REGISTER(CanvasButton, Clickable)
    .Field("timer", &CanvasButton::budget, &PressBudget::timer)
    .Field("pointerEnter", &CanvasButton::pointerEnter)
    .Field("buttonImage", &CanvasButton::buttonImage)
    .Field("buttonMaterial", &CanvasButton::buttonMaterial)
    .Field("matOffsetLooking", &CanvasButton::matOffsetLooking)
    .Field("matOffsetOrig", &CanvasButton::matOffsetOrig)
    .Field("lookColor", &CanvasButton::lookColor)
    .Field("OrigColor", &CanvasButton::OrigColor)
    .Field("kindOfButton", &CanvasButton::kindOfButton)
    .Field("isLoading", &CanvasButton::isLoading)
    .Field("level", &CanvasButton::level)
    .Method("LoadLevel", &CanvasButton::LoadLevel)
    .Method("ShowSavedIcon", &CanvasButton::ShowSavedIcon);

}  // namespace keld
