/*
 * Moves five kinds of record between memory and the stream of save fields. The calls pass values
 * without field names, so position alone ties a value to its field, and each Write and its Read
 * have to change together. The readers assign straight into the record they are given; only the
 * one that makes a new scene object looks at the reader's state afterwards. The static objects at
 * the end hook the adapters up.
 */
#include "progress/save/ks2_user_types.h"

#include "platform/engine.h"

namespace keld {

void KS2UserType_KeldSaveObject::Write(const KeldSaveObject& data, SaveFieldWriter& writer) const {
    writer.WriteString(data.variableName);
    writer.WriteString(data.variableType);
    writer.WriteString(data.variableValue);
    writer.WriteString(data.variableScript);
}

void KS2UserType_KeldSaveObject::Read(SaveFieldReader& reader, KeldSaveObject& c) const {
    c.variableName = reader.ReadString();
    c.variableType = reader.ReadString();
    c.variableValue = reader.ReadString();
    c.variableScript = reader.ReadString();
}

void KS2UserType_SaveConversation::Write(const SaveConversation& data, SaveFieldWriter& writer) const {
    writer.WriteBool(data.finishedHostSpeak);
    writer.WriteBool(data.finishedRewardItems);
    writer.WriteBool(data.finishedPlayerSpeak);
    writer.WriteBool(data.finishedTakenItems);
}

// All four values are booleans, so two swapped lines would raise no type mismatch and would
// quietly exchange the flags of a conversation.
void KS2UserType_SaveConversation::Read(SaveFieldReader& reader, SaveConversation& c) const {
    c.finishedHostSpeak = reader.ReadBool();
    c.finishedRewardItems = reader.ReadBool();
    c.finishedPlayerSpeak = reader.ReadBool();
    c.finishedTakenItems = reader.ReadBool();
}

void KS2UserType_SceneObject::Write(const Ref<GameObject>& data, SaveFieldWriter& writer) const {
    // A handle to an object that is gone writes an empty name.
    writer.WriteString(data ? data->name : std::string());
}

Ref<GameObject> KS2UserType_SceneObject::Read(SaveFieldReader& reader) const {
    // Scene objects live in a scene; with no engine running there is none to
    // make, and the name is only consumed.
    Ref<GameObject> made;
    // Made before the read because the overload below only renames an object it is handed; it does
    // not look one up or create one.
    if (Engine::HasCurrent()) made = GameObject::Create("");
    Read(reader, made);
    // A failed read would otherwise leave a stray object in the scene, so it is destroyed and the
    // caller gets an empty handle.
    if (!reader.ok() && made) {
        Destroy(made.get());
        made.reset();
    }
    return made;
}

void KS2UserType_SceneObject::Read(SaveFieldReader& reader, Ref<GameObject>& c) const {
    // Read before the handle is tested, so that an empty handle still moves the reader past the
    // text and the next field starts in the right place.
    std::string name = reader.ReadString();
    if (c) c->name = std::move(name);
}

void KS2UserType_WorldItem::Write(const WorldItem& data, SaveFieldWriter& writer) const {
    writer.WriteBool(data.inInventory);
}

void KS2UserType_WorldItem::Read(SaveFieldReader& reader, WorldItem& c) const { c.inInventory = reader.ReadBool(); }

void KS2UserType_InventoryItem::Write(const InventoryItem& data, SaveFieldWriter& writer) const {
    writer.WriteBool(data.hasItem);
    writer.WriteInt(data.numberOfItems);
}

// Neither value is derived from the other: a record written with hasItem false and numberOfItems 3
// comes back exactly so.
void KS2UserType_InventoryItem::Read(SaveFieldReader& reader, InventoryItem& c) const {
    c.hasItem = reader.ReadBool();
    c.numberOfItems = reader.ReadInt();
}

// Registered when the program starts, after the package's built-in types, in this order.
namespace {
// Nothing refers to these by name; constructing them during static initialisation is their whole
// use.
const SaveTypeRegistration<KeldSaveObject, KS2UserType_KeldSaveObject> keldSaveObjectType;
const SaveTypeRegistration<SaveConversation, KS2UserType_SaveConversation> saveConversationType;
const SaveTypeRegistration<Ref<GameObject>, KS2UserType_SceneObject> sceneObjectType;
const SaveTypeRegistration<WorldItem, KS2UserType_WorldItem> worldItemType;
const SaveTypeRegistration<InventoryItem, KS2UserType_InventoryItem> inventoryItemType;
}  // namespace

}  // namespace keld
