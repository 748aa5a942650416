#pragma once
// The map on a page of the quest book. It shows a marker for the player,
// fills in the map pieces the player has found, carries an icon for every
// world item that registers itself and is not in the bag yet, and switches
// named state icons whose on/off states are saved.
//
// World objects are placed by their world x and z: map position =
// (x, z) * conversionMultiplier + xzOffset. A map object stands in for the
// canvas's rectangle transforms: an anchored position is the local x and y.
#include <string>
#include <vector>

#include "platform/mathf.h"
#include "platform/registry.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

namespace keld {

struct MapPiece {
    KELD_RECORD;
    std::string name;          // matched by a pickup's mapPieceName
    Ref<GameObject> mapPiece;  // the piece's image, hidden until found
};

class Map : public Behaviour {
public:
    // The grid that ParentRectBaseOnpositions lays out: three by three
    // pieces of 280 map units around the map's centre.
    static constexpr float kCell = 140.0f;
    static constexpr float kEdge = 420.0f;

    Ref<Transform> player;
    Ref<Transform> playerOnMap;  // the player marker
    float conversionMultiplier = 1.0f;
    Vector2 xzOffset{0.0f};
    std::vector<MapPiece> mapPieces;
    Ref<Image> itemTemplate;
    std::vector<Ref<GameObject>> stateChangingImages;  // named state icons
    std::vector<bool> stateOfChangingImages;           // one per state icon; saved
    bool debugUpdateLive = false;
    Vector2 convertedPosition{0.0f};
    std::vector<Ref<Image>> items;  // the item icons on the map now

    void Start() override;
    void OnEnable() override;
    void Update() override;

    void ChangeImageActiveState(const std::string& imageName, bool state);
    void EnableMapPiece(const std::string& pieceName);
    void EnableMapItem(const std::string& itemName, Transform* parent, const Vector2& xzPosition);
    void DisableMapItem(const std::string& itemName);
    // The transform of the piece whose grid cell holds the world point (x, z);
    // the map's own on a boundary or outside the grid.
    Transform* ParentRectBaseOnpositions(const Vector2& XZpositions);
    void UpdateMap();

    Vector2 MapPosition(const Vector2& xz) const { return xz * conversionMultiplier + xzOffset; }

private:
    // One state per icon: a shorter list (a save from before icons were
    // added) is filled with the icons' own states.
    void FitStatesToIcons();
};

// Lays the map out while the scene is edited; nothing at run time.
class EditorMapHelper : public Behaviour {
public:
    Ref<Map> questbookMap;
    SpriteRef waypointIcon, vaseIcon, chestIcon, itemIcon, mapPieceIcon, coinBagIcon;
    std::vector<std::string> namesOfItemsToShow;
};

// Anchored position of a map object (its local x and y).
void SetAnchoredPosition(Transform& rect, const Vector2& position);
Vector2 AnchoredPosition(const Transform& rect);

}  // namespace keld
