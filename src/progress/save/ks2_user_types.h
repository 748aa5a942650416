#pragma once
// The save-file adapters of the game's own record types. Each writes its
// record's fields back to back, in a fixed order, and reads them back in the
// same order; its records are tagged with the hash of its type name. Only
// the listed fields are stored: a record read into an existing one keeps
// every other field as it was.
//
// The save manager uses the conversation and bag-entry adapters; the other
// three are registered for any record of their type.
#include <string_view>

#include "platform/object.h"
#include "platform/save_types.h"
#include "platform/scene_object.h"
#include "progress/characters/save_conversation.h"
#include "progress/inventory/inventory_item.h"
#include "progress/inventory/world_item.h"
#include "progress/save/keld_save_object.h"

namespace keld {

// variableName, variableType, variableValue, variableScript.
class KS2UserType_KeldSaveObject : public SaveTypeAdapter<KeldSaveObject> {
public:
    std::string_view TypeName() const override { return "KeldSaveObject"; }
    void Write(const KeldSaveObject& data, SaveFieldWriter& writer) const override;
    using SaveTypeAdapter<KeldSaveObject>::Read;
    void Read(SaveFieldReader& reader, KeldSaveObject& c) const override;
};

// finishedHostSpeak, finishedRewardItems, finishedPlayerSpeak, finishedTakenItems.
class KS2UserType_SaveConversation : public SaveTypeAdapter<SaveConversation> {
public:
    std::string_view TypeName() const override { return "SaveConversation"; }
    void Write(const SaveConversation& data, SaveFieldWriter& writer) const override;
    using SaveTypeAdapter<SaveConversation>::Read;
    void Read(SaveFieldReader& reader, SaveConversation& c) const override;
};

// A scene object, by its name. Reading a new record makes a new, empty
// scene object with that name.
class KS2UserType_SceneObject : public SaveTypeAdapter<Ref<GameObject>> {
public:
    std::string_view TypeName() const override { return "GameObject"; }
    void Write(const Ref<GameObject>& data, SaveFieldWriter& writer) const override;
    Ref<GameObject> Read(SaveFieldReader& reader) const override;
    void Read(SaveFieldReader& reader, Ref<GameObject>& c) const override;
};

// inInventory.
class KS2UserType_WorldItem : public SaveTypeAdapter<WorldItem> {
public:
    std::string_view TypeName() const override { return "WorldItem"; }
    void Write(const WorldItem& data, SaveFieldWriter& writer) const override;
    using SaveTypeAdapter<WorldItem>::Read;
    void Read(SaveFieldReader& reader, WorldItem& c) const override;
};

// hasItem, numberOfItems. Names, titles, descriptions and icons come from the scene.
class KS2UserType_InventoryItem : public SaveTypeAdapter<InventoryItem> {
public:
    std::string_view TypeName() const override { return "InventoryItem"; }
    void Write(const InventoryItem& data, SaveFieldWriter& writer) const override;
    using SaveTypeAdapter<InventoryItem>::Read;
    void Read(SaveFieldReader& reader, InventoryItem& c) const override;
};

}  // namespace keld
