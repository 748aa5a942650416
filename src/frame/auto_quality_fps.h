#pragma once
// Frame-rate governor: measures the frame rate in windows and steps the
// headset view's render scale by 0.1 to keep it between two targets; after a
// while it settles on the most used engine quality level and switches off.
//
// The scale is stepped in 32-bit float: from 1.0 five steps down land just
// under 0.5 (0.4999999), where the "above 0.5" test stops the steps.
#include <vector>

#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class GameController;

class Auto_Quality_FPS : public Behaviour {
public:
    bool ShowDebugLog = true;
    float TargetFPS_min = 75.0f;
    float TargetFPS_max = 105.0f;
    float DelayBeforeStarting = 5.0f;
    float AtStart_CheckEvery = 2.0f;
    float Then_WhenItsStable_CheckEvery = 30.0f;
    bool StayOnTheMostUsedQualitySettingsAfterTheTimeBelow = false;
    float StayOnTheMostUsedQualitySettingsAfter = 120.0f;
    std::vector<int> SaveHowManyTimesTheCurrentQualityWasUsed_Array;
    bool ApplyExpensiveQualityChanges = true;
    int Current_Frames = 0;
    float Current_Time = 0.0f;
    float Total_Time = 0.0f;
    bool OK_To_Start_Counting = false;
    float Currently_CheckEvery = 0.0f;
    float Current_FPS = 0.0f;
    int Current_Quality = 0;
    Ref<GameController> gameScript;

    void Start() override;
    void Update() override;

private:
    Routine WaitBeforeCounting();
    void EndWindow();
    void Settle();
    void Show(const std::string& message);
};

}  // namespace keld
