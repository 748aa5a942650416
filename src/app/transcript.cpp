/*
 * Turns changes in the running game into single lines of text handed to a sink. Fades, messages
 * and file commits arrive through listeners, while the rest is found by Poll, which compares the
 * game with the state remembered from the poll before and then replaces that state. PollSceneLoad
 * runs ahead of the scene checks because a load throws the remembered state away, and an empty
 * state means that the next look only sets a starting point. Single components are held by
 * FindWatched; characters, prompts and pads are kept in lists by Track. The functions at the end
 * own one program-wide instance that writes to the log.
 */
#include "app/transcript.h"

#include <algorithm>
#include <memory>

#include "frame/choices.h"
#include "frame/game_controller.h"
#include "frame/num_pad_controller.h"
#include "frame/vr_camera_fade.h"
#include "frame/vr_waypoint1.h"
#include "platform/engine.h"
#include "platform/headset.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/save_file.h"
#include "platform/ui.h"
#include "platform/utf8.h"
#include "progress/characters/npc.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"

namespace keld {
namespace app {
namespace {

// Counts the scene loads of its engine: every load, and every scene begun
// in code, unloads the scene before it.
class SceneWatch : public EngineSystem {
public:
    // The count is never set back, so a reader detects a load by comparing it with the value it
    // saw last.
    void SceneUnloaded(Scene&) override { ++loads; }
    std::uint64_t loads = 0;
};

std::string Quote(const std::string& text) { return "\"" + OneLine(text) + "\""; }

// A missing text reads as empty, which lets a caller store and compare it without a null case of
// its own.
std::string TextOf(const Ref<Text>& text) { return text ? text->text : std::string(); }

// A line as the player reads it: the breaks and trailing blanks that fit it
// to the panel taken out.
std::string Unspliced(std::string text) {
    // Nothing is put in place of a break, so the words stay apart only through the blank before
    // it: "Well \nmet " becomes "Well met".
    std::erase(text, '\n');
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The first text under an object (a prompt's question).
std::string FirstText(const GameObject& go) {
    // TextMesh components are tried before Text ones, and empty texts are passed over in both, so
    // an empty label does not hide the question.
    for (const TextMesh* mesh : go.GetComponentsInChildren<TextMesh>(true))
        if (!mesh->text.empty()) return mesh->text;
    for (const Text* text : go.GetComponentsInChildren<Text>(true))
        if (!text->text.empty()) return text->text;
    return {};
}

// Keeps one state per component of type T in the scene, in scene order;
// states of components that are gone are dropped. A component turns up only
// by being added to an object (or by a scene load, which starts the list
// afresh), so the scene is searched only when the object structure changed
// since the last search.
template <class T, class Tracked, class State>
void Track(Tracked& tracked, Ref<T> State::*handle) {
    auto& states = tracked.states;
    // Runs on each call, even when the search below is skipped. The callers dereference the handle
    // of each state without a null test and depend on this line for it.
    std::erase_if(states, [handle](const State& s) { return !(s.*handle); });
    const std::uint64_t version = GameObject::StructureVersion();
    if (tracked.searched && tracked.version == version) return;
    tracked.searched = true;
    tracked.version = version;
    for (T* component : FindObjectsOfType<T>(true)) {
        // Components are recognised by address, so one that is already tracked keeps its
        // remembered values when a search runs again.
        const bool known = std::any_of(states.begin(), states.end(),
                                       [&](const State& s) { return (s.*handle).get() == component; });
        if (known) continue;
        State fresh{};
        fresh.*handle = Ref<T>(component);
        states.push_back(std::move(fresh));
        // Marks the state as not yet read. The caller then stores the component's present values
        // without reporting them, and clears the mark.
        states.back().fresh = true;
    }
}

// The line break belongs to the prefix, so what follows it is the cause alone.
constexpr const char* kDeathPrefix = "You Died!\n";
constexpr double kSearchInterval = 1.0;  // seconds of game time between searches for missing components
constexpr float kArrivedWithin = 0.05f;  // how near a waypoint's place the rig stands after a move to it

}  // namespace

// Walks the bytes once and either copies or escapes them: a tab between a and b comes out as
// "a\x09b". A backslash or quote mark already in the text is copied unchanged.
std::string OneLine(std::string_view text) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    // Writes two hex digits in all cases, so the byte 7 gives "\x07" and the end of an escape is
    // clear.
    auto escape = [&out](unsigned char c) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
    };
    for (std::size_t i = 0; i < text.size();) {
        // The cast matters: where char is signed, bytes from 0x80 up would be negative and fall
        // into the control branch below.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            escape(c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // A well-formed sequence is kept unless it is a C1 control (U+0080 to U+009F),
            // which a terminal may obey; anything else is shown byte by byte.
            const std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
            // substr stops at the end of the text, so a sequence cut off there comes out shorter
            // than length and fails the size test below.
            const std::string_view sequence = text.substr(i, length);
            const bool c1 = c == 0xc2 && sequence.size() == 2 && static_cast<unsigned char>(sequence[1]) < 0xa0;
            if (length > 1 && sequence.size() == length && IsValidUtf8(sequence) && !c1) {
                out += sequence;
                i += length;
            } else {
                escape(c);
                // Moves on by one byte only, so a good character right after a broken lead byte is
                // still recognised.
                ++i;
            }
        }
    }
    return out;
}

Transcript::Transcript(Sink sink) : sink_(std::move(sink)) {}

// The listeners capture this, and the places they are registered with are static, so they must be
// gone before the object is. The flags limit the clean-up to what this instance registered.
Transcript::~Transcript() {
    if (announcements_) {
        VRCameraFade::OnFadeStarted.RemoveListener(fadeStarted_);
        VRCameraFade::OnFadeComplete.RemoveListener(fadeComplete_);
        GameController::OnMessageShown.RemoveListener(messageShown_);
        GameController::OnMessageCleared.RemoveListener(messageCleared_);
    }
    if (saves_) SaveFile::SetCommitListener({});
}

void Transcript::ListenToAnnouncements() {
    // A second registration would say each line twice and overwrite the handles the destructor
    // needs to remove the first set.
    if (announcements_) return;
    announcements_ = true;
    fadeStarted_ = VRCameraFade::OnFadeStarted.AddListener([this](VRCameraFade*, bool fadeIn, float duration) {
        // SayMove compares this moment with the time at which a move starts, to recognise a jump.
        // A fade may be announced with no engine running, and then there is no clock to read.
        if (!fadeIn && Engine::HasCurrent()) fadeOutAt_ = Engine::Current().time();
        Say(std::string(fadeIn ? "Fade in " : "Fade out ") + FloatToText(duration) + "s");
    });
    fadeComplete_ = VRCameraFade::OnFadeComplete.AddListener(
        [this](VRCameraFade*, bool fadeIn) { Say(fadeIn ? "Fade in done" : "Fade out done"); });
    messageShown_ = GameController::OnMessageShown.AddListener([this](const std::string& text) {
        messageUp_ = true;
        Say("Message " + Quote(text));
    });
    // Clearing is announced also when nothing is shown (closing the bag clears the message).
    messageCleared_ = GameController::OnMessageCleared.AddListener([this] {
        if (messageUp_) Say("Message cleared");
        messageUp_ = false;
    });
}

void Transcript::ListenToSaves() {
    if (saves_) return;
    saves_ = true;
    // Commits are gathered here and said by PollSaves. A file committed three times between two
    // polls is listed once, at the place of its first commit.
    SaveFile::SetCommitListener([this](const std::string& file) {
        if (std::find(savedFiles_.begin(), savedFiles_.end(), file) == savedFiles_.end()) savedFiles_.push_back(file);
    });
}

// The order decides how the lines of one frame follow each other. Saves are reported even with no
// engine; the rest needs one. PollSceneLoad must come before the checks below it, so that they
// never compare the new scene with values from the old one.
void Transcript::Poll() {
    PollHeadset();
    PollSaves();
    if (!Engine::HasCurrent()) return;
    const bool loaded = PollSceneLoad();
    PollDeath();
    PollTalk();
    PollPrompts();
    PollPads();
    PollBag(loaded);
    PollHint();
    PollQuests();
    scenery_.Poll(sink_);
}

// Returns true on the first poll and on a poll that finds the load count changed, which lets
// PollBag list the contents. Several loads between two polls give one line, with the name of the
// scene active now.
bool Transcript::PollSceneLoad() {
    Engine& engine = Engine::Current();
    const std::uint64_t loads = engine.GetSystem<SceneWatch>().loads;
    if (polled_ && loads == loadsSeen_) {
        // A scene may lack one of the three components, so the search for it is repeated at
        // intervals instead of on each frame.
        if ((!hub_ || !bag_ || !hint_) && engine.time() >= nextSearch_) FindWatched();
        return false;
    }
    polled_ = true;
    loadsSeen_ = loads;
    Say("Scene '" + engine.activeScene().name() + "' loaded");
    // Everything seen from here on belongs to the new scene.
    dead_.reset();
    bagState_.reset();
    hintState_.reset();
    questsState_.reset();
    talk_.Clear();
    prompts_.Clear();
    pads_.Clear();
    scenery_.Reset();
    // The three handles are not cleared above: this fills in just those that now read as null. The
    // headset state is not cleared either, since it does not belong to a scene.
    FindWatched();
    return true;
}

void Transcript::FindWatched() {
    if (!hub_) hub_ = FindObjectOfType<GameController>(true);
    if (!bag_) bag_ = FindObjectOfType<InventoryController>(true);
    if (!hint_) hint_ = FindObjectOfType<HintObject>(true);
    // Set whether or not something was found: a search at 12.5 seconds of game time holds the next
    // one back until 13.5.
    nextSearch_ = Engine::Current().time() + kSearchInterval;
}

void Transcript::PollSaves() {
    for (const std::string& file : savedFiles_) Say("Saved " + file);
    // Emptying the list lets a later commit of the same file be reported again.
    savedFiles_.clear();
}

void Transcript::PollHeadset() {
    if (!Engine::HasCurrent()) return;
    const bool on = Headset::userPresent();
    // The first reading has nothing to compare with and is only stored.
    if (headsetOn_ && *headsetOn_ != on) Say(on ? "Headset on" : "Headset off");
    headsetOn_ = on;
}

void Transcript::PollDeath() {
    GameController* hub = hub_.get();
    if (!hub) {
        // Forgetting the flag makes the next controller found a fresh start, so a player who is
        // already dead then is not reported as having just died.
        dead_.reset();
        return;
    }
    // Only a change from alive to dead counts. Coming back to life is stored below without a line
    // and arms the check again.
    if (dead_ && !*dead_ && hub->isDead) {
        // The death message is up by now; its second line is the cause.
        const std::string text = hub->messageText ? hub->messageText->text : std::string();
        const std::string prefix = kDeathPrefix;
        // A text of "You Died!\nDrowned" gives "Player died: Drowned". A text with another
        // beginning is not taken for a cause.
        if (text.rfind(prefix, 0) == 0)
            Say("Player died: " + OneLine(text.substr(prefix.size())));
        else
            Say("Player died");
    }
    dead_ = hub->isDead;
}

// Compares in place, so a quiet frame needs no new BagState. It must cover each field PollBag
// stores: one left out here would have its changes go unseen until something else changed too.
bool Transcript::Unchanged(const BagState& was, const InventoryController& bag) {
    if (was.entries.size() != bag.inventoryItems.size() || was.open != bag.inventoryOpen ||
        was.moving != bag.playerMoving)
        return false;
    for (std::size_t i = 0; i < was.entries.size(); ++i) {
        const InventoryItem& item = bag.inventoryItems[i];
        const BagEntry& e = was.entries[i];
        // The name must be chosen by the same fallback as in PollBag, or the two would differ on
        // each frame.
        if (e.held != item.hasItem || e.count != item.numberOfItems ||
            e.name != (item.itemSceneObjectName.empty() ? item.itemName : item.itemSceneObjectName))
            return false;
    }
    return was.hand == bag.SelectedItem();
}

// Works in three stages: leave early if nothing differs, take a snapshot, then either keep it as
// the starting point or report how it differs from the last one.
void Transcript::PollBag(bool justLoaded) {
    InventoryController* bag = bag_.get();
    if (!bag) {
        bagState_.reset();
        return;
    }
    if (bagState_ && Unchanged(*bagState_, *bag)) return;
    BagState now;
    for (const InventoryItem& item : bag->inventoryItems)
        now.entries.push_back({item.itemSceneObjectName.empty() ? item.itemName : item.itemSceneObjectName,
                               item.hasItem, item.numberOfItems});
    now.open = bag->inventoryOpen;
    now.hand = bag->SelectedItem();
    now.moving = bag->playerMoving;

    if (!bagState_) {
        // A bag that first turns up some time after the load is stored without listing its
        // contents.
        if (justLoaded) {
            std::string held;
            for (const BagEntry& e : now.entries)
                if (e.held) held += (held.empty() ? "" : ", ") + e.name + " " + std::to_string(e.count);
            if (!held.empty()) Say("Bag holds: " + held);
        }
        bagState_ = std::move(now);
        return;
    }

    const BagState& was = *bagState_;
    for (std::size_t i = 0; i < now.entries.size(); ++i) {
        const BagEntry& e = now.entries[i];
        // Entries are matched by position, not by name. One beyond the old list starts from zero,
        // so a new Key entry with a count of 2 reads "Bag: Key +2 (now 2)".
        const BagEntry before = i < was.entries.size() ? was.entries[i] : BagEntry{e.name, false, 0};
        if (e.count != before.count) {
            // A negative number brings its own sign, so only a gain needs the plus: from 35 to 30
            // gives "-5 (now 30)". A count change takes precedence over a change of the held flag,
            // which is reported only when the count stayed the same.
            const int change = e.count - before.count;
            Say("Bag: " + e.name + " " + (change > 0 ? "+" : "") + std::to_string(change) + " (now " +
                std::to_string(e.count) + ")");
        } else if (e.held != before.held) {
            Say("Bag: " + e.name + (e.held ? " held" : " no longer held") + " (" + std::to_string(e.count) + ")");
        }
    }
    if (now.moving != was.moving) SayMove(now.moving);
    if (now.open != was.open) Say(now.open ? "Bag opened" : "Bag closed");
    if (now.hand != was.hand) Say("Hand: " + (now.hand.empty() ? std::string("empty") : now.hand));
    // Has to stay last, because was refers to the very object replaced here.
    bagState_ = std::move(now);
}

// A jump is recognised by the teleport preference or by a fade out that began at exactly the
// present game time. The second test works only after ListenToAnnouncements, which is what records
// that time; until then it holds -1.
void Transcript::SayMove(bool started) {
    if (started) {
        // A jump fades out as it starts; one forced on a glider (a fast-travel
        // wall's) has set the preference back by the time it is seen.
        const bool jump = PlayerPrefs::GetString("teleport") == "true" ||
                          (Engine::HasCurrent() && fadeOutAt_ == Engine::Current().time());
        // Kept for the line that ends the move, because the preference may have changed by then.
        moveKind_ = jump ? "Jump" : "Glide";
        Say(moveKind_ + " started");
        return;
    }
    const std::string& kind = moveKind_;
    // The move ends with the rig on the waypoint's own place for it.
    GameObject* rig = GameObject::FindWithTag("Player");
    const VRWaypoint1* at = nullptr;
    float nearest = 0.0f;
    if (rig) {
        for (const VRWaypoint1* w : FindObjectsOfType<VRWaypoint1>(true)) {
            // The offset is added since the rig stops beside the waypoint's origin by that much.
            const float d = Distance(w->transform()->position() + w->playerOffset, rig->transform()->position());
            if (!at || d < nearest) {
                at = w;
                nearest = d;
            }
        }
    }
    // With the rig 0.03 from the nearest place a glide "arrived at" that waypoint; at 0.2 it just
    // "ended". The test of at comes first, as nearest means nothing without a waypoint.
    Say(kind + (at && nearest < kArrivedWithin ? " arrived at " + at->gameObject()->name : " ended"));
}

void Transcript::PollHint() {
    HintObject* hint = hint_.get();
    if (!hint) {
        hintState_.reset();
        return;
    }
    const auto same = [](const std::string& seen, const Ref<Text>& text) { return seen == (text ? text->text : ""); };
    if (hintState_ && hintState_->shown == (hint->transform()->localScale.x != 0.0f) &&
        same(hintState_->title, hint->hintTitle) && same(hintState_->description, hint->hintDescription) &&
        same(hintState_->single, hint->hintSingleMessage))
        return;
    HintState now;
    // The panel counts as hidden when its horizontal scale is zero, not when its object is
    // inactive.
    now.shown = hint->transform()->localScale.x != 0.0f;
    now.title = TextOf(hint->hintTitle);
    now.description = TextOf(hint->hintDescription);
    now.single = TextOf(hint->hintSingleMessage);
    if (hintState_ && !(now == *hintState_)) {
        if (!now.shown) {
            // Texts that change while the panel stays hidden are stored without a line.
            if (hintState_->shown) Say("Hint hidden");
        } else if (!now.title.empty()) {
            Say("Hint " + Quote(now.title) + ": " + Quote(now.description));
        } else if (!now.single.empty() || !now.description.empty()) {
            // Used when there is no title: the single message wins over the description. A panel
            // with all three texts empty says nothing.
            Say("Hint " + Quote(now.single.empty() ? now.description : now.single));
        }
    }
    hintState_ = std::move(now);
}

// Triggers are compared by number alone, which is enough because PollQuests reports them by
// position. The rest mirrors what PollQuests stores, and the two must be kept alike.
bool Transcript::Unchanged(const QuestsState& was, const QuestManager& manager) {
    if (was.triggers != manager.calledTriggers.size()) return false;
    static const std::vector<QuestRequiredObjects> kNone;
    const auto& list = manager.quests ? manager.quests->questsInfo : kNone;
    if (was.quests.size() != list.size()) return false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const QuestState& q = was.quests[i];
        // The list of completed flags may be shorter than the quest list; a quest without a flag
        // counts as not completed.
        const bool completed = i < manager.completedQuests.size() && manager.completedQuests[i];
        if (q.completed != completed || q.open != static_cast<bool>(list[i].questDisplay) || q.name != list[i].questName)
            return false;
    }
    return true;
}

