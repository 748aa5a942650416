#pragma once
// Relic text that glows: its material's face and outline colours sweep
// between `dark` and `bright` (1 s a sweep, starting at a random direction
// and phase), and its outline width breathes 0 -> 1 -> 0 (2 s each way).
// Both sweeps run while the component is enabled. The material is shared,
// so every text using it pulses together.
#include "platform/render.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class RelicTextGradient : public Behaviour {
public:
    MaterialRef textMat;
    Color bright = Color::white;
    Color dark = Color::black;

    void OnEnable() override;
    // Stopped here: a disabled component's sequences would otherwise go on.
    void OnDisable() override;
    Routine ChangeColor();
    Routine ChangeOutline();

private:
    Coroutine color_, outline_;
};

}  // namespace keld
