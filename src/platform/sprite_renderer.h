#pragma once
// Draws one picture in the world, tinted by a colour (icons and signs).
#include "platform/render.h"
#include "platform/ui.h"

namespace keld {

class SpriteRenderer : public Renderer {
public:
    SpriteRef sprite;
    Color color = Color::white;
};

}  // namespace keld
