/*
 * Collects key presses as text in the label and turns them into an int on Enter. OnEnable empties
 * the label, opens the raycaster and hides the surrounding objects; EnterPressed undoes this in
 * reverse and starts a shrink whose completion deactivates the pad. The label's text is the only
 * store of the typed number, so without a label digit keys are refused and Enter sends 0.
 */
#include "frame/num_pad_controller.h"

#include <charconv>

#include "platform/log.h"
#include "platform/registry.h"
#include "platform/tween.h"

namespace keld {

StaticEvent<int> NumPadController::OnEnterPressed;

void NumPadController::OnEnable() {
    // A pad opened again before its closing shrink ended must not be closed by it.
    Tween::Stop(gameObject());
    if (gRaycaster) gRaycaster->SetEnabled(true);
    if (label) label->text.clear();
    // Grows from the current scale, which a completed close has left at 0.
    Tween::ScaleTo(gameObject(), {.to = Vector3(0.01f), .time = 0.5f, .easeType = "easeoutback"});
    SetOthersShown(false);
}

void NumPadController::SetOthersShown(bool shown) {
    if (waypointHolder) waypointHolder->SetActive(shown);
    for (const Ref<GameObject>& other : otherLocalMenuObjects)
        if (other) other->SetActive(shown);
}

void NumPadController::Click() {
    if (aud) aud->Play();
}

void NumPadController::NumberPressed(int number) {
    if (number < 0 || number > 9) {
        Warn(gameObject()->name, "key " + std::to_string(number) + " is not a digit; ignored");
        return;
    }
    if (!label) {
        Warn(gameObject()->name, "no label; the key is ignored");
        return;
    }
    // A seventh digit is dropped without a click, because the sound comes after this test.
    if (label->text.size() >= kMaxDigits) return;
    Click();
    // Digit characters are consecutive, so 7 becomes '0' + 7 = '7'. Leading zeros are kept in the
    // label and count towards the limit.
    label->text += static_cast<char>('0' + number);
}

void NumPadController::EnterPressed() {
    // 1. No more keys.
    Click();
    // Stops key clicks during the closing shrink; OnEnable turns them on again.
    if (gRaycaster) gRaycaster->SetEnabled(false);

    // 2. The number, to whoever listens. The label holds at most six digits.
    if (OnEnterPressed.HasListeners()) {
        std::string digits = label ? label->text : std::string();
        // An empty text would fail to parse, so it becomes "0", which the label then shows as
        // well.
        if (digits.empty()) digits = "0";
        if (label) label->text = digits;
        int number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // The end check matters because from_chars stops quietly at the first character that does
        // not fit: "12a" would otherwise pass as 12.
        if (error != std::errc() || end != digits.data() + digits.size()) {
            Warn(gameObject()->name, "\"" + digits + "\" is not a number; 0 is sent");
            number = 0;
        }
        OnEnterPressed.Invoke(number);
    }

    // 3-4. The rest of the scene comes back and the pad shrinks away.
    SetOthersShown(true);
    // The pad must stay active until the shrink has finished, so deactivation is left to the
    // callback. DisableSelf is given by name, so renaming the method means changing this text and
    // its registration too.
    Tween::ScaleTo(gameObject(), {.to = Vector3(0.0f), .time = 0.5f, .easeType = "easeincubic", .onComplete = "DisableSelf"});
}

void NumPadController::DisableSelf() { gameObject()->SetActive(false); }

KELD_REGISTER(NumPadController, Behaviour)
    .Field("label", &NumPadController::label)
    .Field("gRaycaster", &NumPadController::gRaycaster)
    .Field("waypointHolder", &NumPadController::waypointHolder)
    .Field("otherLocalMenuObjects", &NumPadController::otherLocalMenuObjects)
    .Field("aud", &NumPadController::aud)
    .Method("NumberPressed", &NumPadController::NumberPressed)
    .Method("EnterPressed", &NumPadController::EnterPressed)
    .Method("DisableSelf", &NumPadController::DisableSelf);

}  // namespace keld
