#include "scenery/effects/parabola.h"

#include "platform/log.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/tween.h"

namespace keld {

void Parabola::Start() { Throw(); }

void Parabola::Throw() {
    if (!(lobTime > 0.0f)) {
        // No time to fly: land at once.
        if (Target) transform()->SetPosition(Target->position());
        Destroy();
        return;
    }
    const float half = lobTime / 2.0f;

    // 1. Spin: two to four whole turns about the vertical axis.
    const int turns = Random::Engine().Range(2, 5);
    if (Transform* spinner = transform()->GetChild(0))
        Tween::RotateBy(spinner->gameObject(), {.by = Vector3(0.0f, 360.0f * static_cast<float>(turns), 0.0f),
                                                .time = lobTime});
    else
        Warn(gameObject()->name, "no child to spin");

    // 2-3. Rise and fall of the core; the two relative moves add up to nothing.
    if (Core) {
        Tween::MoveBy(Core.get(), {.by = Vector3(0.0f, lobHeight, 0.0f), .time = half, .easeType = "easeOutQuad",
                                   .isLocal = true});
        Tween::MoveBy(Core.get(), {.by = Vector3(0.0f, -lobHeight, 0.0f), .time = half, .delay = half,
                                   .easeType = "easeInCubic", .isLocal = true});
    } else {
        Warn(gameObject()->name, "no Core; the flight stays flat");
    }

    // 4. Glide straight to the target.
    if (Target)
        Tween::MoveTo(gameObject(), {.to = Target->position(), .time = lobTime, .easeType = "linear"});
    else
        Warn(gameObject()->name, "no Target; it lands where it is");

    // 5. A fade that only times the flight, and ends it.
    Tween::ColorTo(gameObject(), {.time = lobTime, .onComplete = "Destroy"});
}

void Parabola::Destroy() { ::keld::Destroy(gameObject()); }

void Parabola::ResetRotation() {
    Transform* child = transform()->GetChild(0);
    Transform* inner = child ? child->GetChild(0) : nullptr;
    if (!inner) {
        Warn(gameObject()->name, "no child of its first child to turn");
        return;
    }
    inner->Rotate(Vector3(90.0f, 0.0f, -90.0f), Space::Self);
}

KELD_REGISTER(Parabola, Behaviour)
    .Field("lobHeight", &Parabola::lobHeight)
    .Field("lobTime", &Parabola::lobTime)
    .Field("Core", &Parabola::Core)
    .Field("Target", &Parabola::Target)
    .Method("Throw", &Parabola::Throw)
    .Method("Destroy", &Parabola::Destroy)
    .Method("ResetRotation", &Parabola::ResetRotation);

}  // namespace keld
