/*
 * Start launches one routine that keeps writing a time-based offset to the material until `mat` is
 * cleared.
 */
#include "scenery/effects/simple_material_animation.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

void SimpleMaterialAnimation::Start() {
    if (!mat) {
        Warn(gameObject()->name, "no mat; nothing scrolls");
        return;
    }
    StartCoroutine(MaterialAnimation());
}

Routine SimpleMaterialAnimation::MaterialAnimation() {
    // `mat` is tested again after each wait, so clearing it ends the routine.
    while (mat) {
        // In double time, so the offset keeps its precision in a long session.
        const double t = Engine::Current().time();
        // Worked out from the total time, not added up, so uneven waits cause no drift: speed 0.5
        // at 10 s gives 5.
        offset = Vector2(static_cast<float>(xSpeed * t), static_cast<float>(ySpeed * t));
        mat->mainTextureOffset = offset;
        co_yield WaitForSeconds(0.03f);
    }
}

KELD_REGISTER(SimpleMaterialAnimation, Behaviour)
    .Field("mat", &SimpleMaterialAnimation::mat)
    .Field("xSpeed", &SimpleMaterialAnimation::xSpeed)
    .Field("ySpeed", &SimpleMaterialAnimation::ySpeed)
    .Field("offset", &SimpleMaterialAnimation::offset)
    .Method("MaterialAnimation", &SimpleMaterialAnimation::MaterialAnimation);

}  // namespace keld
