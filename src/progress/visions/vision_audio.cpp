/*
 * Marks its own object, on start, to survive scene loads.
 */
#include "progress/visions/vision_audio.h"

#include "platform/registry.h"

namespace keld {

void VisionAudio::Start() { DontDestroyOnLoad(gameObject()); }

KELD_REGISTER(VisionAudio, Behaviour);

}  // namespace keld
