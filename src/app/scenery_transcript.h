#pragma once
// The transcript's lines for scenery and effects: what a player would see
// the planet field, gates, lobbed objects, scene dressing, showcase
// controls and the quest book do. Each watched component has a state text; a line is printed
// when that text changes (or, for one-off sights, the first time each text
// turns up), and when a watched object is gone (a lobbed object landing).
//   Planet field 'PlanetField': 58 planets, 6 gates
//   Gate 3 shown / Gate 3 hidden / Gate 3 points wandering
//   Lob 'Rock' thrown / Lob 'Rock' landed
//   Broke 'Vase'            Chest 'Chest' opened       Ambience 'Cave' plays Wind
//   Slider 'ColorSlider' = 10          'Orb' emission colour 0, 1, 0
//   Quest book opened / Quest book closed
//   Book lists: Pick up the piece of wood (done), Open the chest
//   Map: you at 0, -130; pieces Centre, South; icons DirazedIcon; items Bottle
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/object.h"
#include "platform/scene_object.h"

namespace keld::app {

class SceneryWatch {
public:
    using Sink = std::function<void(const std::string&)>;

    SceneryWatch();
    // Forgets everything (a new scene was loaded).
    void Reset();
    // Compares with the last poll and reports the changes.
    void Poll(const Sink& sink);

    struct Rule {
        // Whether the rule watches a component of this kind; the live ones
        // on active objects are watched.
        using Kind = bool (*)(const Component*);
        Kind find = nullptr;
        // The state text of one; "" says nothing.
        std::function<std::string(Component*)> state;
        bool once = false;         // each text only the first time it turns up
        bool reportFirst = false;  // the state seen first is reported too
        // The line when the component's object is gone; "" for none.
        std::function<std::string(const std::string& name)> gone;
    };

private:
    struct Entry {
        Ref<Component> component;
        const Rule* rule = nullptr;
        std::string name;
        std::string last;
        std::set<std::string> said;
        bool seen = false;
    };
    void Find();
    // The rules (by place) that watch a component of `c`'s type.
    const std::vector<std::size_t>& RulesOf(const Component* c);

    std::vector<Rule> rules_;
    std::unordered_map<const std::type_info*, std::vector<std::size_t>> rulesOf_;  // by dynamic type
    std::map<std::uint64_t, Entry> entries_;  // by instance id: in the order made
    double nextSearch_ = 0.0;
    // The object structure and active flags the last search saw: while they
    // are the same, a search finds nothing it has not found before.
    bool searched_ = false;
    std::uint64_t structureSeen_ = 0, activationSeen_ = 0;
};

// Building blocks of rules.
namespace watch {

// Every live component of type T on an active object.
template <class T> SceneryWatch::Rule::Kind All() {
    return [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
}

// A state text read from a T.
template <class T, class F> std::function<std::string(Component*)> State(F f) {
    return [f](Component* c) { return f(*static_cast<T*>(c)); };
}

// The component's object name in quotes.
inline std::string Q(const Component& c) { return "'" + c.gameObject()->name + "'"; }

// A number with at most two decimals, trailing zeros dropped ("0.5", "3", "-1.25").
std::string Number(float v);

inline std::string Once(bool happened, std::string text) { return happened ? std::move(text) : std::string(); }

}  // namespace watch

// The lines of the story props, fast-travel walls and watching creatures.
std::vector<SceneryWatch::Rule> StoryRules();
// The lines of the meteorite area: the cannon, its shots, the shards.
std::vector<SceneryWatch::Rule> MeteorRules();

}  // namespace keld::app
