/*
 * Start launches one coroutine that waits, picks a clip and plays it until the audio source is
 * gone.
 */
#include "scenery/effects/random_ambience.h"

#include "platform/log.h"
#include "platform/random.h"
#include "platform/registry.h"

namespace keld {

void RandomAmbience::Start() { StartCoroutine(RandomPlay()); }

Routine RandomAmbience::RandomPlay() {
    if (ambienceClips.empty() || !aud) {
        Warn(gameObject()->name, "needs an audio source and at least one clip");
        co_return;
    }
    while (aud) {
        co_yield WaitForSeconds(static_cast<float>(Random::Engine().Range(15, 31)));  // 15 to 30
        // The source may have vanished during the wait.
        if (!aud) break;
        // The upper bound is exclusive, so the index stays valid; the same clip may come up twice
        // running.
        aud->clip = ambienceClips[static_cast<std::size_t>(Random::Engine().Range(0, static_cast<int>(ambienceClips.size())))];
        aud->Play();
    }
}

KELD_REGISTER(RandomAmbience, Behaviour)
    .Field("aud", &RandomAmbience::aud)
    .Field("ambienceClips", &RandomAmbience::ambienceClips)
    .Method("RandomPlay", &RandomAmbience::RandomPlay);

}  // namespace keld
