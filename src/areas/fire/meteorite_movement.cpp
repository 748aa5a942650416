/*
 * Moves one meteor from its Start to its destruction. A tween carries the object along its path
 * and names the method to run at the end, while a separate coroutine clock only decides when the
 * meteor becomes visible. A regular meteor ends by landing or by a cannon ball, an electromagnetic
 * one by vanishing in the air or by a ball that makes it drop shards. Meteors share the field's
 * list, its spawn timer and its growing fast-forward time. A fast-forwarded meteor needs
 * FastForwardMovement before Start, or Start would give it a second fall.
 */
#include "areas/fire/meteorite_movement.h"

#include "areas/fire/meteorite_manager.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace keld {

namespace {
constexpr const char* kCannonBall = "CannonBall";

// Null when the scene has no field, so callers test the result each time.
MeteoriteManager* Field() { return MeteoriteManager::Instance.get(); }

// Draws an index from `from` up to the last entry: with from = 5 and 8 points it is 5, 6 or 7. A
// list too short gives the origin without using up a draw, while an empty entry gives the origin
// after one.
Vector3 DrawnPoint(const std::vector<Ref<Transform>>& points, int from) {
    if (static_cast<int>(points.size()) <= from) return Vector3(0.0f);
    const Transform* point = points[static_cast<std::size_t>(MeteoriteManager::Draws().Range(from, static_cast<int>(points.size())))].get();
    return point ? point->position() : Vector3(0.0f);
}
}  // namespace

void MeteoriteMovement::SetShown(GameObject* meteor, bool shown) {
    if (!meteor) return;
    if (auto* renderer = meteor->GetComponent<MeshRenderer>()) renderer->enabled = shown;
    // The trail is found by position, so it has to stay the first child of the meteor.
    if (Transform* trail = meteor->transform()->GetChild(0)) trail->gameObject()->SetActive(shown);
}

// Judges by the renderer alone, not the trail. A null meteor or one without a renderer counts as
// hidden.
bool MeteoriteMovement::Shown(const GameObject* meteor) {
    const auto* renderer = meteor ? meteor->GetComponent<MeshRenderer>() : nullptr;
    return renderer && renderer->enabled;
}

void MeteoriteMovement::Start() {
    // 5. Seen from the ground only once its show time has come.
    MeteoriteManager* field = Field();
    if (!field || !field->PlayerInsideCannon()) DisableRenderer();
    StartMoveingMeteroites();
}

void MeteoriteMovement::StartMoveingMeteroites() {
    MeteoriteManager* field = Field();
    if (!field) {
        WarnOnce(*this, "field", "no MeteoriteManager in the scene; the meteor does not move");
        return;
    }
    if (!isElectroMegnetic) {
        // Also keeps a second clock from starting beside the one FastForwardMovement began.
        if (isFastForward) return;  // its fall runs already
        const float fall = static_cast<float>(field->meteoriteTimeToRich);
        Tween::MoveTo(gameObject(), {.to = DrawnPoint(field->MeteoriteLandPoints, 0), .time = fall,
                                     .easeType = "easeInCirc", .onComplete = "RichToTheLand"});
        // The clock gets the same length as the tween, but the landing itself comes from the
        // tween's onComplete.
        StartCoroutine(CalculateSecond(fall));
        return;
    }
    // End points begin at index 5 because the front of the same list holds the start points. No
    // clock is started for this kind, and its path ends in DestroyInAir, so it never reaches the
    // death check.
    Tween::MoveTo(gameObject(), {.to = DrawnPoint(field->ElectromagneticLandPoints, MeteoriteManager::kFirstElectromagneticEnd),
                                 .time = static_cast<float>(field->electromagneticTimeToRich),
                                 .easeType = "linear", .onComplete = "DestroyInAir"});
}

// Gives each successive meteor a longer remaining fall. With the default values the first call
// falls for 7.5 s, the second for 15 s and the seventh for 52.5 s.
void MeteoriteMovement::FastForwardMovement() {
    MeteoriteManager* field = Field();
    if (!field) return;
    // Set before the clock starts, because CalculateSecond reads it to choose its starting time.
    isFastForward = true;
    Tween::MoveTo(gameObject(), {.to = DrawnPoint(field->MeteoriteLandPoints, 0), .time = field->fastforwardMoveingTime,
                                 .easeType = "easeInCirc", .onComplete = "RichToTheLand"});
    StartCoroutine(CalculateSecond(static_cast<float>(field->meteoriteTimeToRich)));
    // Raised only after this meteor's tween has taken its own time; the new value belongs to the
    // next one.
    field->fastforwardMoveingTime += MeteoriteManager::kFastForwardStep;
}

Routine MeteoriteMovement::CalculateSecond(float seconds) {
    // 6. A fast-forwarded meteor starts with the time it would have fallen already.
    if (isFastForward)
        if (MeteoriteManager* field = Field()) currentTime = seconds - field->fastforwardMoveingTime;
    while (currentTime < seconds) {
        currentTime += Time::deltaTime();
        // Looked up again every frame, since the field may have gone while the routine was
        // waiting.
        MeteoriteManager* field = Field();
        const bool inside = field && field->PlayerInsideCannon();
        // isShow makes this happen once. If the show time passes while the player sits in the
        // cannon, the test keeps failing and succeeds on the first frame after the player leaves.
        if (currentTime >= timeToShowMeteoriteRenderer && !inside && !isShow) {
            isShow = true;
            EnableRenderer();
        }
        co_yield WaitForEndOfFrame();
    }
}

