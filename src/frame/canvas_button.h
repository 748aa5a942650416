#pragma once
// A world-space button; its kind decides what a click does:
//   0 closes the bag, 1 does nothing, 2 loads the scene `level` after a 1 s
//   fade (once), 3 saves the scene and shows the saved icon for 2 s, 4 leaves
//   the cannon seat.
// It acts in the frame update after a press has spent its budget, and then
// only again after the pointer has left it and come back. Kinds 0 to 2 show
// hover by a grey tint, kinds 3 and 4 by their material's texture offset.
#include <string>

#include "frame/clickable.h"
#include "platform/mathf.h"
#include "platform/render.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

namespace keld {


class CanvasButton : public Clickable {
public:
    enum Kind { CloseBag = 0, Inert = 1, LoadScene = 2, SaveGame = 3, LeaveCannon = 4 };

    // One press acts: the budget is one press, and it starts full. Only
    // `timer` is registered; the budget itself is fixed.
    PressBudget budget{.gazeTimer = kPressCost, .timer = kPressCost};
    bool pointerEnter = false;
    Ref<Image> buttonImage;
    MaterialRef buttonMaterial;
    float matOffsetLooking = 1.0f;
    float matOffsetOrig = 0.0f;
    Color lookColor = Color::white;
    Color OrigColor = Color::white;
    int kindOfButton = 0;
    bool isLoading = false;
    std::string level;

    void OnEnable() override;
    void Start() override;
    void Update() override;

    void OnPointerEnter() override;
    void OnPointerExit() override;
    void OnPointerDown() override;

    Routine LoadLevel();
    Routine ShowSavedIcon();

private:
    bool UsesOffset() const { return kindOfButton == SaveGame || kindOfButton == LeaveCannon; }
    void SetOffset(float y);
    void Act();
    void ShowSavedChild(bool saved);

    Coroutine savedIcon_;
};

}  // namespace keld
