#include "progress/save/keld_save_manager.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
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
// fixed text, built in one buffer that every call reuses. The buffer keeps
// room for a fixed text past the name, so a tag is made by copying the text
// alone, a word at a time.
class Tags {
public:
    Tags() { reserve(0); }
    explicit Tags(std::string_view name) { Reset(name); }
    // Moves on to the tags of the object `name`.
    void Reset(std::string_view name) {
        reserve(name.size());
        name.copy(buffer_.get(), name.size());
        name_ = prefix_ = name.size();
    }
    // Moves on to the tags of the object's entry `i` ("Lever" + "0" + ...).
    void Entry(std::size_t i) {
        char digits[20];
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + i % 10);
            i /= 10;
        } while (i != 0);
        reserve(name_ + count);
        for (std::size_t d = 0; d < count; ++d) buffer_[name_ + d] = digits[count - 1 - d];
        prefix_ = name_ + count;
    }
    // The name (and entry number) that every tag starts with, for a tag
    // written as that and its fixed text, not joined.
    std::string_view Head() const { return std::string_view(buffer_.get(), prefix_); }
    // The tag with `part` after the name (and entry number); it holds until
    // the next call.
    [[gnu::always_inline]] std::string_view operator()(std::string_view part) const {
        if (part.size() > kSlack) reserve(prefix_ + part.size());
        char* at = buffer_.get() + prefix_;
        const char* from = part.data();
        const std::size_t size = part.size();
        // A word at a time, the last word overlapping the one before.
        if (size >= 8) {
            for (std::size_t i = 0; i + 8 < size; i += 8) std::memcpy(at + i, from + i, 8);
            std::memcpy(at + size - 8, from + size - 8, 8);
        } else {
            for (std::size_t i = 0; i < size; ++i) at[i] = from[i];
        }
        return std::string_view(buffer_.get(), prefix_ + part.size());
    }

private:
    // Room past the object's name and entry number for a fixed text of up
    // to this many bytes.
    static constexpr std::size_t kSlack = 40;
    void reserve(std::size_t prefix) const {
        const std::size_t needed = prefix + kSlack;
        if (needed <= capacity_) return;
        const std::size_t capacity = std::max<std::size_t>(needed, capacity_ * 2);
        std::unique_ptr<char[]> buffer(new char[capacity]);
        if (buffer_) std::memcpy(buffer.get(), buffer_.get(), prefix_);
        buffer_ = std::move(buffer);
        capacity_ = capacity;
    }

    mutable std::unique_ptr<char[]> buffer_;
    mutable std::size_t capacity_ = 0;
    std::size_t name_ = 0;    // the object's name
    std::size_t prefix_ = 0;  // the name and, for an entry, its number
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

// Names compare letter by letter in the order above (a name that is the
// start of another goes first); names equal but for case put lower case
// first at the first place where they differ. The first rule is a byte
// string per name: each character becomes two bytes, its class and its
// value.
void AppendCollationKey(std::string& key, const std::string& name) {
    for (const char ch : name) {
        const auto [rank, value] = CollationKey(static_cast<unsigned char>(ch));
        key.push_back(static_cast<char>(rank));
        key.push_back(static_cast<char>(value));
    }
}

// The names of a scene's saved objects in one order, as a save or load last
// met them, with what was worked out from them. Both the name order and the
// warnings of shared tags follow from the names (and entry counts) alone, so
// they are worked out again only when one of those differs.
class KeptNames {
public:
    // True when `items` have the names, and with `entries` also the entry
    // counts, that were kept.
    bool Match(const std::vector<KeldSavedItem*>& items, bool entries) const {
        if (!known_ || items.size() != ends_.size()) return false;
        std::size_t start = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string_view name = items[i]->gameObject()->name;
            if (!SameBytes(name, std::string_view(names_).substr(start, ends_[i] - start))) return false;
            if (entries && items[i]->objectsToSave.size() != entries_[i]) return false;
            start = ends_[i];
        }
        return true;
    }
    void Keep(const std::vector<KeldSavedItem*>& items) {
        names_.clear();
        ends_.clear();
        entries_.clear();
        for (const KeldSavedItem* item : items) {
            names_ += item->gameObject()->name;
            ends_.push_back(names_.size());
            entries_.push_back(item->objectsToSave.size());
        }
        known_ = true;
    }
    void Forget() { known_ = false; }

