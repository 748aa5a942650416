#include "areas/fire/meteorite_puzzle.h"

#include "platform/registry.h"

namespace keld {

Ref<MeteoritePuzzle> MeteoritePuzzle::Instance;

void MeteoritePuzzle::Awake() {
    Instance = this;
    current = this;
}

void MeteoritePuzzle::HitExitButton(GameObject* /*button*/) { insideCannon = false; }

KELD_REGISTER(MeteoritePuzzle, Behaviour)
    .Field("isFixed", &MeteoritePuzzle::isFixed)
    .Field("insideCannon", &MeteoritePuzzle::insideCannon);

}  // namespace keld
