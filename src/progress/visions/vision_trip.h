#pragma once
// What the steps of a vision trip tell each other. Every step is a scene
// load, so the trip's state lives in the preference store.
#include <string>
#include <string_view>

namespace keld::vision {

// Preference keys.
inline constexpr const char* kVisionLoad = "visionLoad";      // the scene the message scene loads next
inline constexpr const char* kVisionPoint = "visionpoint";    // the vision point the trip started at
inline constexpr const char* kWaypointName = "waypointname";  // the waypoint whose gate was entered
inline constexpr const char* kVisionMessage = "visionMessage";  // the text the message scene shows
inline constexpr const char* kBackVision = "backvision";      // 1 on the way back

// Scenes.
inline constexpr const char* kMessageScene = "visionMessage";
inline constexpr const char* kLevel = "Quarnel";
inline constexpr const char* kSun = "Sun";
inline constexpr const char* kMagicPortal = "Magic_Portal";
inline constexpr const char* kHideout = "hideout";

inline constexpr const char* kEntryText = "Something strange is happening to me!\n Am I dreaming?";

// The stored "visionLoad" when it names a scene of the trip; otherwise a log
// line and the level, so that a damaged preference file never strands the
// player in the message scene.
std::string StoredSceneToLoad();

// Fade-out over 0.2 s in this scene (its VRCameraFade, if any).
void FadeOutQuick();

}  // namespace keld::vision
