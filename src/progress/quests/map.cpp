/*
 * Turns world x and z into positions on a flat map and manages what is drawn there. The player
 * marker is placed again when the map is enabled, and in every frame while `debugUpdateLive` is
 * set. Item icons are copies of one template, and the item name plus "Icon" is the key by which
 * they are found again for removal. State icons keep their on/off values in a parallel list, which
 * Start and ChangeImageActiveState first bring to at least the icons' length.
 */
#include "progress/quests/map.h"

#include "platform/log.h"

namespace keld {

void SetAnchoredPosition(Transform& rect, const Vector2& position) {
    // Only x and y are written, so the object keeps its own local depth.
    rect.localPosition.x = position.x;
    rect.localPosition.y = position.y;
}

Vector2 AnchoredPosition(const Transform& rect) { return Vector2(rect.localPosition.x, rect.localPosition.y); }

void Map::Start() {
    // This must come before the loop, which indexes the states by icon position and would read
    // past the end of a shorter list.
    FitStatesToIcons();
    for (std::size_t i = 0; i < stateChangingImages.size(); ++i) {
        GameObject* icon = stateChangingImages[i].get();
        if (icon && icon->activeSelf() != stateOfChangingImages[i]) icon->SetActive(stateOfChangingImages[i]);
    }
}

void Map::FitStatesToIcons() {
    // Counting from the current end keeps the saved states: with five icons and three states, only
    // entries 3 and 4 are added. An empty icon slot still gets an entry, false, so that the
    // indices stay aligned.
    for (std::size_t i = stateOfChangingImages.size(); i < stateChangingImages.size(); ++i) {
        const GameObject* icon = stateChangingImages[i].get();
        stateOfChangingImages.push_back(icon && icon->activeSelf());
    }
}

void Map::OnEnable() { UpdateMap(); }

void Map::Update() {
    if (debugUpdateLive) UpdateMap();
}

void Map::UpdateMap() {
    if (!player || !playerOnMap) return;
    const Vector3 at = player->position();
    // The offset is left out of `convertedPosition` and added only for the marker. With a
    // multiplier of 2 and an offset of (10, -5), a player at x 30, z 40 gives (60, 80) and a
    // marker at (70, 75).
    convertedPosition = Vector2(at.x, at.z) * conversionMultiplier;
    SetAnchoredPosition(*playerOnMap, convertedPosition + xzOffset);
}

// Switches the first icon of that name and records the state, so that Start applies the same value
// later. An unknown name changes nothing.
void Map::ChangeImageActiveState(const std::string& imageName, bool state) {
    FitStatesToIcons();
    for (std::size_t i = 0; i < stateChangingImages.size(); ++i) {
        GameObject* icon = stateChangingImages[i].get();
        if (!icon || icon->name != imageName) continue;
        icon->SetActive(state);
        stateOfChangingImages[i] = state;
        return;
    }
}

void Map::EnableMapPiece(const std::string& pieceName) {
    for (const MapPiece& piece : mapPieces)
        if (piece.name == pieceName && piece.mapPiece) piece.mapPiece->SetActive(true);
}

void Map::EnableMapItem(const std::string& itemName, Transform* parent, const Vector2& xzPosition) {
    if (!itemTemplate) {
        Warn(*this, "no item icon template; " + itemName + " gets no icon");
        return;
    }
    GameObject* copy = Instantiate(itemTemplate->gameObject(), transform()->position(), transform()->rotation(), transform());
    copy->name = itemName + "Icon";
    // Placed while the copy is still a child of the map, because MapPosition gives map
    // coordinates; under a piece, local x and y would count from that piece instead.
    SetAnchoredPosition(*copy->transform(), MapPosition(xzPosition));
    // Without a piece to go under, the icon stays under the map.
    if (parent) copy->transform()->SetParent(parent);
    items.emplace_back(copy->GetComponent<Image>());
}

void Map::DisableMapItem(const std::string& itemName) {
    const std::string iconName = itemName + "Icon";
    for (auto it = items.begin(); it != items.end(); ++it) {
        Image* icon = it->get();
        if (!icon || icon->gameObject()->name != iconName) continue;
        Destroy(icon->gameObject());
        // Erasing invalidates the iterator, so the loop must end here. One call removes one icon,
        // the oldest of that name.
        items.erase(it);
        return;
    }
}

Transform* Map::ParentRectBaseOnpositions(const Vector2& XZpositions) {
    const Vector2 p = MapPosition(XZpositions);
    Log("Map position " + std::to_string(p.x) + ", " + std::to_string(p.y));
    // Column by x, row by y (top row first); strict bounds on every side.
    const auto band = [](float v) -> int {
        if (v > -kEdge && v < -kCell) return 0;
        if (v > -kCell && v < kCell) return 1;
        if (v > kCell && v < kEdge) return 2;
        return -1;
    };
    const int column = band(p.x);
    const int rowFromBottom = band(p.y);
    if (column < 0 || rowFromBottom < 0) return transform();
    // Pieces must be listed left to right, top row first. A map point of (200, -300) gives column
    // 2 and row 0 from the bottom, so index (2 - 0) * 3 + 2 = 8, the last piece; (-200, 300) gives
    // index 0. A coordinate of exactly 140 fits no band and has already returned the map itself.
    const std::size_t index = static_cast<std::size_t>((2 - rowFromBottom) * 3 + column);
    if (index >= mapPieces.size() || !mapPieces[index].mapPiece) {
        Warn(*this, "no map piece " + std::to_string(index) + " in the grid; the icon stays under the map");
        return transform();
    }
    return mapPieces[index].mapPiece->transform();
}

KELD_REGISTER(MapPiece, void).Field("name", &MapPiece::name).Field("mapPiece", &MapPiece::mapPiece);

KELD_REGISTER(Map, Behaviour)
    .Field("player", &Map::player)
    .Field("playerOnMap", &Map::playerOnMap)
    .Field("conversionMultiplier", &Map::conversionMultiplier)
    .Field("xzOffset", &Map::xzOffset)
    .Field("mapPieces", &Map::mapPieces)
    .Field("itemTemplate", &Map::itemTemplate)
    .Field("stateChangingImages", &Map::stateChangingImages)
    .Field("stateOfChangingImages", &Map::stateOfChangingImages)
    .Field("debugUpdateLive", &Map::debugUpdateLive)
    .Method("EnableMapPiece", &Map::EnableMapPiece)
    .Method("DisableMapItem", &Map::DisableMapItem)
    .Method("UpdateMap", &Map::UpdateMap);

KELD_REGISTER(EditorMapHelper, Behaviour)
    .Field("questbookMap", &EditorMapHelper::questbookMap)
    .Field("waypointIcon", &EditorMapHelper::waypointIcon)
    .Field("vaseIcon", &EditorMapHelper::vaseIcon)
    .Field("chestIcon", &EditorMapHelper::chestIcon)
    .Field("itemIcon", &EditorMapHelper::itemIcon)
    .Field("mapPieceIcon", &EditorMapHelper::mapPieceIcon)
    .Field("coinBagIcon", &EditorMapHelper::coinBagIcon)
    .Field("namesOfItemsToShow", &EditorMapHelper::namesOfItemsToShow);

}  // namespace keld
