/*
 * Takes a prop from its pool, places it, solves its arc and hands the result to its ThrownObject.
 * After a successful throw the prop returns itself when its time is up; only a failed one is
 * returned here. TestThrow fills the same struct from the hand's area.
 */
#include "areas/creatures/thrown_offering.h"

#include "areas/creatures/ballistic_trajectory.h"
#include "areas/creatures/thrown_object.h"
#include "platform/log.h"
#include "platform/engine.h"
#include "platform/pool.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

ThrowOffering::Flight ThrowOffering::Throw() const {
    // 1. A prop from the pool.
    GameObject* prop = ObjectPool::Take(poolKey);
    if (!prop) return {};

    // 2. Placed, in its look.
    Transform* t = prop->transform();
    t->SetPosition(start);
    if (rotation) t->SetRotation(*rotation);
    if (scale) t->localScale = Vector3(*scale);
    if (color) {
        if (Renderer* r = prop->GetComponent<Renderer>())
            if (MaterialRef m = r->material()) m->color = *color;
    }

    // 3. The arc.
    ThrownObject* flight = prop->GetComponent<ThrownObject>();
    // Solved from the placed position, so this has to follow SetPosition. The last argument is an
    // absolute height: target.y 2 with arcHeight 3 passes 5.
    const BallisticTrajectory::LateralArc arc =
        BallisticTrajectory::solve_ballistic_arc_lateral(t->position(), lateralSpeed, target, target.y + arcHeight);
    if (!arc.ok || !flight) {
        Warn(poolKey, !flight ? "the prop has no ThrownObject; it goes back to its pool"
                              : "no arc reaches the target; the prop goes back to its pool");
        // Throw was not called, so no delayed return is pending and the prop must go back here.
        ObjectPool::Return(poolKey, prop);
        return {};
    }

    // 4. Off it goes.
    Log(std::to_string(arc.gravity));
    flight->Throw(arc.fire_velocity, arc.gravity, arc.time);
    // The pointer is for use within arc.time seconds; later the prop is back in its pool.
    return {arc.time, prop};
}

void ThrowOffering::TestThrow(bool debugFire, float& lastThrowTime, InventoryController* bag, const std::string& poolKey,
                              Transform* target, float lateralSpeed, float arcHeight) {
    if (!debugFire || Time::time() - lastThrowTime <= 0.25f) return;
    // Stamped before the area and target are tested, so a try without them also waits.
    lastThrowTime = Time::time();
    Transform* area = bag ? bag->GetSelectedItemAreaTranform() : nullptr;
    if (!area || !target) return;
    ThrowOffering t;
    t.poolKey = poolKey;
    t.start = area->position();
    t.rotation = area->rotation();
    t.target = target->position();
    t.lateralSpeed = lateralSpeed;
    t.arcHeight = arcHeight;
    t.Throw();
}

}  // namespace keld
