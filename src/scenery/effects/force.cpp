/*
 * Answers a click by pushing the object's rigid body against its own forward direction with a
 * force of 600 and switching on its gravity.
 */
#include "scenery/effects/force.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace keld {

void Force::OnMouseDown() {
    Rigidbody* body = GetComponent<Rigidbody>();
    if (!body) {
        Warn(gameObject()->name, "no Rigidbody to push");
        return;
    }
    body->AddForce(-transform()->forward() * 600.0f, ForceMode::Force);
    body->useGravity = true;
}

KELD_REGISTER(Force, Behaviour).Method("OnMouseDown", &Force::OnMouseDown);

}  // namespace keld