private:
    bool known_ = false;
    std::string names_;  // back to back
    std::vector<std::size_t> ends_;
    std::vector<std::size_t> entries_;
};

// What was worked out from the names last met, kept with them.
template <class Value>
struct Kept {
    KeptNames names;
    Value value;
};
// The name order of the objects last sorted, by their places in scene order.
Kept<std::vector<std::uint32_t>>& LastOrder() {
    static Kept<std::vector<std::uint32_t>> kept;
    return kept;
}
// The warnings of shared tags last given, for objects in name order.
Kept<std::vector<std::string>>& LastWarnings() {
    static Kept<std::vector<std::string>> kept;
    return kept;
}

std::vector<KeldSavedItem*> SortedByName(std::vector<KeldSavedItem*> items) {
    auto& kept = LastOrder();
    if (kept.names.Match(items, false)) {
        std::vector<KeldSavedItem*> sorted;
        sorted.reserve(items.size());
        for (const std::uint32_t at : kept.value) sorted.push_back(items[at]);
        return sorted;
    }
    // The keys are made once, in one buffer, rather than at every comparison.
    struct Keyed {
        std::size_t start, size;
        KeldSavedItem* item;
        std::uint32_t at;  // in scene order
    };
    std::string keys;
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (KeldSavedItem* item : items) {
        const std::size_t start = keys.size();
        AppendCollationKey(keys, item->gameObject()->name);
        keyed.push_back({start, keys.size() - start, item, static_cast<std::uint32_t>(keyed.size())});
    }
    const std::string_view all(keys);
    std::stable_sort(keyed.begin(), keyed.end(), [all](const Keyed& a, const Keyed& b) {
        const int order = all.substr(a.start, a.size).compare(all.substr(b.start, b.size));
        if (order != 0) return order < 0;
        // Equal keys, equal lengths: the byte that is greater at the first
        // difference goes first.
        return std::string_view(b.item->gameObject()->name) < std::string_view(a.item->gameObject()->name);
    });
    kept.names.Keep(items);
    kept.value.clear();
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        items[i] = keyed[i].item;
        kept.value.push_back(keyed[i].at);
    }
    return items;
}

// Tags are the object's name followed by a fixed text, so two objects of
// one name share their tags, and the entries of two names that differ by
// trailing digits can meet: "Lever1" + "0variableName" is
// "Lever" + "10variableName" once "Lever" has 11 entries. The warnings of
// that, in the order they are given.
std::vector<std::string> SharedTagWarnings(const std::vector<KeldSavedItem*>& items) {
    std::vector<std::string> lines;
    // The names stay as they are while the scene is saved. Each name once,
    // with the most entries an object of that name lists.
    struct Named {
        std::string_view name;
        std::size_t entries;
        bool reported;
    };
    std::vector<Named> names;
    names.reserve(items.size());
    SaveTagIndex byName;
    byName.Reserve(items.size());
    const auto nameOf = [&names](std::size_t i) { return names[i].name; };
    for (const KeldSavedItem* item : items) {
        const std::string& name = item->gameObject()->name;
        const std::size_t at = byName.Insert(name, SaveTagIndex::Hash(name), names.size(), nameOf);
        if (at == names.size()) {
            names.push_back({name, item->objectsToSave.size(), false});
            continue;
        }
        names[at].entries = std::max(names[at].entries, item->objectsToSave.size());
        if (!names[at].reported) {
            names[at].reported = true;
            lines.push_back("more than one saved object is named \"" + name +
                            "\"; they share their tags and only the last one's values are kept");
        }
    }
    // Names meeting others by their trailing digits are reported in byte
    // order of the names.
    std::vector<std::pair<std::string_view, std::string>> meetings;
    for (const Named& named : names) {
        const std::string_view name = named.name;
        std::uint64_t digits = 0;
        std::uint64_t scale = 1;
        for (std::size_t cut = name.size(); cut > 0 && name[cut - 1] >= '0' && name[cut - 1] <= '9'; --cut) {
            const std::size_t digitCount = name.size() - cut + 1;
            if (digitCount > 8) break;
            digits += static_cast<std::uint64_t>(name[cut - 1] - '0') * scale;
            scale *= 10;
            // Entry numbers never start with 0.
            if (name[cut - 1] == '0') continue;
            if (named.entries == 0) continue;
            const std::string_view prefix = name.substr(0, cut - 1);
            const std::size_t shorter = byName.Find(prefix, SaveTagIndex::Hash(prefix), nameOf);
            if (shorter == SaveTagIndex::npos) continue;
            // Entry j has the tags of the shorter name's entry "<digits><j>";
            // entry 0 meets the lowest of them, so only it is told.
            const std::uint64_t index = digits * 10;
            if (index >= names[shorter].entries) continue;
            meetings.emplace_back(name, "entry 0 of \"" + std::string(name) + "\" and entry " +
                                            std::to_string(index) + " of \"" + std::string(prefix) +
                                            "\" have the same tags");
        }
    }
    std::stable_sort(meetings.begin(), meetings.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& meeting : meetings) lines.push_back(std::move(meeting.second));
    return lines;
}

