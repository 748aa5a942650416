#pragma once
// The number pad: a panel of digit keys and an Enter key. Up to six digits
// are typed; Enter sends the number through OnEnterPressed (0 when nothing
// was typed) and closes the pad, whether or not anyone listens.
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/events.h"
#include "platform/pointer_events.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

namespace keld {

class NumPadController : public Behaviour {
public:
    static constexpr std::size_t kMaxDigits = 6;
    using OnEnterPressedAction = void(int number);
    static StaticEvent<int> OnEnterPressed;

    Ref<Text> label;                              // the digits typed
    Ref<GraphicRaycaster> gRaycaster;             // the pad's keys take clicks through it
    Ref<GameObject> waypointHolder;               // hidden while the pad shows
    std::vector<Ref<GameObject>> otherLocalMenuObjects;  // likewise (the carried bag, ...)
    Ref<AudioSource> aud;                         // the key click

    void OnEnable() override;

    // A digit key, 0 to 9; any other number is refused (logged).
    void NumberPressed(int number);
    void EnterPressed();
    void DisableSelf();

private:
    void SetOthersShown(bool shown);
    void Click();
};

}  // namespace keld
