/*
 * Registers the sprite and its tint as fields by name.
 */
#include "platform/sprite_renderer.h"

namespace keld {

KELD_REGISTER(SpriteRenderer, Renderer).Field("sprite", &SpriteRenderer::sprite).Field("color", &SpriteRenderer::color);

}  // namespace keld
