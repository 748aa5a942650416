#pragma once
// The hint panel beside the bag: a title and a description, or a single
// message line when there is no title, shown for a few seconds. The panel is
// shown by scaling it to 30 and hidden by scaling it to 0; it is never
// deactivated. Bag icon tooltips (ItemHintButton) share the panel.
#include <string>

#include "frame/layer_hooks.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

namespace keld {

class InventoryController;

class HintObject : public HintPanel {
public:
    static constexpr float kDefaultDuration = 3.0f;
    static constexpr float kShownScale = 30.0f;

    Ref<Text> hintTitle;          // child 0 of the panel unless set
    Ref<Text> hintDescription;    // child 1 of the panel unless set
    Ref<Text> hintSingleMessage;  // used when a message has no title
    Ref<InventoryController> inventory;
    Ref<Transform> inventoryBag;  // child 0 of the bag controller: where the panel is placed from

    void Start() override;

    // Shows the message for 3 s, replacing any message still up.
    void ShowMessage(const std::string& titleText, const std::string& desText) override;
    // Shows the message for `duration` seconds (0: until the next frame).
    void ShowMessage(const std::string& titleText, const std::string& desText, float duration);
    // Hides the panel at once and forgets the pending hide.
    void HideMessage() override;

private:
    void TakeParts();
    void ClearTexts();
    void SetScale(float scale);
    Routine HideAfter(float duration);

    Coroutine pendingHide_;
    bool partsTaken_ = false;
};

}  // namespace keld