void Transcript::PollQuests() {
    QuestManager* manager = QuestManager::instance.get();
    if (!manager) {
        questsState_.reset();
        return;
    }
    if (questsState_ && Unchanged(*questsState_, *manager)) return;
    QuestsState now;
    if (manager->quests) {
        const auto& list = manager->quests->questsInfo;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const bool completed = i < manager->completedQuests.size() && manager->completedQuests[i];
            // A quest is open when it has a display object.
            now.quests.push_back({list[i].questName, static_cast<bool>(list[i].questDisplay), completed});
        }
    }
    now.triggers = manager->calledTriggers.size();
    // The first look after a load reports nothing, so triggers and quests restored from a save are
    // not announced as new.
    if (questsState_) {
        const QuestsState& was = *questsState_;
        // Recorded triggers only ever grow; a shorter list is a new start.
        if (now.triggers > was.triggers)
            for (std::size_t i = was.triggers; i < now.triggers; ++i) Say("Trigger " + manager->calledTriggers[i]);
        for (std::size_t i = 0; i < now.quests.size(); ++i) {
            const QuestState& q = now.quests[i];
            // A quest beyond the old list is treated as closed and not completed before, so it is
            // reported if it arrives open.
            const QuestState before = i < was.quests.size() ? was.quests[i] : QuestState{q.name, false, false};
            // Completion is tested first: a quest opened and completed between two polls gives one
            // line, not two.
            if (q.completed && !before.completed)
                Say("Quest completed: " + q.name);
            else if (q.open && !before.open && !q.completed)
                Say("Quest opened: " + q.name);
        }
    }
    questsState_ = std::move(now);
}

