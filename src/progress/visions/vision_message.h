#pragma once
// The message scene of a vision trip: it shows one text, plays or fades the
// vision's music, and then loads the scene the trip goes to next.
#include <string>
#include <vector>

#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class TextMesh;
class VisionAudio;

class visionMessage : public Behaviour {
public:
    Ref<TextMesh> messageText;
    Coroutine showMessageInstance;
    std::string VisionToloadName;
    std::vector<Ref<VisionAudio>> gateAudio;

    void Start() override;
    // Stops a running message and starts this one.
    void ShowMessage(const std::string& message, float duration);
    Routine IShowMessage(std::string message, float duration);

private:
    // The music object of `gateAudio` element `index`, logged when there is none.
    class AudioSource* Music(std::size_t index);
    void FadeMusic(std::size_t index, float volume, float seconds);
};

}  // namespace keld
