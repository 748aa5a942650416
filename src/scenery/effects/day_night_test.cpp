/*
 * Watches a flag and, when it is set, runs a coroutine that writes a day-to-night blend into a
 * fresh material and makes that the skybox on each frame.
 */
#include "scenery/effects/day_night_test.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/render_settings.h"

namespace keld {

void DayNightTest::Update() {
    if (!debugTest) return;
    // Cleared first, so one setting of the flag starts one blend, not one per frame.
    debugTest = false;
    StartCoroutine(ChangeSkybox());
}

Routine DayNightTest::ChangeSkybox() {
    if (!daySkybox || !nightSkybox) {
        Warn(gameObject()->name, "needs both sky materials");
        co_return;
    }
    auto sky = std::make_shared<Material>();
    sky->name = daySkybox->name;
    sky->shader = daySkybox->shader;
    // At 0.25 s a frame, the blends shown are 0, 0.25, 0.5 and 0.75.
    for (float t = 0.0f; t < 1.0f; t += Time::deltaTime()) {
        sky->Lerp(*daySkybox, *nightSkybox, t);
        RenderSettings::skybox = sky;
        co_yield nullptr;
    }
}

KELD_REGISTER(DayNightTest, Behaviour)
    .Field("daySkybox", &DayNightTest::daySkybox)
    .Field("nightSkybox", &DayNightTest::nightSkybox)
    .Field("debugTest", &DayNightTest::debugTest)
    .Method("ChangeSkybox", &DayNightTest::ChangeSkybox);

}  // namespace keld