void Transcript::PollTalk() {
    Track(talk_, &TalkState::npc);
    for (TalkState& s : talk_.states) {
        const NPC& npc = *s.npc;
        const std::string line = npc.characterText ? Unspliced(npc.characterText->text) : std::string();
        const std::string reply = npc.playerText ? Unspliced(npc.playerText->text) : std::string();
        if (!s.fresh) {
            // A line that vanishes is silent but still stored as empty, so the same words shown
            // again later are reported again.
            if (line != s.line && !line.empty()) Say(npc.gameObject()->name + " says " + Quote(line));
            if (reply != s.reply && !reply.empty()) Say("You reply " + Quote(reply));
        }
        s.fresh = false;
        s.line = line;
        s.reply = reply;
    }
}

void Transcript::PollPrompts() {
    Track(prompts_, &PromptState::prompt);
    for (PromptState& s : prompts_.states) {
        const Choices& prompt = *s.prompt;
        const bool open = prompt.gameObject()->activeInHierarchy();
        if (!s.fresh) {
            // Comparing a running count catches an answer even if the prompt opened and closed
            // between two polls. Several answers in that time give one line, with the last answer.
            if (prompt.answersGiven > s.answers) Say(std::string("Prompt answered: ") + (prompt.lastAnswer ? "yes" : "no"));
            if (open && !s.open) {
                // The question is looked up only at the moment of opening, which spares a search
                // through the children on each frame.
                const std::string question = FirstText(*prompt.gameObject());
                Say(question.empty() ? std::string("Prompt open") : "Prompt: " + Quote(question));
            }
        }
        s.fresh = false;
        s.open = open;
        s.answers = prompt.answersGiven;
    }
}

