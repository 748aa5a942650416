// The transcript's lines for the story props, the fast-travel walls and the
// watching creatures:
//   Wall 'HotWall' touched            Wall 'HotWall' panel offers: Fountain, Hostage
//   Sequence 'PushRock' plays from 0s Rock 'PushRock' pushed over
//   Skull 'FlameSkull' bursts         Blue stone 'BlueStoneA' breaks
//   Chest of the past 'ChestOfPast' opens / its scroll lifted up / put back
//   Snail 'Snail' comes out / hides / withdraws    Creature 'Octopus' runs out
#include "app/scenery_transcript.h"
#include "areas/creatures/blue_stone_controller.h"
#include "areas/creatures/chest_of_past_ref.h"
#include "areas/creatures/flame_skull.h"
#include "areas/creatures/octopus_point.h"
#include "areas/creatures/push_rock_controller.h"
#include "areas/creatures/spy_snail.h"
#include "frame/teleport_wall.h"
#include "platform/director.h"
#include "platform/ui.h"

namespace keld::app {

namespace {

using watch::All;
using watch::Number;
using watch::Once;
using watch::Q;
using watch::State;


// Reads the buttons in a fixed order, so the same set of usable buttons gives the same text on
// each call. With none usable it returns "nothing" rather than an empty string, because the panel
// rule in StoryRules gives an empty string for a panel that is not up.
std::string Offers(const TeleportWall& w) {
    std::string out;
    for (const Ref<Button>* b : {&w.hotButton, &w.dirazedButton, &w.fountainButton, &w.darkButton}) {
        // The null test has to come first, since the second test dereferences the button. An
        // unassigned button is passed over just like one that cannot be pressed.
        if (!*b || !(*b)->interactable) continue;
        const Text* label = (*b)->GetComponentInChildren<Text>(true);
        // The visible label is preferred; the object's name stands in when the button has no Text
        // or an empty one.
        out += (out.empty() ? "" : ", ") + (label && !label->text.empty() ? label->text : (*b)->gameObject()->name);
    }
    return out.empty() ? "nothing" : out;
}

}  // namespace

// Builds the list anew on each call. A rule joins a component type to a function that turns one
// component into its text; the functions capture nothing and read only the component handed to
// them.
std::vector<SceneryWatch::Rule> StoryRules() {
    using R = SceneryWatch::Rule;
    std::vector<R> r;

    // ---- fast-travel walls
    r.push_back({All<TeleportWall>(), State<TeleportWall>([](TeleportWall& w) {
                     return Once(w.IsTouched(), "Wall " + Q(w) + " touched");
                 }),
                 true, false, {}});
    r.push_back({All<TeleportWall>(), State<TeleportWall>([](TeleportWall& w) {
                     // An unassigned panel and one hidden through a parent object both read as
                     // empty. While the panel is up, the text carries the offers, so a button
                     // becoming usable changes the text.
                     if (!w.canvas || !w.canvas->activeInHierarchy()) return std::string();
                     return "Wall " + Q(w) + " panel offers: " + Offers(w);
                 }),
                 false, false, {}});

    // ---- story props
    r.push_back({All<PlayableDirector>(), State<PlayableDirector>([](PlayableDirector& d) {
                     if (d.plays() == 0) return std::string();
                     // The play count keeps repeats apart: two plays from 0 seconds end in "#1"
                     // and "#2", where the text would otherwise be identical.
                     return "Sequence " + Q(d) + " plays from " + Number(d.playedFrom()) + "s #" +
                            std::to_string(d.plays());
                 }),
                 false, true, {}});
    r.push_back({All<PushRockController>(), State<PushRockController>([](PushRockController& p) {
                     return Once(p.hasFallen, "Rock " + Q(p) + " pushed over");
                 }),
                 true, false, {}});
    r.push_back({All<FlameSkull>(), State<FlameSkull>([](FlameSkull& s) {
                     return Once(s.isDestroyed, "Skull " + Q(s) + " bursts");
                 }),
                 true, false, {}});
    r.push_back({All<BlueStoneController>(), State<BlueStoneController>([](BlueStoneController& s) {
                     return Once(s.broken, "Blue stone " + Q(s) + " breaks");
                 }),
                 true, false, {}});
    r.push_back({All<ChestOfPastRef>(), State<ChestOfPastRef>([](ChestOfPastRef& c) {
                     return Once(c.isOpen, "Chest of the past " + Q(c) + " opens");
                 }),
                 true, false, {}});
    r.push_back({All<ChestOfPastRef>(), State<ChestOfPastRef>([](ChestOfPastRef& c) {
                     // Unlike the opening above, this text is never empty: it has one wording for
                     // each state of the scroll.
                     return "Chest of the past " + Q(c) + (c.scrollShown() ? ": its scroll lifted up to read" : ": its scroll put back");
                 }),
                 false, false, {}});

    // ---- watching creatures
    r.push_back({All<SpySnailMoving>(), State<SpySnailMoving>([](SpySnailMoving& s) {
                     return "Snail " + Q(s) + (s.isNear ? " comes out" : " hides");
                 }),
                 false, false, {}});
    r.push_back({All<SpySnails>(), State<SpySnails>([](SpySnails& s) {
                     // The flag works the opposite way round from SpySnailMoving: here a near
                     // player sends the snail in.
                     return "Snail " + Q(s) + (s.isNear ? " withdraws" : " comes out");
                 }),
                 false, false, {}});
    r.push_back({All<OctopusPoint>(), State<OctopusPoint>([](OctopusPoint& p) {
                     if (!p.playing() || !p.dragon) return std::string();
                     // Named after the object dragon refers to, not after the point itself, hence
                     // the null test before it.
                     return "Creature '" + p.dragon->name + "' runs out";
                 }),
                 false, false, {}});
    return r;
}

}  // namespace keld::app
