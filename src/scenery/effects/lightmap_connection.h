#pragma once
// Gives its renderer a baked lightmap index and scale-offset when it
// starts: from the override renderer, else from the connected renderer,
// else its own fields.
#include <glm/glm.hpp>

#include "platform/render.h"
#include "platform/scene_object.h"

namespace keld {

class LightmapConnection : public Behaviour {
public:
    bool useoverrideObject = false;
    Ref<Renderer> overrideObject;
    Ref<Renderer> connectedRenderer;
    int lightmapIndex = -1;
    glm::vec4 lightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};

    void Start() override;
    // For the authoring tool that fills the fields.
    void AddData(int index, const glm::vec4& scaleOffset);
    void AddRendererConnection(Renderer* r);
};

}  // namespace keld
