/*
 * Turns the state of scenery, quest, lava and dice-board components into short lines of text and
 * passes them on when they change. A rule pairs a test that picks components with a function that
 * words their current state; MakeRules builds the rules of this area, and the constructor appends
 * the story and meteor ones. Poll drives everything: it lets Find look for new components at
 * intervals, then reads the state of each active entry and compares it with the last text. Entries
 * join one component to one rule and live until the component is destroyed or Reset clears them.
 * Since state is sampled, a change that comes and goes between two polls goes unnoticed.
 */
#include "app/scenery_transcript.h"

#include <cmath>
#include <cstdio>

#include "areas/creatures/jar.h"
#include "areas/creatures/sign.h"
#include "areas/creatures/vase.h"
#include "areas/fire/empty_shell.h"
#include "areas/fire/exit_waypoint.h"
#include "areas/fire/explosive_bug_movement.h"
#include "areas/fire/explosive_handler.h"
#include "areas/fire/lava_bone_perabola_manager.h"
#include "areas/fire/lava_gate.h"
#include "areas/fire/lava_minion.h"
#include "areas/fire/lava_pass.h"
#include "areas/fire/lavasaurus_dropping.h"
#include "areas/fire/lavasaurus_movement.h"
#include "areas/fire/magma_shell.h"
#include "areas/fire/path_of_no_return_board_tile.h"
#include "areas/fire/path_of_no_return_controller.h"
#include "frame/auto_quality_fps.h"
#include "frame/camera_cull_layer_distance.h"
#include "frame/lod_collisions.h"
#include "frame/particle_system_stop.h"
#include "platform/audio.h"
#include "platform/bezier_spline.h"
#include "platform/engine.h"
#include "platform/light.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/render_settings.h"
#include "platform/slider.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "progress/quests/map.h"
#include "progress/quests/quest_display.h"
#include "progress/quests/quest_manager.h"
#include "progress/quests/questbook.h"
#include "scenery/effects/billboard.h"
#include "scenery/effects/camera_shake.h"
#include "scenery/effects/camera_zoom.h"
#include "scenery/effects/day_night_test.h"
#include "scenery/effects/emision_color_slider.h"
#include "scenery/effects/explosion_point.h"
#include "scenery/effects/eye.h"
#include "scenery/effects/floating.h"
#include "scenery/effects/force.h"
#include "scenery/effects/hit.h"
#include "scenery/effects/light_dimer.h"
#include "scenery/effects/lightmap_connection.h"
#include "scenery/effects/material_color_slider.h"
#include "scenery/effects/object_set_active.h"
#include "scenery/effects/open_chest.h"
#include "scenery/effects/parabola.h"
#include "scenery/effects/ping_ponf_rotate.h"
#include "scenery/effects/random_ambience.h"
#include "scenery/effects/relic_text_gradient.h"
#include "scenery/effects/rotate_objects.h"
#include "scenery/effects/simple_material_animation.h"
#include "scenery/effects/simple_offset_anim.h"
#include "scenery/effects/uv_anim.h"
#include "scenery/planets/planet_scene_generator.h"
#include "scenery/planets/teleport_gate_motion.h"

namespace keld::app {

// Used wherever a state text contains a measure. Two decimals also keep tiny movements from
// counting as a change, since Poll compares texts.
std::string watch::Number(float v) {
    // Whole numbers, the usual case, need no formatting ("-0" reads 0).
    if (std::fabs(v) < 1e9f && v == std::trunc(v)) return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    std::string s = buf;
    // Drops trailing zeros and then the point: 2.5 goes from "2.50" to "2.5", and 2.996 from
    // "3.00" to "3". Looking for the point on each round protects the zeros of whole numbers, so
    // 100.001 ends as "100" and not as "1".
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
        const bool dot = s.back() == '.';
        s.pop_back();
        if (dot) break;
    }
    // A small negative such as -0.001 is formatted as "-0.00" and stripped to "-0".
    return s == "-0" ? "0" : s;
}

namespace {

using watch::Number;

// Seconds of game time between two searches for new components. A component that appears and is
// destroyed again within one interval may never get an entry.
constexpr double kSearchInterval = 1.0;

using watch::All;
using watch::Once;
using watch::Q;
using watch::State;


std::string Rgb(float r, float g, float b) { return Number(r) + ", " + Number(g) + ", " + Number(b); }
std::string Triple(const Vector3& v) { return "(" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + ")"; }

std::string GateName(const Component& c) {
    // The sibling index counts from 0 and the printed gates from 1, so the name follows the order
    // under the parent and changes if the gates are reordered.
    return "Gate " + std::to_string(c.transform()->GetSiblingIndex() + 1);
}


std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    // An empty list is worded as "none", so a line such as "Book lists: none" is still a text that
    // Poll can report.
    return out.empty() ? "none" : out;
}

