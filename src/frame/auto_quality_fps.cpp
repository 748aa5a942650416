/*
 * Counts frames and time into windows once a starting delay is over. At the end of a window the
 * average frame rate decides whether the render scale moves, and the quality level then in use is
 * tallied. WaitBeforeCounting opens the gate that Update tests, EndWindow feeds the tally and the
 * running time, and Settle reads the tally to choose a level. The scale steps themselves leave the
 * quality level alone.
 */
#include "frame/auto_quality_fps.h"

#include <sstream>

#include "frame/game_controller.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/render_settings.h"

namespace keld {
namespace {

std::string ScaleText(float scale) {
    std::ostringstream out;
    out << scale;
    return out.str();
}

}  // namespace

void Auto_Quality_FPS::Start() {
    Current_Frames = 0;
    Current_Time = 0.0f;
    // The delay counts towards the settling limit: with a delay of 5, a limit of 120 and windows
    // of 2 s throughout, about 58 windows pass before settling.
    Total_Time = DelayBeforeStarting;
    Currently_CheckEvery = AtStart_CheckEvery;
    OK_To_Start_Counting = false;
    // A limit of 0 or less leaves settling off and the tally unused.
    if (StayOnTheMostUsedQualitySettingsAfter > 0.0f) {
        StayOnTheMostUsedQualitySettingsAfterTheTimeBelow = true;
        SaveHowManyTimesTheCurrentQualityWasUsed_Array.assign(QualitySettings::names().size(), 0);
    }
    // A controller set in content is kept; the search only fills a gap.
    if (!gameScript) gameScript = FindObjectOfType<GameController>();
    StartCoroutine(WaitBeforeCounting());
}

Routine Auto_Quality_FPS::WaitBeforeCounting() {
    co_yield WaitForSeconds(DelayBeforeStarting);
    OK_To_Start_Counting = true;
}

void Auto_Quality_FPS::Update() {
    if (!OK_To_Start_Counting) return;
    ++Current_Frames;
    Current_Time += Time::deltaTime();
    if (Current_Time >= Currently_CheckEvery) EndWindow();
    // Total_Time grows only in EndWindow, so the limit is compared with finished windows. A delay
    // already at the limit settles on the first counted frame.
    if (StayOnTheMostUsedQualitySettingsAfterTheTimeBelow && Total_Time >= StayOnTheMostUsedQualitySettingsAfter)
        Settle();
}

void Auto_Quality_FPS::EndWindow() {
    // The time really elapsed is the divisor, since a window runs on to the end of its last frame:
    // 170 frames in 2.01 s give about 84.6, which lies between the default targets.
    Current_FPS = static_cast<float>(Current_Frames) / Current_Time;
    Current_Quality = QualitySettings::GetQualityLevel();
    if (ShowDebugLog) Log("Current FPS = " + ScaleText(Current_FPS));

    float& scale = XRSettings::eyeTextureResolutionScale;
    if (Current_FPS < TargetFPS_min) {
        if (scale > 0.5f) {
            scale -= 0.1f;
            Log("Changed");
            Show("Render Scale is " + ScaleText(scale));
        }
        if (ShowDebugLog) Log("Currently in the lowest quality level (" + std::to_string(Current_Quality) + ")");
    } else if (Current_FPS > TargetFPS_max) {
        if (scale < 1.0f) {
            scale += 0.1f;
            Log("Changedup");
            Show("Render Scale is " + ScaleText(scale));
        }
        if (ShowDebugLog) Log("Currently in the highest quality level (" + std::to_string(Current_Quality) + ")");
    } else {
        if (ShowDebugLog)
            Log("Between min and max fps: No changes to the current quality level (" +
                std::to_string(Current_Quality) + ")");
        // Nothing sets the shorter interval again after this, so later windows outside the targets
        // still move the scale but come at the longer spacing.
        Currently_CheckEvery = Then_WhenItsStable_CheckEvery;
    }

    if (StayOnTheMostUsedQualitySettingsAfterTheTimeBelow) {
        const auto level = static_cast<std::size_t>(QualitySettings::GetQualityLevel());
        // The array was sized in Start; a level outside it is left uncounted instead of being
        // written past the end.
        if (level < SaveHowManyTimesTheCurrentQualityWasUsed_Array.size())
            ++SaveHowManyTimesTheCurrentQualityWasUsed_Array[level];
    }
    Total_Time += Current_Time;
    Current_Frames = 0;
    Current_Time = 0.0f;
}

void Auto_Quality_FPS::Settle() {
    OK_To_Start_Counting = false;
    int chosen = 0;
    // The strict comparison keeps the lower level on a tie: counts of 3, 7 and 7 choose level 1.
    // With all counts at 0 the choice is level 0.
    for (std::size_t i = 1; i < SaveHowManyTimesTheCurrentQualityWasUsed_Array.size(); ++i)
        if (SaveHowManyTimesTheCurrentQualityWasUsed_Array[i] >
            SaveHowManyTimesTheCurrentQualityWasUsed_Array[static_cast<std::size_t>(chosen)])
            chosen = static_cast<int>(i);
    if (ShowDebugLog) Log("The most used quality level is (" + std::to_string(chosen) + ").");
    const int current = QualitySettings::GetQualityLevel();
    if (chosen != current) {
        if (ShowDebugLog)
            Log("Changing quality level from (" + std::to_string(current) + ") to (" + std::to_string(chosen) + ").");
        QualitySettings::SetQualityLevel(chosen, ApplyExpensiveQualityChanges);
    } else if (ShowDebugLog) {
        Log("And that's the current quality level.");
    }
    SetEnabled(false);
}

void Auto_Quality_FPS::Show(const std::string& message) {
    if (gameScript)
        gameScript->ShowMessage(message);
    else
        WarnOnce(*this, "gameScript", "Auto_Quality_FPS", "no GameController in the scene; \"" + message + "\" not shown");
}

KELD_REGISTER(Auto_Quality_FPS, Behaviour)
    .Field("ShowDebugLog", &Auto_Quality_FPS::ShowDebugLog)
    .Field("TargetFPS_min", &Auto_Quality_FPS::TargetFPS_min)
    .Field("TargetFPS_max", &Auto_Quality_FPS::TargetFPS_max)
    .Field("DelayBeforeStarting", &Auto_Quality_FPS::DelayBeforeStarting)
    .Field("AtStart_CheckEvery", &Auto_Quality_FPS::AtStart_CheckEvery)
    .Field("Then_WhenItsStable_CheckEvery", &Auto_Quality_FPS::Then_WhenItsStable_CheckEvery)
    .Field("StayOnTheMostUsedQualitySettingsAfter", &Auto_Quality_FPS::StayOnTheMostUsedQualitySettingsAfter)
    .Field("ApplyExpensiveQualityChanges", &Auto_Quality_FPS::ApplyExpensiveQualityChanges)
    .Field("gameScript", &Auto_Quality_FPS::gameScript);

}  // namespace keld
