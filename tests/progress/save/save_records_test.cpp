// The byte layout of the game's save records and its five type adapters.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/save_file.h"
#include "progress/save/ks2_user_types.h"
#include "progress/save/save_scene_fixture.h"

namespace keld::test {
namespace {

// The type hash, step by step as the file format defines it, over the
// name's 16-bit code units.
std::uint32_t ReferenceHash(std::u16string_view name) {
    // An empty name hashes to zero, which is also what the steps below would give: the seed is the
    // length, and mixing zero leaves zero.
    if (name.empty()) return 0;
    std::uint32_t hash = static_cast<std::uint32_t>(name.size());
    std::size_t i = 0;
    // Code units are taken two at a time, and an odd last unit is left for the branch below. The
    // 13 units of "InventoryItem" make six pairs and one left over, the 14 of "System.Boolean"
    // seven pairs.
    for (; i + 1 < name.size(); i += 2) {
        hash += name[i];
        // The order matters: tmp must see the hash with the first unit already added but not yet
        // shifted. The arithmetic is unsigned and 32 bits wide, so overflow wraps in a defined
        // way.
        const std::uint32_t tmp = (static_cast<std::uint32_t>(name[i + 1]) << 11) ^ hash;
        hash = (hash << 16) ^ tmp;
        hash += hash >> 11;
    }
    if (i < name.size()) {
        hash += name[i];
        hash ^= hash << 11;
        hash += hash >> 17;
    }
    hash ^= hash << 3;
    hash += hash >> 5;
    hash ^= hash << 4;
    hash += hash >> 17;
    hash ^= hash << 25;
    hash += hash >> 6;
    return hash;
}

// Gives the four bytes of v with the lowest first, so 0xAD4D7C9C becomes 9C 7C 4D AD. Shifting the
// value instead of copying its memory makes the result independent of the host's byte order.
std::string LittleEndian(std::uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

const SaveFileImage::Record* RecordOf(const SaveReader& reader, const std::string& tag) {
    return reader.image() ? reader.image()->Find(tag) : nullptr;
}

// ---- layout, through the game's save ----

using SaveRecordsLayoutTest = SaveSceneTest;

TEST_F(SaveRecordsLayoutTest, SceneWithoutSavedObjectsWritesTheOneFirstRecordByteForByte) {
    // Built by hand because BuildLevel would add objects with saved items. The name must equal the
    // default scene in the fixture's spec, since FileBytes takes its file name from there and not
    // from the running scene.
    engine->BeginScene("Quarnel");
    AddManager();
    engine->EndScene();

    manager->Save();

    // 0x12 is 18, the byte length of the tag. The size field of 7 counts what follows it: one
    // settings byte, four of hash, one of value and the terminator. The string constructor is
    // given a length because a plain literal would end at its first zero byte.
    const std::string expected = std::string("\x7E\x12", 2) + "UsingNewSaveMethod" +
                                 std::string("\x07\x00\x00\x00", 4) +  // settings, hash, value, terminator
                                 "\xFF" + LittleEndian(0xAD4D7C9Cu) + "\x01\x7B";
    EXPECT_EQ(FileBytes(), expected);
}

TEST_F(SaveRecordsLayoutTest, TagLengthPrefixGrowsToTwoBytesAt128Utf8Bytes) {
    struct Case {
        int accented;  // "é" is two UTF-8 bytes
        bool extraLetter;
        // The expected length bytes. Seven bits go in each byte, low bits first, and the high bit
        // says that another byte follows: 127 fits in 7F, while 128 leaves seven zero bits in 80
        // and carries a one into 01.
        std::string prefix;
    };
    // N + "SceneObjectName" (15 bytes): 112 + 15 = 127, 113 + 15 = 128.
    const Case cases[] = {{56, false, "\x7F"}, {56, true, std::string("\x80\x01", 2)}};
    for (const Case& c : cases) {
        std::string name;
        for (int i = 0; i < c.accented; ++i) name += "\xC3\xA9";
        if (c.extraLetter) name += "x";
        const std::string tag = name + "SceneObjectName";
        SCOPED_TRACE(std::to_string(tag.size()) + "-byte tag");

        // The object is made before the manager, so the load and the save both see it. The lambda
        // is kept in the fixture's spec and holds name by reference; Reload runs it again, so it
        // must be called while this pass's name is alive.
        BuildLevel({.extra = [&] {
            GameObject::Create(name)->AddComponent<KeldSavedItem>();
        }});
        manager->Save();

        const auto reader = SaveReader::FromBytes(FileBytes(), FileName());
        const auto* record = RecordOf(reader, tag);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->bytes.substr(0, 1 + c.prefix.size()), "\x7E" + c.prefix);
        EXPECT_EQ(record->bytes.substr(1 + c.prefix.size(), tag.size()), tag);

        // Loaded back, the object is found by its tag rather than treated as new.
        ClearLog();
        // The log is emptied first because the second pass's own first build loads the file left
        // by the first pass, which lacks the longer name, and so reports the object as new.
        Reload();
        EXPECT_FALSE(LogContains("Object " + name + " is new"));
    }
}

// ---- round trips of every value and record type ----

using SaveRecordsRoundTripTest = SaveSceneTest;

TEST_F(SaveRecordsRoundTripTest, BuiltInValuesReadBackAsWritten) {
    SaveWriter writer("values.txt");
    writer.Write("true", true);
    writer.Write("false", false);
    writer.Write("negative", -5);
    writer.Write("lowest", INT_MIN);
    // Floats are compared exactly below. 0.1 has no exact binary form and 1e-8 would vanish in a
    // short decimal text, so a format that rounds either of them would fail.
    writer.Write("tenth", 0.1f);
    writer.Write("tiny", 1e-8f);
    writer.Write("minus zero", -0.0f);
    writer.Write("empty", std::string());
    writer.Write("utf8", std::string("h\xC3\xA9llo \xE2\x82\xAC"));
    writer.WriteArray("flags", std::vector<bool>{true, false, true});
    writer.WriteList("texts", std::vector<std::string>{"GameStarted", "", "ChestOpened"});
    ASSERT_TRUE(writer.Commit());

    // Drops what the package may still hold in memory, so that the checks rest on the bytes that
    // were committed to disk.
    SaveFile::DropCache();
    const SaveReader reader("values.txt");
    // Load returns an optional, and comparing it with a plain value fails when the tag is missing.
    // Testing it for truth would not do: a stored false is still a present value.
    EXPECT_EQ(reader.Load<bool>("true"), true);
    EXPECT_EQ(reader.Load<bool>("false"), false);
    EXPECT_EQ(reader.Load<int>("negative"), -5);
    EXPECT_EQ(reader.Load<int>("lowest"), INT_MIN);
    EXPECT_EQ(reader.Load<float>("tenth"), 0.1f);
    EXPECT_EQ(reader.Load<float>("tiny"), 1e-8f);
    // Minus zero equals plus zero, so an equality check could not tell them apart; the sign bit
    // shows that it survived. The check for a value comes first, as reading an empty optional is
    // undefined.
    ASSERT_TRUE(reader.Load<float>("minus zero").has_value());
    EXPECT_TRUE(std::signbit(*reader.Load<float>("minus zero")));
    EXPECT_EQ(reader.Load<std::string>("empty"), std::string());
    EXPECT_EQ(reader.Load<std::string>("utf8"), std::string("h\xC3\xA9llo \xE2\x82\xAC"));
    EXPECT_EQ(reader.LoadArray<bool>("flags"), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(reader.LoadList<std::string>("texts"), (std::vector<std::string>{"GameStarted", "", "ChestOpened"}));
}

TEST_F(SaveRecordsRoundTripTest, SaveConversationKeepsItsFourFlagsInOrder) {
    // The first four elements each set a different flag, so a flag read into the wrong field
    // shows. A swap made alike in writing and reading would still pass the round trip, which is
    // why the raw bytes are checked too.
    const std::vector<SaveConversation> flags = {{.finishedHostSpeak = true,
                                                  .finishedRewardItems = false,
                                                  .finishedPlayerSpeak = false,
                                                  .finishedTakenItems = false},
                                                 {.finishedHostSpeak = false,
                                                  .finishedRewardItems = true,
                                                  .finishedPlayerSpeak = false,
                                                  .finishedTakenItems = false},
                                                 {.finishedHostSpeak = false,
                                                  .finishedRewardItems = false,
                                                  .finishedPlayerSpeak = true,
                                                  .finishedTakenItems = false},
                                                 {.finishedHostSpeak = false,
                                                  .finishedRewardItems = false,
                                                  .finishedPlayerSpeak = false,
                                                  .finishedTakenItems = true},
                                                 {.finishedHostSpeak = true,
                                                  .finishedRewardItems = true,
                                                  .finishedPlayerSpeak = true,
                                                  .finishedTakenItems = true},
                                                 {.finishedHostSpeak = false,
                                                  .finishedRewardItems = false,
                                                  .finishedPlayerSpeak = false,
                                                  .finishedTakenItems = false}};
    SaveWriter writer("npc.txt");
    writer.WriteArray("GuidenpcSaveConversation", flags);
    ASSERT_TRUE(writer.Commit());

    SaveFile::DropCache();
    const SaveReader reader("npc.txt");
    EXPECT_EQ(reader.LoadArray<SaveConversation>("GuidenpcSaveConversation"), flags);

    // The elements follow the count: host speak, reward items, player speak, taken items.
    const auto* record = RecordOf(reader, "GuidenpcSaveConversation");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->collection, SaveCollection::Array);
    // Skips the four count bytes and takes the first two elements at four bytes each: 01 00 00 00
    // is host speak alone, 00 01 00 00 reward items alone.
    EXPECT_EQ(record->value.substr(4, 8), std::string("\x01\x00\x00\x00\x00\x01\x00\x00", 8));

    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces. The text has no separators, so position alone tells the flags apart.
    EXPECT_EQ((SaveConversation{false, true, false, true}.ToString()), "FalseTrueFalseTrue");
    EXPECT_EQ(SaveConversation{}.ToString(), "FalseFalseFalseFalse");
}

TEST_F(SaveRecordsRoundTripTest, InventoryItemStoresOnlyTheHeldFlagAndCount) {
    InventoryItem coins;
    coins.itemName = "Coins";
    coins.itemDescription = "Shiny";
    coins.itemSceneObjectName = "Coins";
    coins.hasItem = true;
    coins.numberOfItems = 35;
    InventoryItem key = coins;
    key.itemSceneObjectName = "Key";
    key.hasItem = false;
    key.numberOfItems = -1;

    SaveWriter writer("bag.txt");
    writer.WriteList("BaginvItems", std::vector<InventoryItem>{coins, key});
    writer.Write("BagCoins", coins);
    ASSERT_TRUE(writer.Commit());

    SaveFile::DropCache();
    const SaveReader reader("bag.txt");
    const auto items = reader.LoadList<InventoryItem>("BaginvItems");
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 2u);
    for (const InventoryItem& item : *items) {
        EXPECT_EQ(item.itemName, "");
        EXPECT_EQ(item.itemDescription, "");
        EXPECT_EQ(item.itemSceneObjectName, "");
        EXPECT_FALSE(item.itemSceneObject);
    }
    EXPECT_TRUE((*items)[0].hasItem);
    EXPECT_EQ((*items)[0].numberOfItems, 35);
    EXPECT_FALSE((*items)[1].hasItem);
    EXPECT_EQ((*items)[1].numberOfItems, -1);
    const auto* record = RecordOf(reader, "BagCoins");
    ASSERT_NE(record, nullptr);
    // One byte for the flag, then 35 as a four-byte integer with its low byte 23 first. A single
    // value has no element count in front, unlike the array of conversations above.
    EXPECT_EQ(record->value, std::string("\x01\x23\x00\x00\x00", 5));

