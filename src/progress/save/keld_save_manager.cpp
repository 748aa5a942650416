#include "progress/save/keld_save_manager.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "platform/headset.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/save_file.h"
#include "progress/characters/npc.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/map.h"
#include "progress/quests/map_piece_w.h"
#include "progress/quests/quest_manager.h"
#include "progress/quests/questbook.h"
#include "progress/save/keld_saved_item.h"

namespace keld {

StaticEvent<> KeldSaveManager::OnKeldLoaded;
Ref<KeldSaveManager> KeldSaveManager::instance;

namespace {

constexpr float kHeadsetPollSeconds = 0.25f;

// ---- the tags of a save file ----

// The file's layout marker; files without it are of the older layout.
constexpr std::string_view kNewSaveMethodTag = "UsingNewSaveMethod";
// The tags of a saved object follow its name ("Lever" + "SceneObjectName");
// those of an entry follow the name and the entry number ("Lever" + "0" +
// "variableName").
namespace tags {
constexpr std::string_view kSceneObjectName = "SceneObjectName";
constexpr std::string_view kObjectsToSaveCount = "ObjectsToSaveCount";
constexpr std::string_view kVariableName = "variableName";
constexpr std::string_view kVariableType = "variableType";
constexpr std::string_view kVariableValue = "variableValue";
constexpr std::string_view kVariableScript = "variableScript";
constexpr std::string_view kHasNPC = "hasNPC";
constexpr std::string_view kNpcSaveConversation = "npcSaveConversation";
constexpr std::string_view kNpcConversationsFinished = "npcConversationsFinished";
constexpr std::string_view kNpcItemsDoneInStep = "npcItemsDoneInStep";
constexpr std::string_view kHasInventory = "hasInventory";
constexpr std::string_view kInvItems = "invItems";
constexpr std::string_view kHasQuests = "hasQuests";
constexpr std::string_view kCompletedQuests = "completedQuests";
constexpr std::string_view kCalledTriggers = "calledTriggers";
constexpr std::string_view kHasMap = "hasMap";
constexpr std::string_view kStateOfChangingImages = "stateOfChangingImages";
}  // namespace tags

// The tags of one saved object: its name (or name and entry number) and a
// fixed text, built in one buffer that every call reuses.
class Tags {
public:
    explicit Tags(std::string prefix) : prefix_(std::move(prefix)) {}
    const std::string& operator()(std::string_view part) const { return tag_.assign(prefix_).append(part); }

private:
    std::string prefix_;
    mutable std::string tag_;
};

std::string SceneFileName() { return SceneManager::GetActiveScene().name() + ".txt"; }

// ---- the order of saved objects ----

// Characters in a fixed order that does not depend on the device's language:
// other characters, then digits, then letters; letters compare without
// regard to case, and bytes beyond ASCII come last, by value.
std::pair<int, int> CollationKey(unsigned char ch) {
    if (ch >= 'A' && ch <= 'Z') return {2, ch - 'A' + 'a'};
    if (ch >= 'a' && ch <= 'z') return {2, ch};
    if (ch >= '0' && ch <= '9') return {1, ch};
    if (ch >= 0x80) return {3, ch};
    return {0, ch};
}

// Names compare letter by letter in the order above; names equal but for
// case put lower case first at the first place where they differ.
bool NameBefore(const std::string& a, const std::string& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto ka = CollationKey(static_cast<unsigned char>(a[i]));
        const auto kb = CollationKey(static_cast<unsigned char>(b[i]));
        if (ka != kb) return ka < kb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) > static_cast<unsigned char>(b[i]);
    return false;
}

std::vector<KeldSavedItem*> SortedByName(std::vector<KeldSavedItem*> items) {
    std::stable_sort(items.begin(), items.end(), [](const KeldSavedItem* a, const KeldSavedItem* b) {
        return NameBefore(a->gameObject()->name, b->gameObject()->name);
    });
    return items;
}

// Tags are the object's name followed by a fixed text, so two objects of
// one name share their tags, and the entries of two names that differ by
// trailing digits can meet: "Lever1" + "0variableName" is
// "Lever" + "10variableName" once "Lever" has 11 entries.
void WarnOfSharedTags(const std::vector<KeldSavedItem*>& items) {
    std::map<std::string, std::size_t> entries;
    std::set<std::string> reported;
    for (const KeldSavedItem* item : items) {
        const std::string& name = item->gameObject()->name;
        const auto [at, added] = entries.emplace(name, item->objectsToSave.size());
        if (added) continue;
        at->second = std::max(at->second, item->objectsToSave.size());
        if (reported.insert(name).second)
            Warn("Save", "more than one saved object is named \"" + name +
                       "\"; they share their tags and only the last one's values are kept");
    }
    for (const auto& [name, count] : entries) {
        for (std::size_t cut = name.size(); cut > 0 && name[cut - 1] >= '0' && name[cut - 1] <= '9'; --cut) {
            const std::string digits = name.substr(cut - 1);
            const auto shorter = entries.find(name.substr(0, cut - 1));
            // Entry numbers never start with 0.
            if (digits[0] == '0' || digits.size() > 8 || shorter == entries.end()) continue;
            // Entry j of `name` has the tags of entry digits + j of the shorter name.
            for (std::size_t j = 0; j < count; ++j) {
                const std::size_t index = std::stoul(digits + std::to_string(j));
                if (index >= shorter->second) break;
                Warn("Save", "entry " + std::to_string(j) + " of \"" + name + "\" and entry " +
                           std::to_string(index) + " of \"" + shorter->first + "\" have the same tags");
                break;
            }
        }
    }
}

// ---- saved fields ----

// The component that saved entries of one object name, with its registered
// type: of exactly that type, else of a type derived from it. Entries of one
// object mostly name the same component, so the last one found is kept.
class ScriptFinder {
public:
    explicit ScriptFinder(const GameObject& go) : go_(go) {}