// The open book's left page as the player reads it: the entries in page
// order, a finished one marked.
std::string BookPage(const Questbook& book) {
    std::vector<std::string> entries;
    if (book.leftPageCanvas)
        for (const QuestDisplay* entry : book.leftPageCanvas->GetComponentsInChildren<QuestDisplay>(true)) {
            const Text* text = entry->questDescriptionText.get();
            // An entry without its text component is left out instead of shown as a blank item.
            if (!text) continue;
            std::string line = text->text;
            for (char& c : line)
                if (c == '\n') c = ' ';
            // Whether an entry is finished is read from the colour of its text, which must equal
            // one of the two completed colours exactly.
            const bool done = text->color == entry->textCompletedColor || text->color == entry->textOptionalCompletedColor;
            entries.push_back(line + (done ? " (done)" : ""));
        }
    return "Book lists: " + Joined(entries);
}

// The map on the open book: where the player's marker stands (map units),
// the pieces filled in, the state icons on and the item icons.
std::string BookMap(const Map& map) {
    std::string line = "Map: you at ";
    // The marker, the pieces and the icons may each be missing; a part that is missing shortens
    // the line and does not suppress it.
    if (map.playerOnMap) {
        const Vector2 at = AnchoredPosition(*map.playerOnMap);
        line += Number(at.x) + ", " + Number(at.y);
    } else {
        line += "nowhere";
    }
    std::vector<std::string> pieces, icons, items;
    // Pieces and state icons are listed only while their objects are active; the items further
    // down are listed whenever their reference is set.
    for (const MapPiece& piece : map.mapPieces)
        if (piece.mapPiece && piece.mapPiece->activeSelf()) pieces.push_back(piece.name);
    for (const auto& icon : map.stateChangingImages)
        if (icon && icon->activeSelf()) icons.push_back(icon->name);
    for (const auto& item : map.items)
        if (item) items.push_back(item->gameObject()->name);
    return line + "; pieces " + Joined(pieces) + "; icons " + Joined(icons) + "; items " + Joined(items);
}

Map* MapOfTheBook() {
    // The map the quest manager refers to comes first; the search through the scene is the
    // fallback for when there is no manager or it has no map.
    QuestManager* quests = QuestManager::instance.get();
    if (quests && quests->map) return quests->map.get();
    return FindObjectOfType<Map>(true);
}

