#pragma once
// Recording stand-ins for text and world-space UI: 3D text meshes, canvas
// texts and images, canvas groups and buttons.
#include <memory>
#include <string>

#include "platform/events.h"
#include "platform/graphic.h"
#include "platform/registry.h"

namespace keld {

// A 3D text in the world.
class TextMesh : public Component {
public:
    std::string text;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float characterSize = 1.0f;
    int fontSize = 0;
};

// A picture asset, known by name.
struct Sprite {
    KELD_RECORD;
    std::string name;
};
using SpriteRef = std::shared_ptr<Sprite>;

// Text on a world-space canvas.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
};

// An image on a world-space canvas.
class Image : public Graphic {
public:
    SpriteRef sprite;
    float fillAmount = 1.0f;
};

// Fades and gates a whole canvas.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

class Canvas : public Behaviour {
public:
    int sortingOrder = 0;
};

// The tints of a button's states and the time of a change between them.
struct ColorBlock {
    KELD_RECORD;
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
};

class Button : public Behaviour {
public:
    bool interactable = true;
    SceneEvent onClick;
    // The graphic the button tints (its image).
    Ref<Graphic> targetGraphic;
    ColorBlock colors;
};

// An on/off switch on a canvas. SetIsOn raises onValueChanged with the new
// state when it changes; setting `isOn` directly raises nothing.
class Toggle : public Behaviour {
public:
    bool isOn = false;
    bool interactable = true;
    SceneEvent onValueChanged;

    void SetIsOn(bool on);
};

}  // namespace keld