    // Read into an entry of the scene, only the two stored fields change.
    InventoryItem authored;
    authored.itemName = "Coins";
    authored.itemDescription = "Authored";
    authored.itemSceneObjectName = "Coins";
    ASSERT_TRUE(reader.LoadInto("BagCoins", authored));
    EXPECT_TRUE(authored.hasItem);
    EXPECT_EQ(authored.numberOfItems, 35);
    EXPECT_EQ(authored.itemDescription, "Authored");
    EXPECT_EQ(authored.itemSceneObjectName, "Coins");
}

TEST_F(SaveRecordsRoundTripTest, SavedFieldRecordKeepsItsFourTexts) {
    const KeldSaveObject entry("isOpen", "System.Boolean", "True", "ChestLid");
    SaveWriter writer("entry.txt");
    writer.Write("entry", entry);
    writer.WriteList("entries", std::vector<KeldSaveObject>{entry, KeldSaveObject("", "", "", "")});
    ASSERT_TRUE(writer.Commit());

    SaveFile::DropCache();
    const SaveReader reader("entry.txt");
    EXPECT_EQ(reader.Load<KeldSaveObject>("entry"), entry);
    EXPECT_EQ(reader.LoadList<KeldSaveObject>("entries"),
              (std::vector<KeldSaveObject>{entry, KeldSaveObject("", "", "", "")}));
    // Each text is preceded by its byte length: 6, 14, 4 and 8. The literal is broken before
    // "ChestLid" because the C would otherwise be read as another digit of the hex escape.
    EXPECT_EQ(RecordOf(reader, "entry")->value, std::string("\x06isOpen\x0ESystem.Boolean\x04True\x08"
                                                            "ChestLid"));
    EXPECT_EQ(entry.ToString(), "Name: isOpen\nType: System.Boolean\nValue: True\nScript: ChestLid");
}

TEST_F(SaveRecordsRoundTripTest, SceneObjectAndWorldItemAdaptersStoreNameAndTakenFlag) {
    engine->BeginScene("Quarnel");
    GameObject* lamp = GameObject::Create("MagicLamp");
    auto* pickup = lamp->AddComponent<WorldItem>();
    pickup->inInventory = true;
    engine->EndScene();

    SaveWriter writer("objects.txt");
    writer.Write("object", Ref<GameObject>(lamp));
    writer.WriteArray("objects", std::vector<Ref<GameObject>>{lamp});
    writer.Write("pickup", *pickup);
    ASSERT_TRUE(writer.Commit());
    SaveFile::DropCache();
    const SaveReader reader("objects.txt");
    EXPECT_EQ(RecordOf(reader, "object")->value, "\x09MagicLamp");

    // A new record is a new, empty scene object carrying the name.
    const auto made = reader.LoadArray<Ref<GameObject>>("objects");
    ASSERT_TRUE(made.has_value() && made->size() == 1 && made->front());
    GameObject* copy = made->front().get();
    EXPECT_NE(copy, lamp);
    EXPECT_EQ(copy->name, "MagicLamp");
    EXPECT_EQ(copy->GetComponent<WorldItem>(), nullptr);
    // Read into an existing object, only the name changes.
    GameObject* other = GameObject::Create("Other");
    Ref<GameObject> into(other);
    ASSERT_TRUE(reader.LoadInto("object", into));
    EXPECT_EQ(into.get(), other);
    EXPECT_EQ(other->name, "MagicLamp");

    const auto* record = RecordOf(reader, "pickup");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->value, "\x01");
    auto* fresh = GameObject::Create("Fresh")->AddComponent<WorldItem>();
    fresh->budget.gazeTimer = 5.0f;
    SaveFieldReader fields(record->value);
    // The adapter is called directly on the value bytes, past the tag lookup, and writes into a
    // live component. The timer set above is not in the one-byte value, so finding it unchanged
    // shows that the read did not reset the component.
    SaveTypeRegistry::Find<WorldItem>()->Read(fields, *fresh);
    EXPECT_TRUE(fresh->inInventory);
    EXPECT_EQ(fresh->budget.gazeTimer, 5.0f);
}