    Component* Find(const std::string& typeName) {
        if (found_ && typeName == name_) return component_;
        found_ = true;
        name_ = typeName;
        component_ = nullptr;
        for (Component* c : go_.GetComponents<Component>()) {
            const TypeInfo* info = TypeRegistry::Get().Of(c);
            if (info && info->name == typeName) {
                component_ = c;
                info_ = info;
                return component_;
            }
        }
        component_ = go_.GetComponent(typeName);
        info_ = component_ ? TypeRegistry::Get().Of(component_) : nullptr;
        return component_;
    }
    // The registered type of the component last found.
    const TypeInfo* info() const { return info_; }

private:
    const GameObject& go_;
    bool found_ = false;
    std::string name_;
    Component* component_ = nullptr;
    const TypeInfo* info_ = nullptr;
};

// The live value of a listed field as text. A field that cannot be read keeps
// the text the entry holds (the value last loaded, else the authored one), so
// a content fault does not wipe the saved value.
std::string LiveValueText(const GameObject& go, ScriptFinder& scripts, const KeldSaveObject& entry) {
    Component* script = scripts.Find(entry.variableScript);
    const TypeInfo* info = script ? scripts.info() : nullptr;
    const FieldInfo* field = info ? info->FindField(entry.variableName) : nullptr;
    if (field && field->getText)
        if (std::optional<std::string> text = field->getText(info->self(script))) return *text;
    Warn("Save", go.name + " has no saveable field " + entry.variableScript + "." + entry.variableName +
               "; its last known value \"" + entry.variableValue + "\" is written");
    return entry.variableValue;
}

// A saved array of flags replaces the scene's. One saved before content
// grew (more quests, conversations or map icons) is shorter than the lists
// that index it; it is then filled up with the scene's own flags, and false
// beyond them, up to the length of the scene's list.
std::vector<bool> MergeFlags(const std::vector<bool>& scene, std::vector<bool> saved, std::size_t listLength = 0) {
    const std::size_t length = std::max(scene.size(), listLength);
    for (std::size_t i = saved.size(); i < length; ++i) saved.push_back(i < scene.size() && scene[i]);
    return saved;
}

// ---- saved blocks ----

// A block of records that an object's component adds to its saved fields:
// a marker ("<name>hasNPC") and the component's values. A block is written
// when the object has the component; on load, a marker without the
// component is logged and the block skipped. A new block is one row of
// SavedBlocks() below, with its tags in `tags`.
struct SavedBlock {
    std::string_view marker;
    const char* component;  // its type name, for the log
    std::function<void(SaveWriter&, const GameObject&, const Tags&)> write;
    std::function<bool(const SaveReader&, const GameObject&, const Tags&)> read;  // false: no such component
};

template <class C>
SavedBlock Block(std::string_view marker, const char* component, void (*write)(SaveWriter&, const C&, const Tags&),
                 void (*read)(const SaveReader&, C&, const Tags&)) {
    return {marker, component,
            [marker, write](SaveWriter& writer, const GameObject& go, const Tags& tag) {
                const C* c = go.GetComponent<C>();
                if (!c) return;
                writer.Write(tag(marker), true);
                write(writer, *c, tag);
            },
            [read](const SaveReader& reader, const GameObject& go, const Tags& tag) {
                C* c = go.GetComponent<C>();
                if (c) read(reader, *c, tag);
                return c != nullptr;
            }};
}

const std::vector<SavedBlock>& SavedBlocks() {
    static const std::vector<SavedBlock> blocks = {
        Block<NPC>(
            tags::kHasNPC, "NPC",
            [](SaveWriter& writer, const NPC& npc, const Tags& tag) {
                writer.WriteArray(tag(tags::kNpcSaveConversation), npc.saveConversation);
                writer.WriteArray(tag(tags::kNpcConversationsFinished), npc.conversationsFinished);
                // How far a give or take step under way got; written only inside such
                // a step, so a file without it is one saved between steps.
                if (npc.itemsDoneInStep != 0) writer.Write(tag(tags::kNpcItemsDoneInStep), npc.itemsDoneInStep);
            },
            [](const SaveReader& reader, NPC& npc, const Tags& tag) {
                if (auto flags = reader.LoadArray<SaveConversation>(tag(tags::kNpcSaveConversation)))
                    npc.saveConversation = std::move(*flags);
                if (auto finished = reader.LoadArray<bool>(tag(tags::kNpcConversationsFinished)))
                    npc.conversationsFinished = MergeFlags(npc.conversationsFinished, std::move(*finished));
                // Absent between steps (see above): that is no fault of the file.
                const std::string step = tag(tags::kNpcItemsDoneInStep);
                npc.itemsDoneInStep = reader.KeyExists(step) ? reader.Load<int>(step).value_or(0) : 0;
            }),
        Block<InventoryController>(
            tags::kHasInventory, "InventoryController",
            [](SaveWriter& writer, const InventoryController& bag, const Tags& tag) {
                writer.WriteList(tag(tags::kInvItems), bag.inventoryItems);
            },
            [](const SaveReader& reader, InventoryController& bag, const Tags& tag) {
                // By index: names are not compared; entries beyond either list keep their values.
                if (auto saved = reader.LoadList<InventoryItem>(tag(tags::kInvItems))) {
                    const std::size_t both = std::min(saved->size(), bag.inventoryItems.size());
                    for (std::size_t i = 0; i < both; ++i) {
                        bag.inventoryItems[i].hasItem = (*saved)[i].hasItem;
                        bag.inventoryItems[i].numberOfItems = (*saved)[i].numberOfItems;
                    }
                }
            }),
        Block<QuestManager>(
            tags::kHasQuests, "QuestManager",
            [](SaveWriter& writer, const QuestManager& quests, const Tags& tag) {
                writer.WriteArray(tag(tags::kCompletedQuests), quests.completedQuests);
                writer.WriteList(tag(tags::kCalledTriggers), quests.calledTriggers);
            },
            [](const SaveReader& reader, QuestManager& quests, const Tags& tag) {
                const std::size_t questCount = quests.quests ? quests.quests->questsInfo.size() : 0;
                if (auto completed = reader.LoadArray<bool>(tag(tags::kCompletedQuests)))
                    quests.completedQuests = MergeFlags(quests.completedQuests, std::move(*completed), questCount);
                if (auto triggers = reader.LoadList<std::string>(tag(tags::kCalledTriggers)))
                    quests.calledTriggers = std::move(*triggers);
            }),
        Block<Map>(
            tags::kHasMap, "Map",
            [](SaveWriter& writer, const Map& map, const Tags& tag) {
                writer.WriteArray(tag(tags::kStateOfChangingImages), map.stateOfChangingImages);
            },
            [](const SaveReader& reader, Map& map, const Tags& tag) {
                if (auto states = reader.LoadArray<bool>(tag(tags::kStateOfChangingImages)))
                    map.stateOfChangingImages = MergeFlags(map.stateOfChangingImages, std::move(*states));
            }),
    };
    return blocks;
}

void WriteSavedObject(SaveWriter& writer, const KeldSavedItem& item) {
    const GameObject& go = *item.gameObject();
    ScriptFinder scripts(go);
    const Tags tag(go.name);
    writer.Write(tag(tags::kSceneObjectName), go.name);
    writer.Write(tag(tags::kObjectsToSaveCount), static_cast<int>(item.objectsToSave.size()));
    for (std::size_t i = 0; i < item.objectsToSave.size(); ++i) {
        const KeldSaveObject& entry = item.objectsToSave[i];
        const Tags entryTag(go.name + std::to_string(i));
        writer.Write(entryTag(tags::kVariableName), entry.variableName);
        writer.Write(entryTag(tags::kVariableType), entry.variableType);
        writer.Write(entryTag(tags::kVariableValue), LiveValueText(go, scripts, entry));
        writer.Write(entryTag(tags::kVariableScript), entry.variableScript);
    }
    for (const SavedBlock& block : SavedBlocks()) block.write(writer, go, tag);
}

// ---- loading ----

void LogNewObject(const std::string& name) { Log("Object " + name + " is new to the save file and was skipped"); }

// Sets one saved field by its type text: only "True" is true; floats and
// ints are parsed, strings stored as they are; any other type text applies
// nothing. A field the object lacks, of another type, or a value that does
// not parse is logged and the field keeps its value.
void ApplySavedField(const GameObject& go, ScriptFinder& scripts, const KeldSaveObject& entry) {
    const std::string& type = entry.variableType;
    std::string text;
    if (type == "System.Boolean") {
        text = entry.variableValue == "True" ? "True" : "False";
    } else if (type == "System.Single" || type == "System.Int32" || type == "System.String") {
        text = entry.variableValue;
    } else {
        return;
    }
    const std::string where = go.name + "." + entry.variableScript + "." + entry.variableName;
    Component* script = scripts.Find(entry.variableScript);
    if (!script) {
        Warn("Load", go.name + " has no component " + entry.variableScript + "; " + entry.variableName +
                   " is not restored");
        return;
    }
    const TypeInfo* info = scripts.info();
    const FieldInfo* field = info ? info->FindField(entry.variableName) : nullptr;
    if (!field || !field->setText) {
        Warn("Load", where + " is not a saveable field; it is not restored");
        return;
    }
    if (field->typeText != type) {
        Warn("Load", where + " is a " + field->typeText + ", saved as " + type + "; it is not restored");
        return;
    }
    if (!field->setText(info->self(script), text))
        Warn("Load", "\"" + entry.variableValue + "\" is not a " + type + " for " + where +
                   "; the field keeps its value");
}

std::optional<KeldSaveObject> ReadEntry(const SaveReader& reader, const Tags& tag) {
    auto name = reader.Load<std::string>(tag(tags::kVariableName));
    auto type = reader.Load<std::string>(tag(tags::kVariableType));
    auto value = reader.Load<std::string>(tag(tags::kVariableValue));
    auto script = reader.Load<std::string>(tag(tags::kVariableScript));
    if (!name || !type || !value || !script) return std::nullopt;
    return KeldSaveObject(std::move(*name), std::move(*type), std::move(*value), std::move(*script));
}

// Rebuilds an object's saved-field list from the file and applies each
// entry. Without a readable entry count the list stays as authored. An
// entry that cannot be read keeps the authored entry at its place, so the
// field goes on being saved.
void LoadSavedFields(const SaveReader& reader, KeldSavedItem& item, const std::string& noCountLine) {
    const GameObject& go = *item.gameObject();
    const std::string& n = go.name;
    const std::optional<int> count = reader.Load<int>(Tags(n)(tags::kObjectsToSaveCount));
    if (!count || *count < 0) {
        if (count) LogWarning("Save file: " + n + " has a negative entry count " + std::to_string(*count));
        Log(noCountLine);
        return;
    }
    const std::vector<KeldSaveObject> authored = std::move(item.objectsToSave);
    item.objectsToSave.clear();
    // Each entry takes four records, so a count beyond what the file and the
    // authored list can hold is broken; it is not followed.
    const std::size_t records = reader.image() ? reader.image()->records().size() : 0;
    const std::size_t entries = std::min(static_cast<std::size_t>(*count), authored.size() + records / 4);
    if (entries < static_cast<std::size_t>(*count))
        LogWarning("Save file: " + n + " claims " + std::to_string(*count) + " entries; " +
                   std::to_string(entries) + " at most can be read");
    ScriptFinder scripts(go);
    std::size_t lost = 0;
    for (std::size_t i = 0; i < entries; ++i) {
        std::optional<KeldSaveObject> entry = ReadEntry(reader, Tags(n + std::to_string(i)));
        if (entry) {
            item.objectsToSave.push_back(std::move(*entry));
            ApplySavedField(go, scripts, item.objectsToSave.back());
        } else if (i < authored.size()) {
            LogWarning("Save file: entry " + std::to_string(i) + " of " + n +
                       " cannot be read; it keeps its authored value");
            item.objectsToSave.push_back(authored[i]);
        } else {
            ++lost;
        }
    }
    if (lost > 0)
        LogWarning("Save file: " + std::to_string(lost) + " entries of " + n + " cannot be read and are left out");
}

void SkipBlock(const std::string& name, const std::string& marker, const char* component) {
    Warn("Load", name + " has " + marker + " in the save file but no " + component + "; the block is skipped");
}

void LoadBlocks(const SaveReader& reader, const GameObject& go) {
    const Tags tag(go.name);
    for (const SavedBlock& block : SavedBlocks())
        if (reader.KeyExists(tag(block.marker)) && !block.read(reader, go, tag))
            SkipBlock(go.name, std::string(block.marker), block.component);
}

void LoadCurrentLayout(const SaveReader& reader) {
    for (KeldSavedItem* item : SortedByName(KeldSaveManager::FindObjectsOfTypeAll<KeldSavedItem>())) {
        const GameObject& go = *item->gameObject();
        if (!reader.KeyExists(Tags(go.name)(tags::kSceneObjectName))) {
            LogNewObject(go.name);
            continue;
        }
        LoadSavedFields(reader, *item, "Object doesn't have any saved objects, something might be wrong.");
        LoadBlocks(reader, go);
    }
}

// Files from before "UsingNewSaveMethod": objects in collection order, no
// name test. The old files know nothing of the quest book, the map and the
// map pieces; a quest book has its quests rebuilt from the old progress.
void LoadOldLayout(const SaveReader& reader) {
    for (KeldSavedItem* item : KeldSaveManager::FindObjectsOfTypeAll<KeldSavedItem>()) {
        const GameObject& go = *item->gameObject();
        const bool questbook = go.GetComponent<Questbook>() != nullptr;
        if (go.GetComponent<Map>() || questbook || go.GetComponent<MapPieceW>()) {
            LogNewObject(go.name);
            if (questbook) {
                if (QuestManager* quests = go.GetComponent<QuestManager>())
                    quests->checkQuestsFromOldSave = true;
                else
                    Warn("Load", "the quest book " + go.name + " carries no QuestManager; its quests are not rebuilt");
            }
            continue;
        }
        LoadSavedFields(reader, *item,
                        "Object " + go.name + " doesn't have any saved objects, something might be wrong or it might be new.");
        LoadBlocks(reader, go);
    }
}

// The second chapter's level without a file: the coins carried over from the
// first chapter go into the bag's coin entry.
void CarryCoinsIntoSecondChapter() {
    if (SceneManager::GetActiveScene().name() != "Tolvanir") return;
    const int coins = PlayerPrefs::GetInt("QuarnishCoins");
    if (coins == 0) return;
    const std::vector<InventoryController*> bags = KeldSaveManager::FindObjectsOfTypeAll<InventoryController>();
    if (bags.empty() || bags.front()->inventoryItems.empty()) {
        Warn("Load", "Tolvanir has no bag with a coin entry; the " + std::to_string(coins) +
                   " coins carried over are not added");
        return;
    }
    InventoryItem& coinEntry = bags.front()->inventoryItems.front();
    coinEntry.hasItem = true;
    coinEntry.numberOfItems = coins;
}

}  // namespace

