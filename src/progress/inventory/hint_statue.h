#pragma once
// A statue that shows a set of hint pages when clicked from nearby and
// closes them again when the player moves on.
#include <vector>

#include "frame/press_budget.h"
#include "platform/scene_object.h"

namespace keld {

class HintStatue : public Behaviour {
public:
    Ref<GameObject> questionMark;
    Ref<GameObject> hintHolder;  // the panel of hint pages
    Ref<GameObject> regularEffect;
    std::vector<Ref<GameObject>> hintTexts;  // the pages, one shown at a time
    int activeHint = 0;
    Ref<GameObject> Player;

    void Start() override;
    void OnDisable() override;

    void OnHintStatueClick();
    void ChangeHint(bool goNext);
    void ChangeQuestionMarkScale(float scale);
    // Closes the pages when the player starts a move.
    void DisableUI();

private:
    void SetOpen(bool open);
    void Unsubscribe();

    int subscriptions_ = 0;
};

}  // namespace keld
