/*
 * Turns towards the player in LateUpdate while a separate coroutine pulses the iris. If either
 * reference is missing at Start, the pulse is not started.
 */
#include "scenery/effects/eye.h"

#include "platform/log.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/tween.h"

namespace keld {

void Eye::Start() {
    if (!player || !iris) {
        Warn(gameObject()->name, "needs its player and its iris; it stays still");
        return;
    }
    StartCoroutine(irisChange());
}

void Eye::LateUpdate() {
    if (!player || !iris) return;
    transform()->LookAt(player.get());
    const Vector3 e = transform()->eulerAngles();
    transform()->SetEulerAngles(Vector3(e.x, e.y, 0.0f));
}

Routine Eye::irisChange() {
    while (iris) {
        const int s = Random::Engine().Range(5, 8);  // 5 to 7
        Tween::ScaleTo(iris->gameObject(), {.to = Vector3(1.2f), .time = 2.0f});
        // With s = 5 the waits are 2.5 s and 5 s, both longer than the 2 s tween, so each scaling
        // has time to end before the next begins.
        co_yield WaitForSeconds(static_cast<float>(s) / 2.0f);
        // The iris may have gone during the wait.
        if (!iris) break;
        Tween::ScaleTo(iris->gameObject(), {.to = Vector3(1.0f), .time = 2.0f});
        co_yield WaitForSeconds(static_cast<float>(s));
    }
}

KELD_REGISTER(Eye, Behaviour)
    .Field("player", &Eye::player)
    .Field("iris", &Eye::iris)
    .Method("irisChange", &Eye::irisChange);

}  // namespace keld
