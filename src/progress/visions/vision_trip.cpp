/*
 * Gives the message scene its next destination, checked against the four known names, and the
 * trip's steps a quick fade that does nothing without a VRCameraFade.
 */
#include "progress/visions/vision_trip.h"

#include "frame/vr_camera_fade.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/scene_object.h"

namespace keld::vision {

std::string StoredSceneToLoad() {
    std::string scene = PlayerPrefs::GetString(kVisionLoad);
    // The message scene is not in this list, so it cannot be sent back to itself.
    for (std::string_view known : {kLevel, kSun, kMagicPortal, kHideout})
        if (scene == known) return scene;
    LogError("Vision: the stored \"visionLoad\" '" + scene + "' is no scene of a vision; back to " + kLevel);
    return kLevel;
}

void FadeOutQuick() {
    if (VRCameraFade* fade = FindObjectOfType<VRCameraFade>()) fade->FadeOut(0.2f, false, false);
}

}  // namespace keld::vision