// A state function returns the whole text to print, and an empty string when there is nothing to
// tell. The text is also the key for noticing a change, so whatever is worked into it, such as a
// count or a position, produces a new line when it moves. Several rules may watch the same type;
// they are tracked apart.
std::vector<SceneryWatch::Rule> MakeRules() {
    using R = SceneryWatch::Rule;
    // The position of a rule in this list becomes part of the entry keys in Find, so the order may
    // change between builds but not while a watch is running.
    std::vector<R> r;

    // ---- the planet field and its gates
    r.push_back({All<PlanetSceneGenerator>(), State<PlanetSceneGenerator>([](PlanetSceneGenerator& g) {
                     int planets = 0;
                     // Empty places in the list are not counted, so the number is that of the
                     // planets that exist.
                     for (const auto& p : g.generatedPlanets) planets += p ? 1 : 0;
                     const int gates = g.gatesParent ? g.gatesParent->transform()->childCount() : 0;
                     return Once(planets > 0, "Planet field " + Q(g) + ": " + std::to_string(planets) + " planets, " +
                                                  std::to_string(gates) + " gates");
                 }),
                 true, true, {}});
    r.push_back({All<PlanetSceneGenerator>(), State<PlanetSceneGenerator>([](PlanetSceneGenerator& g) {
                     int varied = 0;
                     // Counts planets whose first renderer found carries a property block, taken
                     // as the sign that its colours were varied. Planets without a renderer are
                     // passed over.
                     for (const auto& p : g.generatedPlanets)
                         if (p)
                             if (auto* rd = p->GetComponentInChildren<Renderer>(true); rd && rd->HasPropertyBlock()) ++varied;
                     return Once(varied > 0, "Planet colours varied on " + std::to_string(varied) + " planets");
                 }),
                 true, true, {}});
    r.push_back({All<TeleportGateMotion>(), State<TeleportGateMotion>([](TeleportGateMotion& m) {
                     // A gate that is disabled or has no particle systems says nothing. Its text
                     // turns empty, so it is worded afresh when it comes back.
                     if (!m.isActiveAndEnabled() || m.particleSystems.empty()) return std::string();
                     return GateName(m) + (m.hidden ? " hidden" : " shown");
                 }),
                 false, true, {}});
    r.push_back({All<TeleportGateMotion>(), State<TeleportGateMotion>([](TeleportGateMotion& m) {
                     bool moved = false;
                     // The two lists are walked together up to the end of the shorter one. A point
                     // counts as moved when it is more than 0.05 units from its original location;
                     // one such point is enough.
                     for (std::size_t i = 0; i < m.moveablePoints.size() && i < m.originalLocations.size(); ++i)
                         moved = moved || (m.moveablePoints[i] &&
                                           Distance(m.moveablePoints[i]->position(), m.originalLocations[i]) > 0.05f);
                     return Once(moved, GateName(m) + " points wandering");
                 }),
                 true, true, {}});

    // ---- lobbed objects
    r.push_back({All<Parabola>(), State<Parabola>([](Parabola& p) {
                     // A running tween on the object is the sign that it was thrown. The landing
                     // is worded by the rule's last function, which Poll calls when the component
                     // has been destroyed; it gets only the stored name because the object no
                     // longer exists.
                     return Once(Tween::Count(p.gameObject()) > 0, "Lob " + Q(p) + " thrown");
                 }),
                 true, true, [](const std::string& name) { return "Lob '" + name + "' landed"; }});

    // ---- scene dressing
    r.push_back({All<RelicTextGradient>(), State<RelicTextGradient>([](RelicTextGradient& t) {
                     // The material's outline width is the sign of the glow; a text without a
                     // material has none.
                     return Once(t.textMat && t.textMat->GetFloat("_OutlineWidth") > 0.0f, "Relic text " + Q(t) + " glowing");
                 }),
                 true, true, {}});
    r.push_back({All<Eye>(), State<Eye>([](Eye& e) {
                     // The margin above 1 keeps an iris at its normal size, or barely off it, from
                     // counting as widened.
                     return Once(e.iris && e.iris->localScale.x > 1.1f, "Eye " + Q(e) + " widens its iris");
                 }),
                 true, true, {}});
    r.push_back({All<Eye>(), State<Eye>([](Eye& e) {
                     if (!e.player) return std::string();
                     // The direction to the player is made unit length, so the dot product with
                     // the eye's forward axis is the cosine of the angle between them. Above 0.999
                     // means within about 2.6 degrees.
                     const Vector3 to = Normalized(e.player->position() - e.transform()->position());
                     return Once(Dot(to, e.transform()->forward()) > 0.999f, "Eye " + Q(e) + " looks at the player");
                 }),
                 true, true, {}});
    r.push_back({All<RandomAmbience>(), State<RandomAmbience>([](RandomAmbience& a) {
                     if (!a.aud || a.aud->history().empty()) return std::string();
                     // The number of sounds played so far is added as " #3" so that the same clip
                     // played twice in a row gives two different texts. Poll cuts that ending off
                     // before printing, so it never reaches the log.
                     return "Ambience " + Q(a) + " plays " + a.aud->history().back().clip + " #" +
                            std::to_string(a.aud->history().size());
                 }),
                 false, false, {}});
    r.push_back({All<SimpleMaterialAnimation>(), State<SimpleMaterialAnimation>([](SimpleMaterialAnimation& s) {
                     // An offset other than zero on either axis is enough; the exact amount stays
                     // out of the text, which would otherwise change with each step of the scroll.
                     return Once(s.offset != Vector2(0.0f), "Texture of " + Q(s) + " scrolling");
                 }),
                 true, true, {}});
    r.push_back({All<UVAnim>(), State<UVAnim>([](UVAnim& u) {
                     return Once(u.dir != Vector2(0.0f), "Texture of " + Q(u) + " scrolling");
                 }),
                 true, true, {}});
    r.push_back({All<SimpleOffsetAnim>(), State<SimpleOffsetAnim>([](SimpleOffsetAnim& s) {
                     // Both a positive speed and an offset already moved along y are required, so
                     // a starting offset on a still texture does not count.
                     return Once(s.animSpeed > 0.0f && s._texOffset.y != 0.0f, "Texture of " + Q(s) + " scrolling");
                 }),
                 true, true, {}});
    r.push_back({All<Billboard>(), State<Billboard>([](Billboard& b) {
                     if (!b.playerCam) return std::string();
                     // Whole degrees keep small turns from producing lines. The remainder is taken
                     // after rounding, so 359.7 rounds to 360 and is shown as 0.
                     return "Billboard " + Q(b) + " turned to yaw " +
                            std::to_string(static_cast<int>(std::lround(b.transform()->eulerAngles().y)) % 360);
                 }),
                 false, true, {}});
    r.push_back({All<Hit>(), State<Hit>([](Hit& h) {
                     // The replacement object being active is what shows that the thing was
                     // broken.
                     return Once(h.DestroyedObject && h.DestroyedObject->activeSelf(), "Broke " + Q(h));
                 }),
                 false, false, {}});
    r.push_back({All<ExplosionPoint>(), State<ExplosionPoint>([](ExplosionPoint& e) {
                     int bodies = 0;
                     // The && binds tighter than the ?:, so an empty reference adds 0 and is not
                     // followed. Only colliders whose own object has a rigid body count as pushed,
                     // which can be fewer than the colliders hit.
                     for (const auto& c : e.hitColliders) bodies += c && c->gameObject()->GetComponent<Rigidbody>() ? 1 : 0;
                     return Once(!e.hitColliders.empty(), "Explosion at " + Q(e) + ": " +
                                                              std::to_string(e.hitColliders.size()) + " colliders, " +
                                                              std::to_string(bodies) + " pushed");
                 }),
                 false, false, {}});
    r.push_back({All<Force>(), State<Force>([](Force& f) {
                     const Rigidbody* rb = f.GetComponent<Rigidbody>();
                     // Gravity switched on for the body is read as the sign of the push; an object
                     // without a body never reports one.
                     return Once(rb && rb->useGravity, "Pushed " + Q(f));
                 }),
                 false, false, {}});
    r.push_back({All<DayNightTest>(), State<DayNightTest>([](DayNightTest& d) {
                     const MaterialRef& sky = RenderSettings::skybox;
                     if (!sky || !d.nightSkybox) return std::string();
                     const Color n = d.nightSkybox->color;
                     // The sky counts as night once red, green and blue are each within 0.05 of
                     // the night sky's colour; alpha is ignored. The tolerance allows for a blend
                     // that stops just short of its target.
                     const bool night = std::fabs(sky->color.r - n.r) < 0.05f && std::fabs(sky->color.g - n.g) < 0.05f &&
                                        std::fabs(sky->color.b - n.b) < 0.05f;
                     return std::string(night ? "Sky at night" : "Sky blending from day to night");
                 }),
                 false, false, {}});
    r.push_back({All<Vorrel::OpenChest>(), State<Vorrel::OpenChest>([](Vorrel::OpenChest& c) {
                     return Once(c.isOpened, "Chest " + Q(c) + " opened");
                 }),
                 false, false, {}});
    r.push_back({All<LightmapConnection>(), State<LightmapConnection>([](LightmapConnection& l) {
                     const Renderer* rd = l.GetComponent<Renderer>();
                     // Both arguments are evaluated whatever the condition says, so the text has
                     // to cope with a missing renderer by itself; hence the second test and the
                     // -1.
                     return Once(rd && rd->lightmapIndex >= 0,
                                 "Lightmap of " + Q(l) + ": index " + std::to_string(rd ? rd->lightmapIndex : -1));
                 }),
                 true, true, {}});

    // ---- the quest book: opening and closing, and what its pages show while open
    r.push_back({All<Questbook>(), State<Questbook>([](Questbook& b) {
                     // The book has three rules so that a change on the page or the map repeats
                     // only that part. While the book is closed the page and map rules return
                     // empty text, which Poll remembers, so opening it again prints both even when
                     // nothing in them changed.
                     return std::string(b.isOpened ? "Quest book opened" : "Quest book closed");
                 }),
                 false, false, {}});
    r.push_back({All<Questbook>(), State<Questbook>([](Questbook& b) {
                     return b.isOpened ? BookPage(b) : std::string();
                 }),
                 false, false, {}});
    r.push_back({All<Questbook>(), State<Questbook>([](Questbook& b) {
                     // The map is looked up only while the book is open, which spares the possible
                     // search through the scene the rest of the time.
                     const Map* map = b.isOpened ? MapOfTheBook() : nullptr;
                     return map ? BookMap(*map) : std::string();
                 }),
                 false, false, {}});

    // ---- simple props: a broken vase and an open jar, also as a load restores them
    r.push_back({All<Vase>(), State<Vase>([](Vase& v) { return v.broken ? "Vase " + Q(v) + " broken" : std::string(); }),
                 false, true, {}});
    r.push_back({All<Jar>(), State<Jar>([](Jar& j) { return j.isOpen ? "Jar " + Q(j) + " open" : std::string(); }),
                 false, true, {}});

    // ---- showcase controls
    r.push_back({All<Slider>(), State<Slider>([](Slider& s) { return "Slider " + Q(s) + " = " + Number(s.value); }),
                 false, false, {}});
    r.push_back({All<EmisionColorSlider>(), State<EmisionColorSlider>([](EmisionColorSlider& s) {
                     // The three channels are printed as the component holds them, with no scaling
                     // to another range.
                     return Q(s) + " emission colour " + Rgb(s.Color_R, s.Color_G, s.Color_B);
                 }),
                 false, false, {}});
    r.push_back({All<MaterialColorSlider>(), State<MaterialColorSlider>([](MaterialColorSlider& s) {
                     return Q(s) + " main colour " + Rgb(s.Color_R, s.Color_G, s.Color_B);
                 }),
                 false, false, {}});
    r.push_back({All<ObjectSetActive>(), State<ObjectSetActive>([](ObjectSetActive& o) {
                     std::string shown;
                     // The slots are pointers to members, so `o.*slot` reads that slot from this
                     // component. A slot added to ObjectSlots is covered here without further
                     // change.
                     for (auto slot : ObjectSetActive::ObjectSlots())
                         if (GameObject* go = (o.*slot).get(); go && go->activeSelf())
                             shown += (shown.empty() ? "" : ", ") + go->name;
                     return "Showing on " + Q(o) + ": " + (shown.empty() ? "nothing" : shown);
                 }),
                 false, false, {}});
    r.push_back({All<CameraShake>(), State<CameraShake>([](CameraShake& c) {
                     // The remaining shake amount decides: anything above 0 is still shaking, so
                     // the return to rest is reported as a change of its own.
                     return Q(c) + (c.shake > 0.0f ? " shaking" : " at rest");
                 }),
                 false, true, {}});
    r.push_back({All<CameraZoom>(), State<CameraZoom>([](CameraZoom& c) {
                     return Q(c) + " zoomed to " + Triple(c.transform()->localPosition);
                 }),
                 false, false, {}});
    r.push_back({All<Floating>(), State<Floating>([](Floating& f) {
                     // The height is compared exactly with `tempVal`, so the smallest difference
                     // counts as bobbing.
                     return Once(f.transform()->position().y != f.tempVal, Q(f) + " bobbing");
                 }),
                 true, true, {}});
    r.push_back({All<LightDimer>(), State<LightDimer>([](LightDimer& d) {
                     // Requires the alarm to be on and the light to be heading for its low
                     // intensity; an alarm that is on with another target does not count yet.
                     return Once(d.alarmOn && d.targetIntensity == d.lowIntensity, "Alarm light " + Q(d) + " pulsing");
                 }),
                 true, true, {}});
    r.push_back({All<PingPonf_Rotate>(), State<PingPonf_Rotate>([](PingPonf_Rotate& p) {
                     return Once(p.transform()->localRotation != kIdentityRotation, Q(p) + " rocking");
                 }),
                 true, true, {}});
    r.push_back({All<RotateObjects>(), State<RotateObjects>([](RotateObjects& p) {
                     return Once(p.transform()->localRotation != kIdentityRotation, Q(p) + " rotating");
                 }),
                 true, true, {}});
    r.push_back({All<RotatePerFrame>(), State<RotatePerFrame>([](RotatePerFrame& p) {
                     return Once(p.transform()->localRotation != kIdentityRotation, Q(p) + " rotating");
                 }),
                 true, true, {}});
    r.push_back({All<RotateOnce>(), State<RotateOnce>([](RotateOnce& p) {
                     // `finished` is a number and not a flag; exactly 0 means the turn is still
                     // under way.
                     return Q(p) + (p.finished == 0.0f ? " turning once" : " at rest");
                 }),
                 false, true, {}});
    r.push_back({All<RotatePerPoint>(), State<RotatePerPoint>([](RotatePerPoint& p) {
                     // The target is built from the three separate fields, so changing one of them
                     // alone is enough for a new line.
                     return Q(p) + " pointing to " + Triple(Vector3(p.point_x, p.point_y, p.point_z));
                 }),
                 false, true, {}});

    // ---- quality: the level and render scale, cull distances, level-of-detail groups
    r.push_back({All<Auto_Quality_FPS>(), State<Auto_Quality_FPS>([](Auto_Quality_FPS& governor) {
                     // Seven digits: the governor's lowest scale is just under 0.5.
                     char scale[32];
                     std::snprintf(scale, sizeof scale, "%.7g", static_cast<double>(XRSettings::eyeTextureResolutionScale));
                     // Level, scale and whether the governor still runs share one text, so a
                     // change in any of them prints all three. A disabled governor is read as one
                     // that has settled.
                     return "Quality level " + std::to_string(QualitySettings::GetQualityLevel()) + ", render scale " +
                            scale + (governor.enabled() ? "" : "; the governor has settled");
                 }),
                 false, true, {}});
    r.push_back({All<CameraCullLayerDistance>(), State<CameraCullLayerDistance>([](CameraCullLayerDistance& c) {
                     std::string line = "Cull distances of '";
                     line.append(c.gameObject()->name).append("': ");
                     // Remembers where the list begins. As long as the line has not grown past it,
                     // no layer has been written, which selects "layers " over ", " in the loop
                     // and "none" after it.
                     const std::size_t start = line.size();
                     // The index is the layer number, and layers at 0 are skipped. With 50 at
                     // index 8 and 120 at index 10 the list reads "layers 8 at 50, 10 at 120".
                     for (std::size_t i = 0; i < c.distances.size(); ++i)
                         if (c.distances[i] != 0.0f)
                             line.append(line.size() == start ? "layers " : ", ")
                                 .append(std::to_string(i))
                                 .append(" at ")
                                 .append(Number(c.distances[i]));
                     if (line.size() == start) line.append("none");
                     return line;
                 }),
                 false, true, {}});
    r.push_back({All<LODCollisions>(), State<LODCollisions>([](LODCollisions& g) {
                     std::string shown;
                     // Only the first object of each level is asked, and it stands for the whole
                     // level. Comparing the array's address with those of the group's members
                     // gives the name, and more than one level can be listed at once.
                     for (const auto* array : {&g.lod0, &g.lod1, &g.lod2})
                         if (!array->empty() && array->front() && array->front()->activeSelf())
                             shown += std::string(shown.empty() ? "" : ", ") + (array == &g.lod0 ? "lod0" : array == &g.lod1 ? "lod1" : "lod2");
                     std::string dying;
                     // A system that still plays but no longer emits has only its remaining
                     // particles left to show. It is listed here until it stops playing.
                     for (ParticleSystemStop* stop : g.GetComponentsInChildren<ParticleSystemStop>())
                         if (stop->ps && stop->ps->isPlaying() && !stop->ps->isEmitting()) dying += "; " + Q(*stop) + " dying out";
                     return "LOD group " + Q(g) + " shows " + (shown.empty() ? "nothing" : shown) + dying;
                 }),
                 false, true, {}});

    // ---- the lava side: the minion and its fetch, the pass and the gate, the lavasaurus, the bugs
    r.push_back({All<LavaMinion>(), State<LavaMinion>([](LavaMinion& m) {
                     using S = LavaMinionIntractionState;
                     // There is no default label, which lets a compiler with that warning enabled
                     // point out a state added later. The return after the switch covers values
                     // outside the named ones.
                     switch (m.intractionCurrentState) {
                         case S::NotIntract: return std::string();
                         case S::FirstClick: return std::string("Lava minion watches for nods");
                         case S::isPlayersFirstInteraction: return std::string("Lava minion answered a nod (1 of 3)");
                         case S::isPlayersSecondInteraction: return std::string("Lava minion answered a nod (2 of 3)");
                         case S::isPlayersThirdInteraction: return std::string("Lava minion is a friend");
                     }
                     return std::string();
                 }),
                 false, true, {}});
    r.push_back({All<LavaMinion>(), State<LavaMinion>([](LavaMinion& m) {
                     // The second child of the hand is taken as the thing held, so a hand with
                     // only its first child counts as empty. The text then turns empty, and
                     // fetching the same kind of thing again gives a new line.
                     Transform* held = m.MinionHandOrigin && m.MinionHandOrigin->childCount() > 1
                                           ? m.MinionHandOrigin->GetChild(1)
                                           : nullptr;
                     if (!held) return std::string();
                     return std::string(held->gameObject()->GetComponent<MagmaShell>() ? "Lava minion holds the magma shell"
                                                                                       : "Lava minion holds a lava bone");
                 }),
                 false, false, {}});
    r.push_back({All<MagmaShell>(), State<MagmaShell>([](MagmaShell& s) {
                     const LavaMinion* m = LavaMinion::Instance.get();
                     // The shell must not be in the inventory and must be a direct child of the
                     // minion's drop point; lying near that point is not enough. With no minion in
                     // the scene nothing is reported.
                     return Once(!s.inInventory && m && m->DropingPoint && s.transform()->parent() == m->DropingPoint.get(),
                                 "Magma shell lies at the drop point");
                 }),
                 false, false, {}});
    r.push_back({All<LavaBonePerabolaManager>(), State<LavaBonePerabolaManager>([](LavaBonePerabolaManager& b) {
                     // Tested first because a bone that was picked up may still have its target
                     // set and would otherwise be told as flying.
                     if (b.pickedUp) return std::string("Lava bone fetched");
                     return b.targetPosition ? "Lava bone flies to " + b.targetPosition->gameObject()->name : std::string();
                 }),
                 false, true, [](const std::string&) { return std::string("Lava bone gone"); }});
    r.push_back({All<LavaPassController>(), State<LavaPassController>([](LavaPassController& c) {
                     // The conditional yields a string of its own in both cases, and binding it to
                     // the reference keeps it alive to the end of the function.
                     const std::string& t = c.timerText ? c.timerText->text : std::string();
                     if (t.empty()) return std::string();
                     // Keeps a running timer from filling the log. Only the full time, the
                     // two-digit tens and the last second count: from 30 that gives 30, 20, 10 and
                     // 1, while 29 or 9 say nothing.
                     const bool shown = t == FloatToText(c.secondsActive) || t == "1" || (t.size() == 2 && t[1] == '0');
                     return Once(shown, "Lava pass shows " + t);
                 }),
                 false, false, {}});
    r.push_back({All<LavaGate>(), State<LavaGate>([](LavaGate& g) {
                     // One of the two texts always applies, so the first one read is only the side
                     // the player starts on; a crossing is the change that follows.
                     return std::string(g.isPlayerInsideLavaGate ? "Lava gate crossed: beyond it" : "Lava gate crossed: back");
                 }),
                 false, false, {}});
    r.push_back({All<LavasaurusMovement>(), State<LavasaurusMovement>([](LavasaurusMovement& l) {
                     // Read from the animator's own flag, so the text follows the animation.
                     // Without an animator the answer is that it walks.
                     return std::string(l.LavasurursAnim && l.LavasurursAnim->GetBool("isDroping") ? "Lavasaurus stops to drop"
                                                                                                    : "Lavasaurus walks");
                 }),
                 false, false, {}});
    r.push_back({All<LavasaurusDropping>(), State<LavasaurusDropping>([](LavasaurusDropping& d) {
                     return std::string(d.canPickUP ? "Lavasaurus dropping cooled" : "Lavasaurus dropping, hot");
                 }),
                 false, true, [](const std::string&) { return std::string("Lavasaurus dropping gone"); }});
    r.push_back({All<ExplosiveBugMovement>(), State<ExplosiveBugMovement>([](ExplosiveBugMovement& b) {
                     switch (b.BugCurrentState) {
                         case BugState::GotoLava:
                         // Both ways of the patrol share one text, so the bug turning round
                         // between them prints nothing.
                         case BugState::GotoOrignalPosition: return "Bug " + Q(b) + " patrols";
                         case BugState::GotoEmptyShell: return "Bug " + Q(b) + " goes to the shell";
                         case BugState::FollowPlayer: return "Bug " + Q(b) + " follows the player";
                         case BugState::Explode: return "Bug " + Q(b) + " explodes";
                     }
                     return std::string();
                 }),
                 false, false, [](const std::string& name) { return "Bug '" + name + "' gone"; }});
    r.push_back({All<EmptyShell>(), State<EmptyShell>([](EmptyShell& s) {
                     // Tells only that the shell is filled; emptying it makes no line of its own.
                     return Once(s.isEggFill, "Shell " + Q(s) + " filled with lava");
                 }),
                 false, true, {}});
    r.push_back({All<ExplosiveHandler>(), State<ExplosiveHandler>([](ExplosiveHandler& h) {
                     // The cleared road is tested before the bomb. In the other order a bomb
                     // object still active after the blast would hide the news that the way is
                     // open.
                     if (h.RoadBlocks && !h.RoadBlocks->activeSelf()) return std::string("Nest blown open: the road is clear");
                     return Once(h.TimeBomb && h.TimeBomb->activeSelf(), "Dynamite planted in " + Q(h));
                 }),
                 false, true, {}});

    // ---- the dice board: what is offered, when a throw is allowed, the lava, the sign
    r.push_back({All<PathOfNoReturnController>(), State<PathOfNoReturnController>([](PathOfNoReturnController& b) {
                     // The list is built anew on each poll in board order, column by column, with
                     // the exit at the end. The same offer therefore always gives the same text,
                     // and any tile added or removed gives a new line. An empty list gives no
                     // text, so an identical offer later is told again.
                     std::string offered;
                     for (const auto& column : b.boardTiles)
                         for (const Ref<PathOfNoReturnBoardTile>& t : column)
                             if (t && t->waypoint && t->waypoint->activeSelf())
                                 offered += (offered.empty() ? "" : "; ") + t->gameObject()->name +
                                            (t->IsLava() ? " (lava)" : "");
                     if (b.exitWaypoint && b.exitWaypoint->waypoint && b.exitWaypoint->waypoint->activeSelf())
                         offered += offered.empty() ? "the exit" : "; the exit";
                     return offered.empty() ? std::string() : "Dice board offers " + offered;
                 }),
                 false, false, {}});
    r.push_back({All<PathOfNoReturnController>(), State<PathOfNoReturnController>([](PathOfNoReturnController& b) {
                     // The text is empty between throws, which is what makes the line appear again
                     // each time a throw becomes possible.
                     return std::string(b.canRollDice ? "Dice board: throw a wall die" : "");
                 }),
                 false, false, {}});
    r.push_back({All<PathOfNoReturnBoardTile>(), State<PathOfNoReturnBoardTile>([](PathOfNoReturnBoardTile& t) {
                     // Uses the same IsLava test as the board's offer above, so the two lines
                     // agree about a tile.
                     return Once(t.IsLava(), "Lava on tile " + t.gameObject()->name);
                 }),
                 true, true, {}});
    // The title is part of the text, so a sign whose wording changes is read out again.
    r.push_back({All<Sign>(), State<Sign>([](Sign& s) { return "Sign " + Q(s) + " reads \"" + s.title + "\""; }),
                 false, true, {}});
    return r;
}

}  // namespace