void WarnOfSharedTags(const std::vector<KeldSavedItem*>& items) {
    auto& kept = LastWarnings();
    if (!kept.names.Match(items, true)) {
        kept.names.Forget();
        kept.value = SharedTagWarnings(items);
        kept.names.Keep(items);
    }
    for (const std::string& line : kept.value) Warn("Save", line);
}

// ---- saved fields ----

// The registered types of components and their fields by name, as one save
// or load of a scene finds them. The registry does not change while a scene
// is saved or loaded, so each is looked up there once per save or load (a
// field lookup walks the type's bases, each a search of the registry).
class FieldLookup {
public:
    const TypeInfo* TypeOf(const Component* c) {
        // Keyed by the type's identity; two keys for one type only cost a
        // second lookup.
        const auto [info, added] = types_.Of(typeid(*c));
        if (added) *info = TypeRegistry::Get().Of(c);
        return *info;
    }

    const FieldInfo* Field(const TypeInfo& type, std::string_view name) {
        // The fields of one object mostly belong to one type.
        if (&type != lastType_) {
            lastType_ = &type;
            lastFields_ = &fields_[&type];
            next_ = 0;
        }
        std::vector<std::pair<std::string, const FieldInfo*>>& known = *lastFields_;
        // Objects mostly list their fields in one order, so the field after
        // the one found last is tried first.
        if (next_ < known.size() && SameBytes(known[next_].first, name)) return known[next_++].second;
        for (std::size_t i = 0; i < known.size(); ++i) {
            if (!SameBytes(known[i].first, name)) continue;
            next_ = i + 1;
            return known[i].second;
        }
        const FieldInfo* field = type.FindField(name);
        known.emplace_back(std::string(name), field);
        next_ = known.size();
        return field;
    }

private:
    save_manager_detail::TypeMemo<const TypeInfo*> types_;
    // The map's entries stay where they are as it grows.
    std::unordered_map<const TypeInfo*, std::vector<std::pair<std::string, const FieldInfo*>>> fields_;
    const TypeInfo* lastType_ = nullptr;
    std::vector<std::pair<std::string, const FieldInfo*>>* lastFields_ = nullptr;
    std::size_t next_ = 0;  // in *lastFields_
};

// The component that saved entries of one object name, with its registered
// type: of exactly that type, else of a type derived from it. Entries of one
// object mostly name the same component, so the last one found is kept.
class ScriptFinder {
public:
    explicit ScriptFinder(FieldLookup& lookup) : lookup_(lookup) {}
    // Moves on to the components of `go`.
    void Reset(const GameObject& go) {
        go_ = &go;
        found_ = false;
    }

