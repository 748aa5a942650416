/*
 * Steps the global eye texture scale on pad presses and reports each change through the game
 * controller, if there is one.
 */
#include "frame/render_scale_target.h"

#include <sstream>

#include "frame/game_controller.h"
#include "platform/headset.h"
#include "platform/registry.h"
#include "platform/render_settings.h"

namespace keld {

void RenderScaleTarget::Start() {
    // A controller set in content is kept; the search only fills a gap.
    if (!gameScript) gameScript = FindObjectOfType<GameController>();
}

void RenderScaleTarget::Update() {
    HeadsetInput::Update();
    // A reference to the setting itself, so each step below takes effect without a write back.
    float& scale = XRSettings::eyeTextureResolutionScale;
    bool changed = false;
    if (HeadsetInput::GetDown(HeadsetButton::PadUp) && scale < 1.0f) {
        scale += 0.1f;
        changed = true;
    } else if (HeadsetInput::GetDown(HeadsetButton::PadDown) && scale > 0.1f) {
        scale -= 0.1f;
        changed = true;
    }
    if (!changed) return;
    std::ostringstream text;
    text << "Changed to " << scale;
    if (gameScript) gameScript->ShowMessage(text.str());
}

// The runtime samples its input for the physics step by itself.
void RenderScaleTarget::FixedUpdate() { HeadsetInput::Update(); }

KELD_REGISTER(RenderScaleTarget, Behaviour).Field("gameScript", &RenderScaleTarget::gameScript);

}  // namespace keld
