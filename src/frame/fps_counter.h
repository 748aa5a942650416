#pragma once
// Frame-rate readouts. `FPSCounter` also offers the four quality levels on
// buttons; `FPSCounter1` only shows the rate.
#include <cstdint>
#include <vector>

#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class Text;
class Button;
class VRCameraFade;

// Frames per second over `frames` frames in `seconds`, to the nearest
// integer with halves going to the even neighbour.
int RoundedFramesPerSecond(std::uint64_t frames, float seconds);

class FPSCounter : public Behaviour {
public:
    float frequency = 0.5f;
    Ref<Text> fpsText;
    Color cola = Color::green;
    Color origCol = Color::white;
    bool showFPS = true;
    bool lowFps = false;
    bool fpsTimerRunning = false;
    int numberOfTimesFPSTooLow = 0;
    Ref<GameObject> askChangeQualityPanel;
    Ref<VRCameraFade> camFade;
    int qualityLevel = 0;
    std::vector<Ref<Button>> qualityButtons;  // one per level, 0 to 3
    int FramesPerSec = 0;

    void Start() override;
    void ChangeQuality(int targetQualityLevel);
    void CancelQualityChange();

private:
    Routine FPS();
    Routine IChangeQuality(int targetQualityLevel);
    void UpdateButtons();
};

class FPSCounter1 : public Behaviour {
public:
    float frequency = 0.5f;
    Ref<Text> fpsText;
    Color cola = Color::green;
    Color origCol = Color::white;
    int FramesPerSec = 0;

    void Start() override;

private:
    Routine FPS();
};

}  // namespace keld