void Transcript::PollPads() {
    Track(pads_, &PadState::pad);
    for (PadState& s : pads_.states) {
        const NumPadController& pad = *s.pad;
        const bool open = pad.gameObject()->activeInHierarchy();
        // An open pad whose raycaster is present but disabled counts as entered, since it takes no
        // more input.
        const bool entered = open && pad.gRaycaster && !pad.gRaycaster->enabled();
        const std::string digits = pad.label ? pad.label->text : std::string();
        if (!s.fresh) {
            if (open && !s.open) Say("Pad open");
            // Changes after Enter are left out, so a text that replaces the digits then is not
            // shown as typing.
            if (open && !entered && digits != s.digits && !digits.empty()) Say("Pad shows " + Quote(digits));
            if (entered && !s.entered) Say("Pad entered " + (digits.empty() ? std::string("0") : OneLine(digits)));
        }
        s.fresh = false;
        s.open = open;
        s.entered = entered;
        s.digits = digits;
    }
}

}  // namespace app

namespace {

// Creates the holder on first use and returns a reference, so that installing and removing act on
// the same pointer.
std::unique_ptr<app::Transcript>& LogTranscript() {
    static std::unique_ptr<app::Transcript> t;
    return t;
}

}  // namespace

void InstallTranscript() {
    // Destroys the earlier instance, and with it its listeners, before the new one starts to
    // listen.
    RemoveTranscript();
    LogTranscript() = std::make_unique<app::Transcript>([](const std::string& line) { Log(line); });
    // Nothing here polls this instance or listens for saves, so it yields the announced lines
    // only.
    LogTranscript()->ListenToAnnouncements();
}

// The destructor takes the listeners away; with nothing installed this does nothing.
void RemoveTranscript() { LogTranscript().reset(); }

}  // namespace keld
