#pragma once
// The tooltip of one icon in the open bag: while the pointer rests on the
// icon the hint panel shows the entry's title and description. The torn
// paper's icon also shows its riddle when pressed, and an icon may show its
// count.
#include <string>

#include "frame/clickable.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

namespace keld {

class InventoryController;
struct InventoryItem;

class ItemHintButton : public Clickable {
public:
    Ref<GameObject> hintObj;  // the hint panel
    int inventoryItemNumber = 0;
    // The entry at `inventoryItemNumber`, owned by the bag's list; taken
    // again before each use, null when the index is outside the list.
    InventoryItem* invItem = nullptr;
    Ref<Text> itemName;         // child 0 of the panel
    Ref<Text> itemDescription;  // child 1 of the panel
    Ref<TextMesh> itemAmountDisplay;  // child 0 of the icon unless set
    bool showItemAmount = false;

    void OnEnable() override;
    void Start() override;

    void OnPointerEnter() override;
    void OnPointerExit() override;
    void OnPointerDown() override;

    // The riddle lines of the first `count` torn pieces, one per line; empty
    // for a count outside 1 to 5.
    static std::string TornPaperMessage(int count);

private:
    InventoryItem* TakeEntry();
    void SetPanelScale(float scale);

    Ref<InventoryController> inventory_;
};

}  // namespace keld