// ---- saving ----

void KeldSaveManager::Save() { static_cast<void>(Save(true)); }  // a failure is logged

bool KeldSaveManager::Save(bool flushToDisk) {
    const std::string file = SceneFileName();
    SaveWriter writer(file);
    writer.Write(kNewSaveMethodTag, true);
    const std::vector<KeldSavedItem*> items = SortedByName(FindObjectsOfTypeAll<KeldSavedItem>());
    WarnOfSharedTags(items);
    for (const KeldSavedItem* item : items) WriteSavedObject(writer, *item);
    if (writer.failed()) {
        LogError("Save: writing " + file + " failed before the commit; the file on disk is unchanged");
        return false;
    }
    if (!writer.Commit(flushToDisk)) {
        LogError("Save: " + file + " could not be written; the file on disk is unchanged");
        return false;
    }
    return true;
}

void KeldSaveManager::OnApplicationQuit() { Save(); }

void KeldSaveManager::OnApplicationPause(bool pause) {
    if (pause) Save();
}

// ---- loading, in the wake step ----

void KeldSaveManager::Awake() {
    LoadSceneFile();
    StartCoroutine(HeadsetWatch());
    instance = this;
    SceneSaver::current = this;
}

void KeldSaveManager::LoadSceneFile() {
    const std::string file = SceneFileName();
    if (!SaveFile::FileExists(file)) {
        CarryCoinsIntoSecondChapter();
        return;
    }
    const SaveReader reader(file);
    if (!reader.image() || !reader.image()->StartsWithRecord()) {
        LogError("Load: " + file + " holds nothing readable; the scene starts as authored");
        CarryCoinsIntoSecondChapter();
        return;
    }
    if (reader.KeyExists(kNewSaveMethodTag)) {
        Log("Using new save method");
        LoadCurrentLayout(reader);
    } else {
        Log("not using new save method");
        LoadOldLayout(reader);
    }
    for (AppliesSavedFields* component : FindObjectsOfTypeAll<AppliesSavedFields>()) component->ApplySavedFields();
    if (OnKeldLoaded.HasListeners()) OnKeldLoaded.Invoke();
}

// Saves once each time the headset is taken off.
Routine KeldSaveManager::HeadsetWatch() {
    for (;;) {
        co_yield WaitForSeconds(kHeadsetPollSeconds);
        if (Headset::userPresent()) continue;
        Save();
        while (!Headset::userPresent()) co_yield WaitForSeconds(kHeadsetPollSeconds);
    }
}

KELD_REGISTER(KeldSaveManager, Behaviour)
    .Method("Save", static_cast<void (KeldSaveManager::*)()>(&KeldSaveManager::Save));

}  // namespace keld
