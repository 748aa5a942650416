/*
 * Runs the meteor shower of the area: it lays out shard heaps, fills the sky at start and then
 * keeps spawning on timers. `Start` publishes `Instance` and launches `FastForwardSpwning`, which
 * places the first meteors part-way down and then hands over to the repeating calls of
 * `StartCreatingMeteorite`. Regular meteors are kept in `MeteoriteList`, which the renderer switch
 * and the remaining-time calculation walk through. Random choices go through `Draws`, a generator
 * seeded in `Awake`, and `KillUnlessShelled` is the kill rule that the hit zones use as well.
 */
#include "areas/fire/meteorite_manager.h"

#include <algorithm>
#include <string>

#include "areas/fire/meteorite_movement.h"
#include "areas/fire/meteorite_puzzle.h"
#include "frame/game_controller.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

namespace {
// Fast-forwarded meteors are placed at this height less `yPosition`.
constexpr float kFastForwardTop = 100.0f;
// Half the side of the square in which the shard heaps are scattered.
constexpr float kShardsSpread = 2.0f;

// Mixed into the seed in `Awake`, so the field's generator does not start from the bare drawn
// bits.
constexpr std::uint64_t kStreamSalt = 0x6d6574656f726974ull;

// Gives an index from 0 to `count` - 1; `count` must be above zero, which callers make sure of
// with `CanMake`.
int DrawIndex(std::size_t count) { return MeteoriteManager::Draws().Range(0, static_cast<int>(count)); }
}  // namespace

void MeteoriteManager::Awake() {
    // A copy of the engine's generator gives the seed; the engine's own draws stay untouched.
    Random copy = Random::Engine();
    copy.ClearScript();
    // Two draws of 30 bits each are joined into a 60-bit seed: a high part of 1 and a low part of
    // 5 give 1073741824 + 5 before the salt is applied.
    const auto high = static_cast<std::uint64_t>(copy.Range(0, 1 << 30));
    const auto low = static_cast<std::uint64_t>(copy.Range(0, 1 << 30));
    random_.InitState(((high << 30) | low) ^ kStreamSalt);
}

// `Instance` is set in `Start`, so a caller that draws earlier, or in a scene without a field,
// gets the engine's generator instead.
Random& MeteoriteManager::Draws() {
    MeteoriteManager* field = Instance.get();
    return field ? field->random_ : Random::Engine();
}

// `Instance` has to be set before the heaps are laid out, because their positions are drawn
// through `Draws`, which would otherwise fall back to the engine's generator.
void MeteoriteManager::Start() {
    // 1. The shower is in full swing from the first frame.
    Instance = this;
    if (!gameScript) gameScript = FindObjectOfType<GameController>();
    if (!invScript) invScript = FindObjectOfType<InventoryController>();
    StartCoroutine(FastForwardSpwning());
    LayOutShardHeaps();
}

// Zero or fewer heaps is a valid setting and passes without a warning; a positive number without a
// template or landing point is reported.
void MeteoriteManager::LayOutShardHeaps() {
    if (shardsOnGround <= 0) return;
    if (!electroMagneticShards || !ShadersLandPoints) {
        Warn(*this, std::to_string(shardsOnGround) +
                        " shard heaps to lay out, but no electroMagneticShards or ShadersLandPoints set");
        return;
    }
    for (int i = 0; i < shardsOnGround; ++i) {
        const Vector3 at = ShardRestingPoint();
        const float turn = static_cast<float>(Draws().Range(0, 360));
        // The field is overwritten on each round, so it ends up holding the last heap only.
        ElectromagneticShardsClone = Instantiate(electroMagneticShards.get(), at, Euler(0.0f, turn, 0.0f));
    }
}

// Moves the landing point by up to 2 units along x and z and keeps its height: from (10, 0, 5),
// draws of 1.5 and -0.5 give (11.5, 0, 4.5).
Vector3 MeteoriteManager::ShardRestingPoint() const {
    Random& random = Draws();
    const float x = random.Range(-kShardsSpread, kShardsSpread);
    const float z = random.Range(-kShardsSpread, kShardsSpread);
    return (ShadersLandPoints ? ShadersLandPoints->position() : transform()->position()) + Vector3(x, 0.0f, z);
}