// The rule list must be complete when the constructor ends. Entries keep pointers into `rules_`
// and the cached lists keep positions in it, so adding a rule later could leave the pointers
// dangling and the cache out of date.
SceneryWatch::SceneryWatch() : rules_(MakeRules()) {
    std::vector<Rule> story = StoryRules();
    rules_.insert(rules_.end(), story.begin(), story.end());
    std::vector<Rule> meteor = MeteorRules();
    rules_.insert(rules_.end(), meteor.begin(), meteor.end());
}

void SceneryWatch::Reset() {
    // Components still alive are treated as new after this, and no "gone" lines are given for the
    // dropped entries. The rule lists per type are kept, since they depend only on the types and
    // the rules.
    entries_.clear();
    nextSearch_ = 0.0;
    // Without this the next search could find the version numbers unchanged, return early and
    // leave the watch empty.
    searched_ = false;
}

void SceneryWatch::Find() {
    // Set before the early return, so an unchanged scene is looked at again only after a full
    // interval and not on each poll.
    nextSearch_ = Engine::Current().time() + kSearchInterval;
    const std::uint64_t structure = GameObject::StructureVersion(), activation = GameObject::ActivationVersion();
    // The walk over all objects is skipped when nothing was added, removed or switched on or off
    // since the last one. Activation matters as well, because inactive objects are passed over
    // below and need a new search once they wake.
    if (searched_ && structure == structureSeen_ && activation == activationSeen_) return;
    searched_ = true;
    structureSeen_ = structure;
    activationSeen_ = activation;
    for (GameObject* go : AllSceneObjects()) {
        if (!go->activeInHierarchy()) continue;
        for (const auto& owned : go->components()) {
            Component* c = owned.get();
            if (c->destroyPending()) continue;
            for (const std::size_t rule : RulesOf(c)) {
                // One entry per rule and component: the rule's place keeps them apart.
                const std::uint64_t key = c->GetInstanceID() * 256 + static_cast<std::uint64_t>(rule);
                // An entry that exists is left alone; replacing it would forget its last text and
                // the lines already said.
                if (entries_.count(key)) continue;
                // The name is copied because the "gone" line needs it after the object has been
                // destroyed.
                entries_[key] = Entry{Ref<Component>(c), &rules_[rule], go->name, {}, {}, false};
            }
        }
    }
}