void MeteoriteMovement::EnableRenderer() { SetShown(gameObject(), true); }

void MeteoriteMovement::DisableRenderer() {
    if (currentTime <= timeToShowMeteoriteRenderer) return;
    isShow = false;
    SetShown(gameObject(), false);
}

// Looping is switched off so the explosion sounds once, whatever the source was set to before.
// Without a source the explosion is silent.
void MeteoriteMovement::Explode() {
    if (aud) {
        aud->clip = explosionClip;
        aud->maxDistance = kHeardWithin;
        aud->loop = false;
        aud->Play();
    }
}

void MeteoriteMovement::RichToTheLand() {
    // 7. The landing: unlisted, the explosion, the death check.
    MeteoriteManager* field = Field();
    if (field) {
        field->timeToSpwn = 0.0f;
        // Taken off the list before the delayed destruction, so that the field's renderer check
        // cannot show it again meanwhile.
        field->Unlist(gameObject());
    }
    StopAllCoroutines();  // its clock has run out; it must not show again while it goes
    Explode();
    // The object stays for 2 s so the explosion can play out, which is why the meteor itself is
    // hidden separately at once.
    Destroy(gameObject(), kGoneAfter);
    SetShown(gameObject(), false);
    if (Expolosion) Expolosion->SetActive(true);
    if (field) field->DeathCheck();
}

// The shrinking and the destruction both take 1 s, so the object goes just as it reaches zero
// size.
void MeteoriteMovement::DestroyInAir() {
    // 8. An electromagnetic meteor nobody shot vanishes at the end of its path.
    Tween::ScaleTo(gameObject(), {.to = Vector3(0.0f), .time = 1.0f});
    Destroy(gameObject(), 1.0f);
}

void MeteoriteMovement::OnCollisionEnter(const Collision& collision) {
    // 9. Only cannon balls count, and only the first: the collider goes off.
    GameObject* ball = collision.collider ? collision.collider->gameObject() : nullptr;
    if (!ball || !ball->CompareTag(kCannonBall)) return;
    // The meteor lingers for 2 s after a hit; with its collider on, a second ball could explode it
    // again and count another heap.
    if (auto* col = GetComponent<Collider>()) col->SetEnabled(false);
    MeteoriteManager* field = Field();
    if (!isElectroMegnetic) {
        if (field) {
            field->timeToSpwn = 0.0f;
            field->Unlist(gameObject());
        }
        // It never lands; and its clock stops, so it does not show again while it goes.
        Tween::Stop(gameObject());
        StopAllCoroutines();
                Explode();
        Destroy(gameObject(), kGoneAfter);
        Destroy(ball);
    } else {
        Destroy(gameObject(), kGoneAfter);
        Destroy(ball);
        Explode();
        if (ElectroMegneticShaders) {
            // The heap appears where the meteor was hit and glides for 5 s to its resting place.
            ElectroMegneticShadersClone =
                Instantiate(ElectroMegneticShaders.get(), transform()->position(), kIdentityRotation);
            // The heap needs no call when it comes to rest.
            if (field)
                Tween::MoveTo(ElectroMegneticShadersClone.get(),
                              {.to = field->ShardRestingPoint(), .time = kShardsFlight, .easeType = "linear"});
        } else {
            WarnOnce(*this, "shards", "no ElectroMegneticShaders set; the hit drops no shards");
        }
        // Counted at the hit and not when the heap comes to rest, so a save made during the flight
        // already includes it.
        if (field) ++field->shardsOnGround;
    }
    if (Expolosion) Expolosion->SetActive(true);
    SetShown(gameObject(), false);
}

// The tweens above name RichToTheLand and DestroyInAir as text, so those strings must change
// together with the ones here.
KELD_REGISTER(MeteoriteMovement, Behaviour)
    .Field("Expolosion", &MeteoriteMovement::Expolosion)
    .Field("ElectroMegneticShaders", &MeteoriteMovement::ElectroMegneticShaders)
    .Field("ElectroMegneticShadersClone", &MeteoriteMovement::ElectroMegneticShadersClone)
    .Field("isElectroMegnetic", &MeteoriteMovement::isElectroMegnetic)
    .Field("isFastForward", &MeteoriteMovement::isFastForward)
    .Field("isShow", &MeteoriteMovement::isShow)
    .Field("currentTime", &MeteoriteMovement::currentTime)
    .Field("timeToShowMeteoriteRenderer", &MeteoriteMovement::timeToShowMeteoriteRenderer)
    .Field("aud", &MeteoriteMovement::aud)
    .Field("explosionClip", &MeteoriteMovement::explosionClip)
    .Method("StartMoveingMeteroites", &MeteoriteMovement::StartMoveingMeteroites)
    .Method("FastForwardMovement", &MeteoriteMovement::FastForwardMovement)
    .Method("CalculateSecond", &MeteoriteMovement::CalculateSecond)
    .Method("EnableRenderer", &MeteoriteMovement::EnableRenderer)
    .Method("DisableRenderer", &MeteoriteMovement::DisableRenderer)
    .Method("RichToTheLand", &MeteoriteMovement::RichToTheLand)
    .Method("DestroyInAir", &MeteoriteMovement::DestroyInAir);

}  // namespace keld
