/*
 * Adds to a running offset every frame and writes it to one named texture of the renderer's
 * material.
 */
#include "scenery/effects/uv_anim.h"

#include "platform/engine.h"
#include "platform/registry.h"

namespace keld {

void UVAnim::Awake() { rd = GetComponent<Renderer>(); }

void UVAnim::Update() {
    const float dt = Time::deltaTime();
    // The offset grows even while there is no renderer or material to take it.
    dir += Vector2(dt * speed * Direction.x, dt * speed * Direction.y);
    if (rd)
        if (MaterialRef m = rd->material()) m->SetTextureOffset("_Layer1Tex", dir);
}

KELD_REGISTER(UVAnim, Behaviour)
    .Field("rd", &UVAnim::rd)
    .Field("dir", &UVAnim::dir)
    .Field("Direction", &UVAnim::Direction)
    .Field("speed", &UVAnim::speed);

}  // namespace keld