const std::vector<std::size_t>& SceneryWatch::RulesOf(const Component* c) {
    // typeid on the dereferenced pointer gives the actual class and not Component. The rule tests
    // therefore run once per class, and later components of that class reuse the list, also when
    // it is empty.
    const std::type_info* type = &typeid(*c);
    if (const auto it = rulesOf_.find(type); it != rulesOf_.end()) return it->second;
    std::vector<std::size_t>& rules = rulesOf_[type];
    for (std::size_t i = 0; i < rules_.size(); ++i)
        if (rules_[i].find(c)) rules.push_back(i);
    return rules;
}

// Works through one entry at a time: drop it if its component is gone, pass over it if inactive,
// else read its state. The remembered text is updated even when nothing is printed, so a
// suppressed line does not come up again at the next poll.
void SceneryWatch::Poll(const Sink& sink) {
    if (Engine::Current().time() >= nextSearch_) Find();
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        if (!e.component) {
            // `seen` means the state was read at least once, whether or not a line came of it. A
            // component destroyed before its first reading goes without a word.
            if (e.seen && e.rule->gone) sink(e.rule->gone(e.name));
            it = entries_.erase(it);
            continue;
        }
        if (!e.component->gameObject()->activeInHierarchy()) {
            // An inactive component keeps its entry and last text, so being switched off and on
            // again in the same state prints nothing.
            ++it;
            continue;
        }
        const std::string now = e.rule->state(e.component.get());
        const bool first = !e.seen;
        e.seen = true;
        if (now != e.last) {
            e.last = now;
            // The order of the tests matters: `said` records a text only after the other
            // conditions have passed. A first state held back because `reportFirst` is off is
            // therefore not marked as said, and a `once` rule can still tell it later.
            const bool say = !now.empty() && (!first || e.rule->reportFirst) && (!e.rule->once || e.said.insert(now).second);
            if (say) {
                // A count kept to tell repeats apart is not shown.
                const auto hash = now.rfind(" #");
                // The remembered text keeps its count and only the printed one is shortened:
                // "plays wind #3" prints as "plays wind". State texts should therefore not use "
                // #" for anything the reader needs to see.
                sink(hash == std::string::npos ? now : now.substr(0, hash));
            }
        }
        ++it;
    }
}

}  // namespace keld::app
