#include "areas/creatures/orb_fragment.h"

#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/render.h"

namespace keld {

void OrbFragment::HasMagnet(bool hasMagnet) {
    if (auto* mesh = GetComponent<MeshRenderer>()) mesh->enabled = hasMagnet;
    if (auto* col = GetComponent<Collider>()) col->SetEnabled(hasMagnet);
}

KELD_REGISTER(OrbFragment, WorldItem);

}  // namespace keld
