#pragma once
// Signs and landmarks: clickable dressing that tells the player something.
// A sign shows its own text (the authored token " enter " breaks the line),
// as a hub message when it knows the hub, on the hint panel otherwise; a
// landmark shows one fixed line of lore on the hub.
#include <string>

#include "frame/interactable_object.h"

namespace keld {

class GameController;

class Sign : public InteractableObject {
public:
    static constexpr float kHubSeconds = 6.0f;

    Ref<GameController> gameScript;
    std::string title;
    std::string description;  // written by the dice board once its game is won

    void Interact() override;
    // `description` with each " enter " as a line break.
    std::string Text() const;
};

class Landmarks : public InteractableObject {
public:
    static constexpr const char* kLore = "A landmark belonging to the past of the vorrel,\nperhaps!";
    static constexpr float kHubSeconds = 3.0f;

    Ref<GameController> gameController;

    void Start() override;
    void Interact() override;
};

}  // namespace keld