    Component* Find(const std::string& typeName) {
        if (found_ && SameBytes(typeName, name_)) return component_;
        found_ = true;
        if (!SameBytes(name_, typeName)) name_ = typeName;
        component_ = nullptr;
        for (const auto& c : go_->components()) {
            if (c->destroyPending()) continue;
            const TypeInfo* info = lookup_.TypeOf(c.get());
            if (info && info->name == typeName) {
                component_ = c.get();
                info_ = info;
                return component_;
            }
        }
        component_ = go_->GetComponent(typeName);
        info_ = component_ ? lookup_.TypeOf(component_) : nullptr;
        return component_;
    }
    // The registered type of the component last found.
    const TypeInfo* info() const { return info_; }
    // A field of that type by name, or null.
    const FieldInfo* Field(std::string_view name) const { return info_ ? lookup_.Field(*info_, name) : nullptr; }

private:
    const GameObject* go_ = nullptr;
    FieldLookup& lookup_;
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
    const FieldInfo* field = info ? scripts.Field(entry.variableName) : nullptr;
    if (field && field->getText)
        if (std::optional<std::string> text = field->getText(info->self(script))) return std::move(*text);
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
    bool (*isComponent)(const Component&);  // of the block's component type (or derived from it)
    // Given the object's first component of that type.
    std::function<void(SaveWriter&, Component&, const Tags&)> write;
    std::function<void(const SaveReader&, Component&, const Tags&)> read;
};

