/*
 * Cross-casts the scene's behaviours, so a seat must derive from Behaviour as well.
 */
#include "frame/cannon_exit.h"

namespace keld {

CannonExit* CannonExit::Find() {
    for (Behaviour* b : FindObjectsOfType<Behaviour>())
        if (auto* exit = dynamic_cast<CannonExit*>(b); exit && b->isActiveAndEnabled()) return exit;
    return nullptr;
}

}  // namespace keld
