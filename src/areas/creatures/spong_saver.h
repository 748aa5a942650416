#pragma once
// A sponge's lasting state while it is in the bag: its shown name and
// description, wet or dry, and its colour as "#RRGGBBAA".
#include <string>

#include "platform/mathf.h"
#include "platform/render.h"
#include "platform/scene_object.h"

namespace keld {

class InventoryController;
struct InventoryItem;
class SpongeW;

class SpongSaver : public Behaviour {
public:
    Ref<Renderer> rendererS;
    std::string colorHex;
    std::string spongName;
    std::string spongDescription;
    Ref<SpongeW> spongeScript;
    Ref<InventoryController> inventoryScript;
    InventoryItem* inventoryItem = nullptr;
    Color spongeColor = Color::white;
    bool isWet = false;

    void Start() override;
    void SetSpong(InventoryItem* item, Color color);
    void ResetSpong(InventoryItem* item, Color color);
    void setColorAnDesc();

private:
    void ShowWetLook(bool on);
};

}  // namespace keld
