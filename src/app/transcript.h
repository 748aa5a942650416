#pragma once
// The runner's transcript: one line for each thing the player would notice.
//
// Transcript watches the game from outside. The fades and on-screen messages
// are heard as they are announced; everything else is polled once a frame
// from the game's public state and reported as it changes:
//   Scene 'Quarnel' loaded            a scene load (also the first one)
//   Bag holds: Coins 35, Key 1        what the bag holds right after a load, when anything
//   Bag: Key +1 (now 1)               an entry's count changed (or "Bag: Key held", "no longer held")
//   Bag opened / Bag closed
//   Glide started / Glide arrived at WaypointFountain   a move between waypoints (a "Jump" in teleport mode)
//   Hand: Key / Hand: empty           the icon taken into the hand
//   Hint "Title": "Description"       the hint panel went up or changed (Hint "text" without a title)
//   Hint hidden
//   Quest opened: NAME / Quest completed: NAME
//   Trigger NAME                      a quest trigger recorded for the first time
//   Saved Quarnel.txt                 a save file written (once per file and frame)
//   Player died: CAUSE
//   Headset off / Headset on          as the game sees the user-present flag
//   Message "text" / Message cleared
//   Fade in 1s / Fade in done         (and "Fade out ...")
//   Ayla says "Hello"                 a character's line as it shows (by its object's name)
//   You reply "Hi"                    the player's reply as it shows
//   Prompt: "Open the gate?"          a yes/no prompt opened (its first text is the question)
//   Prompt answered: yes              (or no)
//   Pad open / Pad shows "12"         the number pad opened, its digits as typed
//   Pad entered 12                    Enter pressed (the digits as sent; "" shows as 0)
//   the scenery lines of SceneryWatch (planet field, gates, lobs, dressing, controls)
// The state seen first after a scene load, or when a watched component first
// turns up, is the starting point and is not reported line by line.
// Texts are shown on one line, a line break as "\n".
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/scenery_transcript.h"
#include "platform/object.h"

namespace keld {

// Starts writing the fade and message lines to the engine log (the runner's
// `run` prints them with the rest of the log); installing again replaces the
// earlier observers.
void InstallTranscript();
void RemoveTranscript();

class Choices;
class GameController;
class NPC;
class NumPadController;
class InventoryController;
class HintObject;
class QuestManager;

namespace app {

// Text made safe to print on one line of a terminal: a line break shows as
// "\n", every other control byte and every byte that is not well-formed
// UTF-8 as "\xNN".
std::string OneLine(std::string_view text);

class Transcript {
public:
    // Gets each line, without time stamp.
    using Sink = std::function<void(const std::string& line)>;

    explicit Transcript(Sink sink);
    ~Transcript();
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    // Listens to the fade and message announcements.
    void ListenToAnnouncements();
    // Listens to the save files written (one listener for the whole program).
    void ListenToSaves();
    // Compares the game's state with the last poll and reports the changes.
    // Once after every frame, and after anything done between frames.
    void Poll();
    // A line of the caller's own.
    void Say(const std::string& line) { sink_(line); }

private:
    struct BagEntry {
        std::string name;
        bool held = false;
        int count = 0;
        bool operator==(const BagEntry&) const = default;
    };
    struct BagState {
        std::vector<BagEntry> entries;
        bool open = false;
        std::string hand;
        bool moving = false;  // the player travels between waypoints
    };
    struct HintState {
        bool shown = false;
        std::string title, description, single;
        bool operator==(const HintState&) const = default;
    };
    struct QuestState {
        std::string name;
        bool open = false;
        bool completed = false;
    };
    struct QuestsState {
        std::vector<QuestState> quests;
        std::size_t triggers = 0;  // how many of the recorded triggers were seen
    };

    // Whether the bag or the quests still read as last seen (nothing to say).
    static bool Unchanged(const BagState& was, const InventoryController& bag);
    static bool Unchanged(const QuestsState& was, const QuestManager& manager);
    void FindWatched();
    bool PollSceneLoad();
    void PollSaves();
    void PollDeath();
    void PollBag(bool justLoaded);
    void SayMove(bool started);
    void PollHint();
    void PollQuests();
    void PollHeadset();
    void PollTalk();
    void PollPrompts();
    void PollPads();

    Sink sink_;
    int fadeStarted_ = 0, fadeComplete_ = 0, messageShown_ = 0, messageCleared_ = 0;
    bool announcements_ = false, saves_ = false;
    bool messageUp_ = false;  // a message is shown and not cleared yet
    // Game time of the last fade out begun, and what the move under way is called.
    double fadeOutAt_ = -1.0;
    std::string moveKind_ = "Glide";
    std::vector<std::string> savedFiles_;  // since the last poll, first commit first

    bool polled_ = false;
    std::uint64_t loadsSeen_ = 0;
    double nextSearch_ = 0.0;  // game time of the next search for components not found
    Ref<GameController> hub_;
    Ref<InventoryController> bag_;
    Ref<HintObject> hint_;

    std::optional<bool> dead_;
    std::optional<BagState> bagState_;
    std::optional<HintState> hintState_;
    std::optional<QuestsState> questsState_;
    std::optional<bool> headsetOn_;

    struct TalkState {
        Ref<NPC> npc;
        bool fresh = false;
        std::string line, reply;
    };
    struct PromptState {
        Ref<Choices> prompt;
        bool fresh = false;
        bool open = false;
        int answers = 0;
    };
    struct PadState {
        Ref<NumPadController> pad;
        bool fresh = false;
        bool open = false, entered = false;
        std::string digits;
    };
    // The states of one kind of watched component, and the object structure
    // they were last searched against.
    template <class State> struct Tracked {
        std::vector<State> states;
        bool searched = false;
        std::uint64_t version = 0;
        void Clear() { *this = Tracked{}; }
    };
    Tracked<TalkState> talk_;
    Tracked<PromptState> prompts_;
    Tracked<PadState> pads_;
    SceneryWatch scenery_;  // the scenery and effects lines
};

}  // namespace app
}  // namespace keld