// The loop ends because each pass adds one entry to `MeteoriteList`. `CanMake` is part of the
// condition so that missing settings end it as well, before an empty list is indexed.
Routine MeteoriteManager::FastForwardSpwning() {
    // Fewer than seven, not "not exactly seven": a list that starts longer
    // would otherwise never stop growing.
    while (static_cast<int>(MeteoriteList.size()) < kFastForwardMeteors && CanMake(false))
        InstatiateFastForwardMeteroites();
    // Called even when no regular meteor can be made: the two repeating methods check their own
    // settings at each call.
    StartCreatingMeteorite();
    co_yield nullptr;
}

// Guards the spawn methods, which index the lists and copy the templates without further checks.
// It tests the length of a list and not its entries; an unset point is replaced by the manager's
// own position in the callers.
bool MeteoriteManager::CanMake(bool electromagnetic) {
    if (electromagnetic) {
        // The list must be longer than `kFirstElectromagneticEnd`, so that this index itself is
        // valid.
        if (ElectromagneticMeteorite && static_cast<int>(ElectromagneticLandPoints.size()) > kFirstElectromagneticEnd)
            return true;
        WarnOnce(*this, "electromagnetic",
                 "no ElectromagneticMeteorite, or fewer than six ElectromagneticLandPoints; no electromagnetic meteors");
        return false;
    }
    if (MeteoriteOri && !MeteoriteCreatingPoints.empty() && !MeteoriteLandPoints.empty()) return true;
    WarnOnce(*this, "regular", "no MeteoriteOri, MeteoriteCreatingPoints or MeteoriteLandPoints; no meteors fall");
    return false;
}

// Draws from `min` up to but not including `max` and avoids the number given last time. With (0,
// 3) and a last number of 1 the result is 0 or 2; with (0, 1) and a last number of 0 only 0 is
// left, and it is returned again.
int MeteoriteManager::generateRandomNumber(int min, int max) {
    // A range that holds nothing but the last number (or nothing) gives min,
    // where drawing until the number differs would never end.
    bool other = false;
    // Looks for at least one number in the range that differs from the last, which guarantees that
    // the drawing loop below can end.
    for (int i = min; i < max && !other; ++i) other = i != lastRandomNumber;
    if (!other) {
        lastRandomNumber = min;
        return min;
    }
    // Starting from the last number makes the loop draw at least once.
    int drawn = lastRandomNumber;
    while (drawn == lastRandomNumber) drawn = Draws().Range(min, max);
    lastRandomNumber = drawn;
    return drawn;
}

// Needs a successful `CanMake(false)` beforehand, as in `FastForwardSpwning`. Two meteors in a row
// get different creating points as long as there is more than one.
void MeteoriteManager::InstatiateFastForwardMeteroites() {
    // 2. A meteor placed part-way through its fall.
    const int index = generateRandomNumber(0, static_cast<int>(MeteoriteCreatingPoints.size()));
    const Transform* start = MeteoriteCreatingPoints[static_cast<std::size_t>(index)].get();
    const Vector3 from = start ? start->position() : transform()->position();
    // Only x and z come from the creating point; the height comes from `yPosition`. If that were
    // 60 and the step 10, the meteors would stand at 40, 50, 60 and so on.
    GameObject* clone = Instantiate(MeteoriteOri.get(), Vector3(from.x, kFastForwardTop - yPosition, from.z),
                                    kIdentityRotation);
    MeteoriteClone = clone;
    if (auto* movement = clone->GetComponent<MeteoriteMovement>())
        movement->FastForwardMovement();
    else
        WarnOnce(*this, "movement", "MeteoriteOri has no MeteoriteMovement; its copies do not fall");
    // Lowered after this meteor is placed, so the first one uses the starting value and each later
    // one hangs higher.
    yPosition -= kFastForwardStep;
    clone->transform()->SetParent(MeteoriteHolder.get());
    // Listing the meteor is also what moves the loop in `FastForwardSpwning` towards its end.
    MeteoriteList.emplace_back(clone);
}

