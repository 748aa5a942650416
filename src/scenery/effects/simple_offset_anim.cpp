/*
 * Start finds the material and its present offset, and Update moves that offset on each frame;
 * without a material Update does nothing.
 */
#include "scenery/effects/simple_offset_anim.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

void SimpleOffsetAnim::Start() {
    // Any saved reference is dropped, and only direct children are searched; the first match wins.
    objWithMat = nullptr;
    for (Transform* child : transform()->children())
        if (child->gameObject()->name == "Mesh") {
            objWithMat = child;
            break;
        }
    Renderer* r = objWithMat ? objWithMat->gameObject()->GetComponent<Renderer>() : nullptr;
    mat_ = r ? r->material() : nullptr;
    if (!mat_) {
        Warn(gameObject()->name, "no child \"Mesh\" with a material; nothing scrolls");
        return;
    }
    // Scrolling goes on from the material's own offset, so there is no jump at the start.
    _texOffset = mat_->mainTextureOffset;
    animSpeed = 0.1f;
}

void SimpleOffsetAnim::Update() {
    if (!mat_) return;
    _texOffset.y += animSpeed * Time::deltaTime();
    mat_->mainTextureOffset = _texOffset;
}

KELD_REGISTER(SimpleOffsetAnim, Behaviour)
    .Field("animSpeed", &SimpleOffsetAnim::animSpeed)
    .Field("objWithMat", &SimpleOffsetAnim::objWithMat)
    .Field("_texOffset", &SimpleOffsetAnim::_texOffset);

}  // namespace keld
