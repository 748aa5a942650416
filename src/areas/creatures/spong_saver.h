#pragma once
// A sponge's lasting state while it is in the bag: its shown name and
// description, wet or dry, and its colour as "#RRGGBBAA".
#include <string>

#include "platform/mathf.h"
#include "platform/render.h"
#include "platform/scene_object.h"
#include "progress/save/keld_save_manager.h"

namespace keld {

class InventoryController;
struct InventoryItem;
class SpongeW;

// The bag-object names of the sponges, in the order the hand is tested.
inline constexpr const char* kSpongeNames[] = {"Sponge", "Sponge1", "Sponge2"};
// The name of the sponge in the hand, or null when the hand holds none.
const char* SpongeInHand(const InventoryController* bag);
// The material colour of the first renderer on `go` or below it; white without one.
Color IconColor(GameObject* go);

class SpongSaver : public Behaviour, public AppliesSavedFields {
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

    // The saver of a sponge's bag entry: on the first child of the entry's object.
    static SpongSaver* Of(const InventoryItem* entry);

    void Start() override;
    // The saved state shows at once after a load, though the bag is closed.
    void ApplySavedFields() override;
    void SetSpong(InventoryItem* item, Color color);
    void ResetSpong(InventoryItem* item, Color color);
    void setColorAnDesc();

private:
    void ShowWetLook(bool on);
};

}  // namespace keld