// The methods are named by strings, which match the names registered at the end of the file; a
// rename has to change both places.
void MeteoriteManager::StartCreatingMeteorite() {
    // 4. One regular meteor at once and then at the rate; the electromagnetic ones after their delay.
    InvokeRepeating("InstatiateMateorite", 0.0f, meteoriteRepeatingRate);
    InvokeRepeating("InstatiateElectroMagneticMeteroite", ElectromagneticStartTime, kElectromagneticPeriod);
}

// Unlike the fast-forwarded meteors, these may use the same creating point twice in a row, since
// the index is drawn without regard to the last one.
void MeteoriteManager::InstatiateMateorite() {
    if (!CanMake(false)) return;
    const Transform* start = MeteoriteCreatingPoints[static_cast<std::size_t>(DrawIndex(MeteoriteCreatingPoints.size()))].get();
    GameObject* clone = Instantiate(MeteoriteOri.get(), start ? start->position() : transform()->position(),
                                    kIdentityRotation);
    MeteoriteClone = clone;
    clone->transform()->SetParent(MeteoriteHolder.get());
    MeteoriteList.emplace_back(clone);
}

// Starts from one of the first `kElectromagneticStarts` entries of the landing points. The copy
// does not go into `MeteoriteList`, so the renderer switch and the remaining-time calculation pass
// it by.
void MeteoriteManager::InstatiateElectroMagneticMeteroite() {
    if (!CanMake(true)) return;
    const Transform* start = ElectromagneticLandPoints[static_cast<std::size_t>(Draws().Range(0, kElectromagneticStarts))].get();
    ElectromagneticMeteoriteClone = Instantiate(ElectromagneticMeteorite.get(),
                                                start ? start->position() : transform()->position(), kIdentityRotation);
}

// Without a puzzle the player counts as outside the cannon.
bool MeteoriteManager::PlayerInsideCannon() const { return meteoritePuzzle && meteoritePuzzle->insideCannon; }

// Reads the cannon state once and applies it to the listed meteors: shown while the player is
// inside, hidden otherwise. Entries whose meteor is gone are skipped.
void MeteoriteManager::CheckForEnableDisableRenderer() {
    const bool inside = PlayerInsideCannon();
    for (const Ref<GameObject>& meteor : MeteoriteList) {
        if (!meteor) continue;
        if (auto* movement = meteor->GetComponent<MeteoriteMovement>()) {
            if (inside)
                movement->EnableRenderer();
            else
                movement->DisableRenderer();
        }
        // New meteors copy the template: shown from the start inside the cannon.
        MeteoriteMovement::SetShown(MeteoriteOri.get(), inside);
    }
}

// Also drops entries whose meteor no longer exists, so passing null just tidies the list. It
// changes the vector and must not be called from a loop over `MeteoriteList`.
void MeteoriteManager::Unlist(GameObject* meteor) {
    std::erase_if(MeteoriteList, [meteor](const Ref<GameObject>& m) { return !m || m.get() == meteor; });
}

void MeteoriteManager::DeathCheck() {
    // 7. Every landing is deadly anywhere in the area.
    KillUnlessShelled(playerInArea, invScript.get(), gameScript.get(), *this);
}

// Static, so that the hit zones can apply the same rule with their own flag, bag and hub. A
// missing bag counts as having no shell, so the player dies; `area` serves only as the source of
// the warning.
void MeteoriteManager::KillUnlessShelled(bool playerInside, InventoryController* bag, GameController* hub,
                                         Behaviour& area) {
    if (!playerInside) return;
    if (bag && bag->HasItem(kShell)) return;
    if (hub)
        hub->KillPlayer(kDeath);
    else
        WarnOnce(area, "hub", "no gameScript set; a landing cannot kill the player");
}

// Finds the meteor that has been falling longest and subtracts its time from the full fall: with
// `meteoriteTimeToRich` at 10 and meteors at 3 and 7 seconds, 3 seconds remain. `timeToSpwn` is a
// field that this method only raises, so the maximum carries over from call to call.
float MeteoriteManager::CalculateRemaingTimeFromMeteroite() {
    for (const Ref<GameObject>& meteor : MeteoriteList)
        if (const auto* movement = meteor ? meteor->GetComponent<MeteoriteMovement>() : nullptr)
            timeToSpwn = std::max(timeToSpwn, movement->currentTime);
    timeRemaingToHitLand = static_cast<float>(meteoriteTimeToRich) - timeToSpwn;
    return timeRemaingToHitLand;
}

