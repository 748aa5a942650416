/*
 * Runs the creature on timers, trigger volumes and the agent's remaining distance, with
 * movementCurrentState shared by all of them. Volumes named "1" and "PlayerWaypoint" end a walk,
 * and WalkPlayAnimation starts the next. A click arms the nod watch in FixedUpdate, and three
 * answered nods set isLavaMinionfriend. OnLavaBoneThrow then picks one of three fetch routines;
 * each ends by sending the agent back to the player's end, where the waypoint stops it and opens
 * the throwing place again.
 */
#include "areas/fire/lava_minion.h"

#include "areas/fire/lava_bone_perabola_manager.h"
#include "areas/fire/lava_bone_spawn_manager.h"
#include "areas/fire/lava_bone_throw_manager.h"
#include "areas/fire/magma_shell.h"
#include "frame/lod_collisions.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "progress/inventory/hint_object.h"
#include "progress/save/keld_save_manager.h"

namespace keld {

namespace {

using Interaction = LavaMinionIntractionState;
using Movement = LavaMinionMovementState;

constexpr const char* kTitle = "Lava Minion";
constexpr const char* kHostile = "An unknown lava creature!\nIt seems hostile.";
constexpr const char* kFirst = "Communicated back\nand seems to enjoy playing.";
constexpr const char* kSecond = "Seems to be\nstarting to like you.";
constexpr const char* kThird = "Now seems very friendly.";

// With poses at 0, 0.5 and 1.0 s the nod counts. A third pose at 1.4 s comes too late: the first
// one's flags were cleared at 1.25 s.
constexpr float kNodWindow = 1.25f;   // seconds from the first pose of a nod to its third
constexpr float kAnswerPause = 1.2f;  // nods are not watched while one is answered
constexpr float kPauseAtEnd = 3.0f;   // the walk's pause at each end before the first click
constexpr float kInLava = 2.0f;       // the stand at a fetched object
constexpr float kArrived = 1.0f;      // remaining distance that counts as there
constexpr float kSilentVoicePause = 3.0f;

// Pitch zones in degrees, larger looking further down, within [0, 360).
bool LooksDown(float p) { return p > 40.0f && p < 80.0f; }
// Level wraps around zero, so 355 and 10 both count. Pitches from 25 to 40 belong to neither zone,
// which keeps a head wavering near one limit from producing both poses.
bool LooksLevel(float p) { return p < 25.0f || p > 350.0f; }

}  // namespace

// ---- enabling and loading ----

void LavaMinion::OnEnable() {
    // 1.
    if (isLavaMinionfriend) intractionCurrentState = Interaction::isPlayersThirdInteraction;
    // 2.
    Instance = this;
    // This and the lookups of the animator and agent replace whatever the scene stored in those
    // fields; `player` keeps its stored value when no object carries the tag.
    hintScript = hintObj ? hintObj->GetComponent<HintObject>() : nullptr;
    if (GameObject* rig = GameObject::FindWithTag("Player")) player = rig->transform();
    MinionAnim = GetComponent<Animator>();
    MinionAgent = GetComponent<NavMeshAgent>();
    if (!MinionAgent) WarnOnce(*this, "agent", "no NavMeshAgent; the minion stands still");
    // 3.
    SendTo(WalkingPoints.size() > 1 ? WalkingPoints[1].get() : nullptr);
    // OnTriggerEnter ignores every volume in any other state, so without this the first walk would
    // not stop at the waypoint.
    movementCurrentState = Movement::isWalking;
    // 4.
    KeldSaveManager::OnKeldLoaded.Add(this, &LavaMinion::OnLoaded);
    // 5.
    randomAudioSequence = StartCoroutine(RandomAudio());
}

// Pairs with the Add in OnEnable, so switching the minion off and on leaves one subscription.
void LavaMinion::OnDisable() { KeldSaveManager::OnKeldLoaded.Remove(this, &LavaMinion::OnLoaded); }

// The interaction state is not saved but derived from the friendship. OnEnable does the same for a
// flag that is already set by then.
void LavaMinion::OnLoaded() {
    if (isLavaMinionfriend) intractionCurrentState = Interaction::isPlayersThirdInteraction;
}

// ---- walking and stopping ----

void LavaMinion::OnTriggerEnter(Collider* other) {
    // A volume counts only during a walk. This also keeps a second WalkPlayAnimation from starting
    // while the minion pauses at an end.
    if (!other || movementCurrentState != Movement::isWalking) return;
    const std::string& n = other->gameObject()->name;
    // A missing point stays null, and SendTo then leaves the agent's destination as it was.
    Transform* lavaEnd = !WalkingPoints.empty() ? WalkingPoints[0].get() : nullptr;
    Transform* playerEnd = WalkingPoints.size() > 1 ? WalkingPoints[1].get() : nullptr;
    if (n == "1") {
        movementCurrentState = Movement::stopInLava;
        if (MinionAgent) MinionAgent->isStopped = true;
        walkPlayAnimationSequence = StartCoroutine(WalkPlayAnimation("Walk", false, kPauseAtEnd, playerEnd));
    } else if (n == "PlayerWaypoint") {
        movementCurrentState = Movement::stopNearToPlayer;
        // Before the first click the minion turns back after its pause. From FirstClick on it
        // stays, since no routine is started here to release the agent; the next fetch does that.
        if (intractionCurrentState == Interaction::NotIntract) {
            if (MinionAgent) MinionAgent->isStopped = true;
            walkPlayAnimationSequence = StartCoroutine(WalkPlayAnimation("Walk", false, kPauseAtEnd, lavaEnd));
        } else {
            // With the player until a fetch sends it off; the throwing place opens again.
            SetBool("Run", false);
            SetBool("Walk", false);
            if (throwingPlaceCollider) throwingPlaceCollider->SetEnabled(true);
            if (MinionAgent) MinionAgent->isStopped = true;
        }
    }
}

// Sets the bool, waits, then sets its opposite: with "Walk", false and 3 s the walk animation
// stops, and starts again as the agent leaves. The destination is a Ref by value because the
// routine outlives the call that started it.
Routine LavaMinion::WalkPlayAnimation(std::string animName, bool value, float waitTime, Ref<Transform> destination) {
    if (MinionAnim) MinionAnim->SetBool(animName, value);
    co_yield WaitForSeconds(waitTime);
    if (MinionAnim) MinionAnim->SetBool(animName, !value);
    SendTo(destination.get());
    if (MinionAgent) MinionAgent->isStopped = false;
    // The agent is already moving but the state still says stopped, so for one second the volume
    // it is leaving cannot stop it again. A pause of 3 s thus means 4 s until triggers count.
    co_yield WaitForSeconds(1.0f);
    movementCurrentState = Movement::isWalking;
    walkPlayAnimationSequence = Coroutine();
}

// ---- the click ----

void LavaMinion::OnPointerDown() {
    // From the first click on, one of the two flags is set: the second covers the pause in which
    // an answer switches the first off. Without it, a click during an answer would throw the
    // progress back to FirstClick.
    if (playerCanInteractByHead || respondingToHeadMovement) {
        switch (intractionCurrentState) {
            case Interaction::NotIntract:
            case Interaction::FirstClick:
                Hint(kHostile);
                break;
            case Interaction::isPlayersFirstInteraction:
                if (!isLavaMinionfriend) Hint(kFirst);
                break;
            case Interaction::isPlayersSecondInteraction:
                if (!isLavaMinionfriend) Hint(kSecond);
                break;
            case Interaction::isPlayersThirdInteraction:
                Hint(kThird);
                break;
        }
        return;
    }
    // The first click, and the first after every reload: nods are watched from now on.
    intractionCurrentState = Interaction::FirstClick;
    // Only a minion standing at the waypoint is held. If it has already set off, the routine must
    // run on to put the state back to isWalking, or the next volume would be ignored. At the lava
    // end the walk also goes on, and the waypoint keeps the minion when it arrives.
    if (MinionAgent && MinionAgent->isStopped && movementCurrentState == Movement::stopNearToPlayer) {
        StopCoroutine(walkPlayAnimationSequence);  // stays with the player
        walkPlayAnimationSequence = Coroutine();
    }
    // A friend passes through here too after a reload. Its state restarts at FirstClick but
    // isLavaMinionfriend stays true, and fetching tests that flag, not the state.
    playerCanInteractByHead = true;
    Hint(kHostile);
}

// ---- nods ----

void LavaMinion::FixedUpdate() {
    // Nods count only while the minion stands at the waypoint and the player is inside the area
    // volume; elsewhere head movement sets no flags.
    if (!playerCanInteractByHead || !playerInArea || !MinionAgent || !MinionAgent->isStopped ||
        movementCurrentState != Movement::stopNearToPlayer || !centerCamera)
        return;
    const float p = centerCamera->eulerAngles().x;
    if (LooksDown(p)) {
        // A nod is three poses, down-level-down or level-down-level. Down first sets
        // playerLookedDown and startingFromDown; level then sets playerLookedUp, but not
        // startingFromUp because down is already set; the second down finds all it needs and
        // answers. Staying in one zone changes nothing, as its flag is already set.
        if (!playerLookedDown) {
            playerLookedDown = true;
            StartCoroutine(Window(true));
            if (!playerLookedUp) startingFromDown = true;
        } else if (playerLookedUp && startingFromDown) {
            RespondToHeadMovement();
        }
    } else if (LooksLevel(p)) {
        if (!playerLookedUp) {
            playerLookedUp = true;
            StartCoroutine(Window(false));
            if (!playerLookedDown) startingFromUp = true;
        } else if (playerLookedDown && startingFromUp) {
            RespondToHeadMovement();
        }
    }
}

// Runs once for each pose and clears only that pose's flags, so the other pose keeps its own time
// limit.
Routine LavaMinion::Window(bool down) {
    co_yield WaitForSeconds(kNodWindow);
    if (down) {
        playerLookedDown = false;
        startingFromDown = false;
    } else {
        playerLookedUp = false;
        startingFromUp = false;
    }
}

void LavaMinion::RespondToHeadMovement() {
    // 1.
    respondingToHeadMovement = true;
    // Off until AnswerPause ends, so one nod gets one answer. Clearing the four pose flags makes
    // the next nod start from its first pose.
    playerCanInteractByHead = false;
    playerLookedDown = playerLookedUp = startingFromDown = startingFromUp = false;
    // 2.
    if (aud && aud->isPlaying()) aud->Stop();
    // The old voice loop has to end before a new one starts, or two loops would set clips on the
    // same source. The new loop picks a clip at once.
    StopCoroutine(randomAudioSequence);
    randomAudioSequence = StartCoroutine(RandomAudio());
    // 3.
    switch (intractionCurrentState) {
        // Each answered nod moves one state up, from FirstClick to the third interaction. The
        // third nod makes the friend, and later ones only repeat the animation.
        case Interaction::FirstClick:
            intractionCurrentState = Interaction::isPlayersFirstInteraction;
            if (MinionAnim) MinionAnim->SetTrigger("Jump");
            break;
        case Interaction::isPlayersFirstInteraction:
            intractionCurrentState = Interaction::isPlayersSecondInteraction;
            SetBool("Defend", false);
            if (MinionAnim) MinionAnim->SetTrigger("Jump");
            break;
        case Interaction::isPlayersSecondInteraction:
            intractionCurrentState = Interaction::isPlayersThirdInteraction;
            isLavaMinionfriend = true;
            if (MinionAnim) MinionAnim->SetTrigger("Cast Spell");
            break;
        case Interaction::isPlayersThirdInteraction:
            if (MinionAnim) MinionAnim->SetTrigger("Cast Spell");
            break;
        case Interaction::NotIntract:
            break;
    }
    // 4.
    StartCoroutine(AnswerPause());
}

Routine LavaMinion::AnswerPause() {
    co_yield WaitForSeconds(kAnswerPause);
    playerCanInteractByHead = true;
    respondingToHeadMovement = false;
}

Routine LavaMinion::RandomAudio() {
    for (;;) {
        // A minion without a voice has nothing to choose: it draws nothing
        // from the generator, so that a silent one leaves the level's other
        // random choices as they were.
        if (!aud || audioClips.empty()) {
            // The wait is needed even with nothing to play: a loop that never yields would not
            // give control back.
            co_yield WaitForSeconds(kSilentVoicePause);
            continue;
        }
        const AudioClipRef& clip = audioClips[Random::Engine().Range(0, static_cast<int>(audioClips.size()))];
        aud->clip = clip;
        aud->Play();
        // An empty clip entry counts as zero seconds, leaving just the random pause.
        const float length = clip ? clip->length : 0.0f;
        // The draw is in whole seconds with 5 excluded, as the index draw above excludes the size.
        // A 3 s clip is therefore followed by the next one 5 to 7 s after its start.
        co_yield WaitForSeconds(length + static_cast<float>(Random::Engine().Range(2, 5)));
    }
}

// ---- fetching ----

void LavaMinion::OnLavaBoneThrow() {
    LavaBoneThrowManager* place = LavaBoneThrowManager::Instance.get();
    MagmaShell* shell = MagmaShell::Instance.get();
    // The bone this throw is about, taken now: by the time the minion gets
    // there it may have been cleaned up or fetched.
    Ref<GameObject> bone = place && !place->ThrowedLavaBone.empty() ? place->ThrowedLavaBone.back() : Ref<GameObject>();
    // The fetch routines started below use the agent without checking it, so they rely on this
    // return.
    if (!MinionAgent) return;
    // 1.
    MinionAgent->speed = MinionRuningSpeed;
    // 2-4: one of them, by the state at the call.
    if (isLavaMinionfriend && shell && !shell->isMegmaShellPickUp) {
        SetBool("Run", true);
        MinionAgent->isStopped = false;
        SendTo(magmaShell ? magmaShell.get() : shell->transform());
        StartCoroutine(WaitToGoLavaMinon());
    } else if (isMagmaShellDropped) {
        SetBool("Run", true);
        MinionAgent->isStopped = false;
        // Child 0 of the hand stays; a second child is the bone brought back by WalkBackWith.
        // After an empty-handed return there is none, and nothing is put down.
        if (MinionHandOrigin && MinionHandOrigin->childCount() > 1) {
            keld::Destroy(MinionHandOrigin->GetChild(1)->gameObject());
            if (lavaBoneSpawner) lavaBoneSpawner->InstantiateLavaBoneAtMinionDropPoint();
        }
        auto* flight = bone ? bone->GetComponent<LavaBonePerabolaManager>() : nullptr;
        SendTo(flight ? flight->targetPosition.get() : nullptr);
        StartCoroutine(WaitToGoLavaMinonBone(bone));
    } else if (isLavaMinionfriend && shell && shell->isMegmaShellPickUp) {
        SendTo(place ? place->Destination(boneLandPlace) : nullptr);
        isMagmaShellDropped = true;
        StartCoroutine(WaitToPutMagmaShell(bone));
    }
}

Routine LavaMinion::WaitToGoLavaMinon() {
    // 1-2.
    co_yield WaitForSeconds(2.0f);
    // A throw made at the waypoint leaves the state at stopNearToPlayer until here, so volumes are
    // ignored while the minion runs off.
    movementCurrentState = Movement::isWalking;
    co_yield WaitForArrival();
    // 3.
    movementCurrentState = Movement::stopInLava;
    SetBool("Defend", true);
    SetBool("Run", false);
    MinionAgent->isStopped = true;
    co_yield WaitForSeconds(kInLava);
    // 4. Back to the player with the shell in the hand; from now on the player may take it.
    MinionAgent->isStopped = false;
    movementCurrentState = Movement::isWalking;
    SetBool("Defend", false);
    SetBool("Run", true);
    if (MagmaShell* shell = MagmaShell::Instance.get()) {
        Transform* t = magmaShell ? magmaShell.get() : shell->transform();
        if (MinionHandOrigin) {
            t->SetParent(MinionHandOrigin.get(), false);
            t->localPosition = Vector3(0.116f, -0.031f, 0.062f);
            t->localRotation = Euler(90.0f, 0.0f, -21.92f);
        }
        if (auto* lod = t->gameObject()->GetComponent<LODCollisions>()) lod->SetEnabled(false);
        // This also steers the next throw: OnLavaBoneThrow no longer picks this routine but
        // WaitToPutMagmaShell.
        shell->isMegmaShellPickUp = true;
    }
    SendTo(WalkingPoints.size() > 1 ? WalkingPoints[1].get() : nullptr);
}

Routine LavaMinion::WaitToPutMagmaShell(Ref<GameObject> bone) {
    // 1. The shell down at the drop point.
    Transform* shell = magmaShell ? magmaShell.get() : (MagmaShell::Instance ? MagmaShell::Instance->transform() : nullptr);
    // Without a shell or a drop point this step is skipped and the fetch still goes on.
    if (shell && DropingPoint) {
        shell->SetParent(DropingPoint.get(), false);
        shell->localPosition = Vector3(0.0f);
        // Clears the tilt the shell had in the hand, so that the quarter turn about x starts from
        // a known rotation.
        shell->SetRotation(kIdentityRotation);
        shell->Rotate(Vector3(-90.0f, 0.0f, 0.0f));
    }
    co_yield nullptr;
    // 2.
    if (shell && shell->childCount() > 0) shell->GetChild(0)->gameObject()->SetActive(true);
    co_yield WaitForSeconds(0.25f);
    // 3.
    MinionAgent->isStopped = false;
    // The place is looked up again because frames have passed since the throw.
    LavaBoneThrowManager* place = LavaBoneThrowManager::Instance.get();
    SendTo(place ? place->Destination(boneLandPlace) : nullptr);
    SetBool("Run", true);
    // 4-6.
    co_yield WaitForArrival();
    ArriveInLava();
    co_yield WaitForSeconds(kInLava);
    WalkBackWith(bone.get());
}

// The bone is kept as a Ref through the waits and turned into a pointer only at the end, when
// WalkBackWith checks whether it is still listed.
Routine LavaMinion::WaitToGoLavaMinonBone(Ref<GameObject> bone) {
    co_yield WaitForSeconds(0.25f);
    movementCurrentState = Movement::isWalking;
    co_yield WaitForArrival();
    ArriveInLava();
    co_yield WaitForSeconds(kInLava);
    WalkBackWith(bone.get());
}

// Checks once a frame: 1.0 still waits, 0.9 ends it. Without an agent it ends at once.
Routine LavaMinion::WaitForArrival() {
    while (MinionAgent && MinionAgent->remainingDistance() >= kArrived) co_yield WaitForEndOfFrame();
}

void LavaMinion::ArriveInLava() {
    movementCurrentState = Movement::stopInLava;
    SetBool("Defend", true);
    SetBool("Run", false);
    if (MinionAgent) MinionAgent->isStopped = true;
}

void LavaMinion::WalkBackWith(GameObject* bone) {
    if (MinionAgent) MinionAgent->isStopped = false;
    movementCurrentState = Movement::isWalking;
    SetBool("Defend", false);
    SetBool("Run", true);
    // A bone cleaned up or fetched meanwhile is not taken: the minion comes back empty-handed.
    LavaBoneThrowManager* place = LavaBoneThrowManager::Instance.get();
    // The list decides, not the pointer alone: a bone can still exist after it was taken off.
    if (bone && place && place->Listed(bone) && MinionHandOrigin) {
        Transform* t = bone->transform();
        t->SetParent(MinionHandOrigin.get(), false);
        t->localPosition = Vector3(0.0f);
        t->localScale = Vector3(0.3f);
        // A bone without the flight component is unlisted here, or it would still count as thrown
        // while in the hand.
        if (auto* flight = bone->GetComponent<LavaBonePerabolaManager>()) flight->PickedUp();
        else place->Unlist(bone);
    }
    SendTo(WalkingPoints.size() > 1 ? WalkingPoints[1].get() : nullptr);
}

// ---- helpers ----

void LavaMinion::Hint(const char* text) {
    if (hintScript)
        hintScript->ShowMessage(kTitle, text);
    else
        WarnOnce(*this, "hint", "no hint panel in `hintObj`; the minion's hints are not shown");
}

// A null target is allowed and keeps the previous destination; callers with missing walking or
// landing points depend on that.
void LavaMinion::SendTo(const Transform* target) {
    if (MinionAgent && target) MinionAgent->SetDestination(target->position());
}

void LavaMinion::SetBool(const char* name, bool value) {
    if (MinionAnim) MinionAnim->SetBool(name, value);
}

// ---- the player's area ----

void LavaMinionPlayerTrigger::OnTriggerEnter(Collider* other) {
    // FixedUpdate reads this flag before it looks at the head. Instance is set in OnEnable, so an
    // entry before then is not recorded.
    if (other && other->gameObject()->CompareTag("Player") && LavaMinion::Instance)
        LavaMinion::Instance->playerInArea = true;
}

void LavaMinionPlayerTrigger::OnTriggerExit(Collider* other) {
    if (other && other->gameObject()->CompareTag("Player") && LavaMinion::Instance)
        LavaMinion::Instance->playerInArea = false;
}

// The two coroutine handles are left out, as they exist only at run time.
KELD_REGISTER(LavaMinion, Clickable)
    .Field("movementCurrentState", &LavaMinion::movementCurrentState)
    .Field("intractionCurrentState", &LavaMinion::intractionCurrentState)
    .Field("WalkingPoints", &LavaMinion::WalkingPoints)
    .Field("MainCamera", &LavaMinion::MainCamera)
    .Field("magmaShell", &LavaMinion::magmaShell)
    .Field("MinionHandOrigin", &LavaMinion::MinionHandOrigin)
    .Field("DropingPoint", &LavaMinion::DropingPoint)
    .Field("centerCamera", &LavaMinion::centerCamera)
    .Field("hintObj", &LavaMinion::hintObj)
    .Field("player", &LavaMinion::player)
    .Field("isLavaMinionfriend", &LavaMinion::isLavaMinionfriend)
    .Field("isMagmaShellDropped", &LavaMinion::isMagmaShellDropped)
    .Field("playerCanInteractByHead", &LavaMinion::playerCanInteractByHead)
    .Field("MinionRuningSpeed", &LavaMinion::MinionRuningSpeed)
    .Field("xMinAngle", &LavaMinion::xMinAngle)
    .Field("xMaxAngle", &LavaMinion::xMaxAngle)
    .Field("timeAllowForHeadMovement", &LavaMinion::timeAllowForHeadMovement)
    .Field("hintScript", &LavaMinion::hintScript)
    .Field("MinionAnim", &LavaMinion::MinionAnim)
    .Field("MinionAgent", &LavaMinion::MinionAgent)
    .Field("timeCounter", &LavaMinion::timeCounter)
    .Field("playerInArea", &LavaMinion::playerInArea)
    .Field("playerLookedDown", &LavaMinion::playerLookedDown)
    .Field("playerLookedUp", &LavaMinion::playerLookedUp)
    .Field("startingFromDown", &LavaMinion::startingFromDown)
    .Field("startingFromUp", &LavaMinion::startingFromUp)
    .Field("respondingToHeadMovement", &LavaMinion::respondingToHeadMovement)
    .Field("lavaBoneSpawner", &LavaMinion::lavaBoneSpawner)
    .Field("boneLandPlace", &LavaMinion::boneLandPlace)
    .Field("throwingPlaceCollider", &LavaMinion::throwingPlaceCollider)
    .Field("aud", &LavaMinion::aud)
    .Field("audioClips", &LavaMinion::audioClips)
    .Method("OnLoaded", &LavaMinion::OnLoaded)
    .Method("OnLavaBoneThrow", &LavaMinion::OnLavaBoneThrow)
    .Method("RespondToHeadMovement", &LavaMinion::RespondToHeadMovement)
    .Method("RandomAudio", &LavaMinion::RandomAudio);

// No fields to link: the volume reaches the minion through LavaMinion::Instance.
KELD_REGISTER(LavaMinionPlayerTrigger, Behaviour);

}  // namespace keld