template <class C>
SavedBlock Block(std::string_view marker, const char* component, void (*write)(SaveWriter&, const C&, const Tags&),
                 void (*read)(const SaveReader&, C&, const Tags&)) {
    return {marker, component, [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; },
            [write](SaveWriter& writer, Component& c, const Tags& tag) { write(writer, dynamic_cast<C&>(c), tag); },
            [read](const SaveReader& reader, Component& c, const Tags& tag) {
                read(reader, dynamic_cast<C&>(c), tag);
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
                const std::string step(tag(tags::kNpcItemsDoneInStep));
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

// The component each saved block takes from an object: its first one of
// the block's type, as GetComponent finds it. Which blocks a component's
// type serves is asked once per type in a save or load, not once per
// object and block (a failed dynamic_cast compares type names).
class BlockComponents {
public:
    // One entry per row of SavedBlocks(), null where the object has none.
    const std::vector<Component*>& Of(const GameObject& go) {
        const std::vector<SavedBlock>& blocks = SavedBlocks();
        found_.assign(blocks.size(), nullptr);
        for (const auto& c : go.components()) {
            if (c->destroyPending()) continue;
            const Component& object = *c;
            const auto [kinds, added] = kinds_.Of(typeid(object));
            if (added)
                for (std::size_t i = 0; i < blocks.size(); ++i)
                    if (blocks[i].isComponent(*c)) *kinds |= 1u << i;
            if (*kinds == 0) continue;  // most components serve no block
            for (std::size_t i = 0; i < blocks.size(); ++i)
                if ((*kinds >> i & 1u) && !found_[i]) found_[i] = c.get();
        }
        return found_;
    }

private:
    // Block bits by component type (one bit per row; there are far fewer than 32).
    save_manager_detail::TypeMemo<unsigned> kinds_;
    std::vector<Component*> found_;
};

// What a save or a load of a scene keeps from one saved object to the
// next: its lookups, and the buffers of the tags.
struct SceneWalk {
    FieldLookup fields;
    BlockComponents blocks;
    ScriptFinder scripts{fields};
    Tags tag;
    Tags entryTag;

    // Moves on to the object `go`.
    void Begin(const GameObject& go) {
        scripts.Reset(go);
        tag.Reset(go.name);
        entryTag.Reset(go.name);
    }
};

void WriteSavedObject(SaveWriter& writer, const KeldSavedItem& item, SceneWalk& walk) {
    const GameObject& go = *item.gameObject();
    walk.Begin(go);
    ScriptFinder& scripts = walk.scripts;
    const Tags& tag = walk.tag;
    Tags& entryTag = walk.entryTag;
    writer.WriteText(tag.Head(), tags::kSceneObjectName, go.name);
    writer.Write(tag(tags::kObjectsToSaveCount), static_cast<int>(item.objectsToSave.size()));
    for (std::size_t i = 0; i < item.objectsToSave.size(); ++i) {
        const KeldSaveObject& entry = item.objectsToSave[i];
        entryTag.Entry(i);
        // The live value first: reading it gives the entry number just put
        // into the tags time to settle before they are copied.
        const std::string value = LiveValueText(go, scripts, entry);
        const std::string_view head = entryTag.Head();
        writer.WriteText(head, tags::kVariableName, entry.variableName);
        writer.WriteText(head, tags::kVariableType, entry.variableType);
        writer.WriteText(head, tags::kVariableValue, value);
        writer.WriteText(head, tags::kVariableScript, entry.variableScript);
    }
    const std::vector<Component*>& components = walk.blocks.Of(go);
    const std::vector<SavedBlock>& blocks = SavedBlocks();
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (!components[i]) continue;
        const SavedBlock& block = blocks[i];
        writer.Write(tag(block.marker), true);
        block.write(writer, *components[i], tag);
    }
}

// ---- loading ----

void LogNewObject(const std::string& name) { Log("Object " + name + " is new to the save file and was skipped"); }

// Sets one saved field by its type text: only "True" is true; floats and
// ints are parsed, strings stored as they are; any other type text applies
// nothing. A field the object lacks, of another type, or a value that does
// not parse is logged and the field keeps its value.
void ApplySavedField(const GameObject& go, ScriptFinder& scripts, const KeldSaveObject& entry) {
    using namespace std::string_view_literals;
    const std::string_view type = entry.variableType;
    std::string_view text;
    if (SameBytes(type, "System.Boolean"sv)) {
        text = SameBytes(entry.variableValue, "True"sv) ? "True" : "False";
    } else if (SameBytes(type, "System.Single"sv) || SameBytes(type, "System.Int32"sv) ||
               SameBytes(type, "System.String"sv)) {
        text = entry.variableValue;
    } else {
        return;
    }
    const auto where = [&] { return go.name + "." + entry.variableScript + "." + entry.variableName; };
    Component* script = scripts.Find(entry.variableScript);
    if (!script) {
        Warn("Load", go.name + " has no component " + entry.variableScript + "; " + entry.variableName +
                   " is not restored");
        return;
    }
    const TypeInfo* info = scripts.info();
    const FieldInfo* field = scripts.Field(entry.variableName);
    if (!field || !field->setText) {
        Warn("Load", where() + " is not a saveable field; it is not restored");
        return;
    }
    if (!SameBytes(field->typeText, type)) {
        Warn("Load", where() + " is a " + field->typeText + ", saved as " + entry.variableType +
                         "; it is not restored");
        return;
    }
    if (!field->setText(info->self(script), text))
        Warn("Load", "\"" + entry.variableValue + "\" is not a " + entry.variableType + " for " + where() +
                   "; the field keeps its value");
}

// Reads entry `i` of an object into `entry`, its four texts assigned over
// the ones it holds; false (and `entry` untouched) when one cannot be read.
bool ReadEntry(const SaveReader& reader, const Tags& tag, KeldSaveObject& entry) {
    const auto name = reader.LoadText(tag(tags::kVariableName));
    const auto type = reader.LoadText(tag(tags::kVariableType));
    const auto value = reader.LoadText(tag(tags::kVariableValue));
    const auto script = reader.LoadText(tag(tags::kVariableScript));
    if (!name || !type || !value || !script) return false;
    // Mostly the texts the entry holds already.
    const auto set = [](std::string& text, std::string_view saved) {
        if (!SameBytes(text, saved)) text.assign(saved);
    };
    set(entry.variableName, *name);
    set(entry.variableType, *type);
    set(entry.variableValue, *value);
    set(entry.variableScript, *script);
    return true;
}

// Rebuilds an object's saved-field list from the file and applies each
// entry. Without a readable entry count the list stays as authored. An
// entry that cannot be read keeps the authored entry at its place, so the
// field goes on being saved.
// The walk is at the item's object.
void LoadSavedFields(const SaveReader& reader, KeldSavedItem& item, SceneWalk& walk, const std::string& noCountLine) {
    const GameObject& go = *item.gameObject();
    const std::string& n = go.name;
    const std::optional<int> count = reader.Load<int>(walk.tag(tags::kObjectsToSaveCount));
    if (!count || *count < 0) {
        if (count) LogWarning("Save file: " + n + " has a negative entry count " + std::to_string(*count));
        Log(noCountLine);
        return;
    }
    // The entries are read over the authored ones in place (an entry that
    // cannot be read stays as authored); entries beyond the authored list
    // are added after them.
    std::vector<KeldSaveObject>& list = item.objectsToSave;
    const std::size_t authored = list.size();
    // Each entry takes four records, so a count beyond what the file and the
    // authored list can hold is broken; it is not followed.
    const std::size_t records = reader.image() ? reader.image()->RecordCount() : 0;
    const std::size_t entries = std::min(static_cast<std::size_t>(*count), authored + records / 4);
    if (entries < static_cast<std::size_t>(*count))
        LogWarning("Save file: " + n + " claims " + std::to_string(*count) + " entries; " +
                   std::to_string(entries) + " at most can be read");
    ScriptFinder& scripts = walk.scripts;
    Tags& entryTag = walk.entryTag;
    std::size_t lost = 0;
    KeldSaveObject added;
    for (std::size_t i = 0; i < entries; ++i) {
        entryTag.Entry(i);
        KeldSaveObject& entry = i < authored ? list[i] : added;
        if (ReadEntry(reader, entryTag, entry)) {
            if (i >= authored) list.push_back(std::move(added));
            ApplySavedField(go, scripts, i < authored ? list[i] : list.back());
        } else if (i < authored) {
            LogWarning("Save file: entry " + std::to_string(i) + " of " + n +
                       " cannot be read; it keeps its authored value");
        } else {
            ++lost;
        }
    }
    // A file with fewer entries than authored leaves out the rest.
    if (entries < authored) list.erase(list.begin() + static_cast<std::ptrdiff_t>(entries), list.end());
    if (lost > 0)
        LogWarning("Save file: " + std::to_string(lost) + " entries of " + n + " cannot be read and are left out");
}

void SkipBlock(const std::string& name, const std::string& marker, const char* component) {
    Warn("Load", name + " has " + marker + " in the save file but no " + component + "; the block is skipped");
}

// The walk is at `go`.
void LoadBlocks(const SaveReader& reader, const GameObject& go, SceneWalk& walk) {
    const Tags& tag = walk.tag;
    const std::vector<Component*>& components = walk.blocks.Of(go);
    const std::vector<SavedBlock>& blocks = SavedBlocks();
    for (std::size_t i = 0; i < components.size(); ++i) {
        const SavedBlock& block = blocks[i];
        if (!reader.KeyExists(tag(block.marker))) continue;
        if (components[i])
            block.read(reader, *components[i], tag);
        else
            SkipBlock(go.name, std::string(block.marker), block.component);
    }
}

void LoadCurrentLayout(const SaveReader& reader) {
    SceneWalk walk;
    for (KeldSavedItem* item : SortedByName(KeldSaveManager::FindObjectsOfTypeAll<KeldSavedItem>())) {
        const GameObject& go = *item->gameObject();
        walk.Begin(go);
        if (!reader.KeyExists(walk.tag(tags::kSceneObjectName))) {
            LogNewObject(go.name);
            continue;
        }
        LoadSavedFields(reader, *item, walk, "Object doesn't have any saved objects, something might be wrong.");
        LoadBlocks(reader, go, walk);
    }
}

// Files from before "UsingNewSaveMethod": objects in collection order, no
// name test. The old files know nothing of the quest book, the map and the
// map pieces; a quest book has its quests rebuilt from the old progress.
void LoadOldLayout(const SaveReader& reader) {
    SceneWalk walk;
    for (KeldSavedItem* item : KeldSaveManager::FindObjectsOfTypeAll<KeldSavedItem>()) {
        const GameObject& go = *item->gameObject();
        walk.Begin(go);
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
        LoadSavedFields(reader, *item, walk,
                        "Object " + go.name + " doesn't have any saved objects, something might be wrong or it might be new.");
        LoadBlocks(reader, go, walk);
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

void KeldSaveManager::DropKept() {
    LastOrder().names.Forget();
    LastWarnings().names.Forget();
}

bool KeldSaveManager::Save(bool flushToDisk) {
    const std::string file = SceneFileName();
    SaveWriter writer(file);
    writer.Write(kNewSaveMethodTag, true);
    const std::vector<KeldSavedItem*> items = SortedByName(FindObjectsOfTypeAll<KeldSavedItem>());
    WarnOfSharedTags(items);
    SceneWalk walk;
    for (const KeldSavedItem* item : items) WriteSavedObject(writer, *item, walk);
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
