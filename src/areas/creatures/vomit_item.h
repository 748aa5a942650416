#pragma once
// A puddle of the vomit plant's vomit. It spreads for 7 s and sinks away
// from 15 s on; a sponge in the hand takes its colour up, mixing cyan with
// red into purple and cyan with yellow into green.
#include <string>

#include "frame/interactable_object.h"
#include "platform/mathf.h"
#include "platform/render.h"

namespace keld {

class GameController;
class InventoryController;
class SpongSaver;
struct InventoryItem;

class VomitItem : public InteractableObject {
public:
    Ref<GameController> gameScript;
    Color vomitColor = Color::white;
    Color PurpleColor = Color::white;
    Color GreenColor = Color::white;
    Ref<ParticleSystem> bigDrop;
    InventoryItem* inventoryItem = nullptr;  // the entry of the sponge being filled

    void setVomitProperty(const Vector3& vomitTraget, const std::string& mesh, const Color& color);
    void Start() override;
    void Interact() override;
    // Sinks the puddle into the ground and removes it.
    void Destroy();
    void SetColorParticleAndPlay(ParticleSystem* ps);
    // The colour of the sponge in the hand.
    Color spongColor() const;
    // The saver of the sponge being filled.
    SpongSaver* spongSaver() const;

    // The colour a sponge of colour `sponge` holds after taking up `vomit`.
    static Color Mixed(const Color& sponge, const Color& vomit, const Color& purple, const Color& green);

private:
    void Say(const std::string& text, float seconds);
    Ref<InventoryController> bag_;
};

}  // namespace keld