// ---- type hashes ----

TEST(SaveRecordsTypeHash, AdaptersTagTheirRecordsWithTheHashOfTheirTypeName) {
    EXPECT_EQ(ReferenceHash(u""), 0u);
    EXPECT_EQ(SaveTypeHash(""), 0u);

    struct Case {
        std::u16string name;
        std::uint32_t pinned;
        std::string_view adapterName;
    };
    // "SaveConversation" has an even number of code units, "InventoryItem" an odd one.
    const Case cases[] = {
        {u"System.Boolean", 0xAD4D7C9Cu, "System.Boolean"},
        {u"SaveConversation", 0xE0FF51C7u, SaveTypeRegistry::Find<SaveConversation>()->TypeName()},
        {u"InventoryItem", 0xE628260Eu, SaveTypeRegistry::Find<InventoryItem>()->TypeName()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.adapterName));
        EXPECT_EQ(ReferenceHash(c.name), c.pinned);
        // SaveTypeHash gets 8-bit text and the reference 16-bit units; for these plain ASCII names
        // both see the same sequence of numbers. The two adapter names come from the registry, so
        // renaming an adapter fails here as well.
        EXPECT_EQ(SaveTypeHash(c.adapterName), c.pinned);
    }

    SaveWriter writer("hashes.txt");
    writer.WriteArray("conversation", std::vector<SaveConversation>{{}});
    writer.WriteList("items", std::vector<InventoryItem>{{}});
    const auto reader = SaveReader::FromBytes(writer.MergedWith(nullptr), "hashes.txt");
    // A collection's record carries the hash of its element type; whether it is an array or a list
    // is told by the separate collection field.
    EXPECT_EQ(RecordOf(reader, "conversation")->typeHash, 0xE0FF51C7u);
    EXPECT_EQ(RecordOf(reader, "items")->typeHash, 0xE628260Eu);
    EXPECT_EQ(RecordOf(reader, "items")->collection, SaveCollection::List);
}

// These names feed the type hash written into the records, so they are part of the file format. A
// reference to a game object goes by the name of the object type, not by Ref.
TEST(SaveRecordsTypeHash, AllFiveAdaptersAreRegistered) {
    EXPECT_EQ(SaveTypeRegistry::Find<KeldSaveObject>()->TypeName(), "KeldSaveObject");
    EXPECT_EQ(SaveTypeRegistry::Find<SaveConversation>()->TypeName(), "SaveConversation");
    EXPECT_EQ(SaveTypeRegistry::Find<Ref<GameObject>>()->TypeName(), "GameObject");
    EXPECT_EQ(SaveTypeRegistry::Find<WorldItem>()->TypeName(), "WorldItem");
    EXPECT_EQ(SaveTypeRegistry::Find<InventoryItem>()->TypeName(), "InventoryItem");
}

}  // namespace
}  // namespace keld::test