// Keeps the flag that `DeathCheck` reads at each landing; colliders without the player tag do not
// touch it.
void MeteoriteManager::OnTriggerEnter(Collider* other) {
    if (other && other->gameObject()->CompareTag("Player")) playerInArea = true;
}

void MeteoriteManager::OnTriggerExit(Collider* other) {
    if (other && other->gameObject()->CompareTag("Player")) playerInArea = false;
}

// The names given to `InvokeRepeating` in `StartCreatingMeteorite` appear here among the
// registered methods and have to stay the same.
KELD_REGISTER(MeteoriteManager, Behaviour)
    .Field("meteoritePuzzle", &MeteoriteManager::meteoritePuzzle)
    .Field("meteoriteTimeToRich", &MeteoriteManager::meteoriteTimeToRich)
    .Field("electromagneticTimeToRich", &MeteoriteManager::electromagneticTimeToRich)
    .Field("shardsOnGround", &MeteoriteManager::shardsOnGround)
    .Field("meteoriteRepeatingRate", &MeteoriteManager::meteoriteRepeatingRate)
    .Field("fastforwardMoveingTime", &MeteoriteManager::fastforwardMoveingTime)
    .Field("ElectromagneticStartTime", &MeteoriteManager::ElectromagneticStartTime)
    .Field("timeRemaingToHitLand", &MeteoriteManager::timeRemaingToHitLand)
    .Field("timeToSpwn", &MeteoriteManager::timeToSpwn)
    .Field("yPosition", &MeteoriteManager::yPosition)
    .Field("MeteoriteCreatingPoints", &MeteoriteManager::MeteoriteCreatingPoints)
    .Field("MeteoriteLandPoints", &MeteoriteManager::MeteoriteLandPoints)
    .Field("ElectromagneticLandPoints", &MeteoriteManager::ElectromagneticLandPoints)
    .Field("ShadersLandPoints", &MeteoriteManager::ShadersLandPoints)
    .Field("MeteoriteHolder", &MeteoriteManager::MeteoriteHolder)
    .Field("MeteoriteList", &MeteoriteManager::MeteoriteList)
    .Field("MeteoriteOri", &MeteoriteManager::MeteoriteOri)
    .Field("ElectromagneticMeteorite", &MeteoriteManager::ElectromagneticMeteorite)
    .Field("MeteoriteClone", &MeteoriteManager::MeteoriteClone)
    .Field("ElectromagneticMeteoriteClone", &MeteoriteManager::ElectromagneticMeteoriteClone)
    .Field("ElectromagneticShardsClone", &MeteoriteManager::ElectromagneticShardsClone)
    .Field("electroMagneticShards", &MeteoriteManager::electroMagneticShards)
    .Field("currentTime", &MeteoriteManager::currentTime)
    .Field("playerInArea", &MeteoriteManager::playerInArea)
    .Field("gameScript", &MeteoriteManager::gameScript)
    .Field("invScript", &MeteoriteManager::invScript)
    .Method("FastForwardSpwning", &MeteoriteManager::FastForwardSpwning)
    .Method("InstatiateFastForwardMeteroites", &MeteoriteManager::InstatiateFastForwardMeteroites)
    .Method("StartCreatingMeteorite", &MeteoriteManager::StartCreatingMeteorite)
    .Method("InstatiateMateorite", &MeteoriteManager::InstatiateMateorite)
    .Method("InstatiateElectroMagneticMeteroite", &MeteoriteManager::InstatiateElectroMagneticMeteroite)
    .Method("CheckForEnableDisableRenderer", &MeteoriteManager::CheckForEnableDisableRenderer)
    .Method("DeathCheck", &MeteoriteManager::DeathCheck)
    .Method("CalculateRemaingTimeFromMeteroite", &MeteoriteManager::CalculateRemaingTimeFromMeteroite);

}  // namespace keld
