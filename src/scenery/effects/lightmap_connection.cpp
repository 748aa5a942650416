/*
 * Start copies a lightmap index and scale-offset onto the object's own renderer once; AddData and
 * AddRendererConnection only fill the fields it reads, so they must run before it to have an
 * effect.
 */
#include "scenery/effects/lightmap_connection.h"

#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

void LightmapConnection::Start() {
    Renderer* own = GetComponent<Renderer>();
    if (!own) {
        Warn(gameObject()->name, "no renderer of its own");
        return;
    }
    // An override asked for but not set falls through to the connection.
    const Renderer* from = useoverrideObject && overrideObject ? overrideObject.get()
                           : connectedRenderer                  ? connectedRenderer.get()
                                                                : nullptr;
    // Both values come from the same source, so an index is never paired with another renderer's
    // scale-offset.
    own->lightmapIndex = from ? from->lightmapIndex : lightmapIndex;
    own->lightmapScaleOffset = from ? from->lightmapScaleOffset : lightmapScaleOffset;
}

// These values are the last resort: Start ignores them while a connected renderer, or an override
// in use, is set.
void LightmapConnection::AddData(int index, const glm::vec4& scaleOffset) {
    lightmapIndex = index;
    lightmapScaleOffset = scaleOffset;
}

void LightmapConnection::AddRendererConnection(Renderer* r) { connectedRenderer = r; }

KELD_REGISTER(LightmapConnection, Behaviour)
    .Field("useoverrideObject", &LightmapConnection::useoverrideObject)
    .Field("overrideObject", &LightmapConnection::overrideObject)
    .Field("connectedRenderer", &LightmapConnection::connectedRenderer)
    .Field("lightmapIndex", &LightmapConnection::lightmapIndex)
    .Field("lightmapScaleOffset", &LightmapConnection::lightmapScaleOffset)
    .Method("AddRendererConnection", &LightmapConnection::AddRendererConnection);

}  // namespace keld
