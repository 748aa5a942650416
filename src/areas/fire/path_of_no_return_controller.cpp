/*
 * Runs a dice game on a six by six board, from the opening question to the win. RollSequence draws
 * a number and ShowMoves offers the tiles it reaches; the clicked tile then reports through
 * MovedToTile, or asks through MoveToLavaTileQuery and ChoiceSelected. Setting canRollDice ends a
 * turn. Dry tiles the player is not standing on wait in three lists from which RandomLavaTile
 * draws, and activeTiles holds the open offers, which must be toggled back exactly once.
 * finishedGame lets OnLoaded restore a win without playing it.
 */
#include "areas/fire/path_of_no_return_controller.h"

#include "areas/creatures/sign.h"
#include "areas/fire/die_of_glory.h"
#include "areas/fire/exit_waypoint.h"
#include "areas/fire/path_of_no_return_board_tile.h"
#include "areas/fire/wall_die.h"
#include "frame/choices.h"
#include "frame/game_controller.h"
#include "frame/vr_waypoint1.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "progress/quests/quest_manager.h"
#include "progress/save/keld_save_manager.h"

namespace keld {

Ref<PathOfNoReturnController> PathOfNoReturnController::instance;

namespace {

constexpr float kMessageSeconds = 3.0f;

// Erases the first match and tells whether there was one, which lets MovedToTile stop at the list
// that held the tile. It returns right after the erase because the iterator is then invalid.
bool Remove(std::vector<Ref<PathOfNoReturnBoardTile>>& list, const PathOfNoReturnBoardTile* tile) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == tile) {
            list.erase(it);
            return true;
        }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- life cycle

void PathOfNoReturnController::Awake() {
    if (instance && instance.get() != this)
        Warn("PathOfNoReturnController", *this, "a second dice board replaces the first as the pieces' controller");
    instance = this;
}

void PathOfNoReturnController::OnEnable() { KeldSaveManager::OnKeldLoaded.Add(this, &PathOfNoReturnController::OnLoaded); }

void PathOfNoReturnController::OnDisable() {
    KeldSaveManager::OnKeldLoaded.Remove(this, &PathOfNoReturnController::OnLoaded);
    // Takes back a question that is still open, and clears the flag below so that a later Ask is
    // not mistaken for a repeat.
    if (choices)
        if (auto* prompt = choices->GetComponent<Choices>()) prompt->Withdraw(this);
    subscribed_ = false;
}

void PathOfNoReturnController::OnDestroy() {
    // Cleared only if it still points here, so destroying a replaced board leaves the newer one in
    // place.
    if (instance.get() == this) instance = nullptr;
}

// 1. Start.
void PathOfNoReturnController::Start() {
    instance = this;
    if (!gameScript) gameScript = FindObjectOfType<GameController>();
    if (auto* own = GetComponent<AudioSource>()) aud = own;
    activeTiles.clear();
    // Start takes the same path as a load, so a board that is already won goes away at once.
    OnLoaded();
}

// 2. A won game stays won: the sign's texts, the completion waypoints
// prepared, the board gone.
void PathOfNoReturnController::OnLoaded() {
    if (!finishedGame) return;
    WriteSign();
    PrepareCompletionWaypoints(false);
    gameObject()->SetActive(false);
}

void PathOfNoReturnController::WriteSign() {
    if (!sign) {
        Warn("PathOfNoReturnController", *this, "no sign set; its texts are not written");
        return;
    }
    sign->title = kSuccessTitle;
    sign->description = kSuccessDescription;
}

void PathOfNoReturnController::PrepareCompletionWaypoints(bool leaveShown) {
    for (const Ref<GameObject>& w : waypointsToEnableOnComplete) {
        if (!w) continue;
        // Each waypoint is switched on while its child, collider and variables are set up. A load
        // then hides it again, while the win leaves it on show.
        w->SetActive(true);
        if (w->transform()->childCount() > 0) w->transform()->GetChild(0)->gameObject()->SetActive(true);
        if (auto* capsule = w->GetComponent<CapsuleCollider>()) capsule->SetEnabled(true);
        if (auto* waypoint = w->GetComponent<VRWaypoint1>()) waypoint->SetVariables();
        if (!leaveShown) w->SetActive(false);
    }
}

// ---------------------------------------------------------------- questions

void PathOfNoReturnController::SubscribeToChoices() {
    // A repeated request is dropped only while this board's question is really on screen. If the
    // prompt has closed without an answer, the flag alone does not block a new one.
    if (subscribed_ && choices && choices->activeSelf()) return;
    Choices* prompt = choices ? choices->GetComponent<Choices>() : nullptr;
    if (!prompt) {
        Warn("PathOfNoReturnController", *this, "no prompt set in choices; the board cannot ask");
        return;
    }
    subscribed_ = true;
    const Ref<PathOfNoReturnController> self(this);
    prompt->Ask(this, [self](bool isYes) {
        // The answer can come after the board is gone, so the reference is tested before use.
        if (!self) return;
        // Cleared before the answer is handled, so that handling it may ask a further question.
        self->subscribed_ = false;
        self->ChoiceSelected(isYes);
    });
}

void PathOfNoReturnController::Ask(const std::string& question) {
    Show(question);
    SubscribeToChoices();
}

// 14. Answers.
void PathOfNoReturnController::ChoiceSelected(bool isYes) {
    // One prompt serves three questions, and the state tells which was asked: a game not yet begun
    // means the opening question, otherwise the two waiting flags decide.
    if (isYes) {
        if (!hasBegun) {
            StartCoroutine(StartGame());
        } else if (waitingForLavaTileChoice) {
            waitingForLavaTileChoice = false;
            // The routine is started on the tile, which moves the player and kills them there.
            if (possibleLavaTile) possibleLavaTile->StartCoroutine(possibleLavaTile->MoveToLava());
        } else if (waitingForPowerChoice) {
            // RollSequence polls this flag and then reads rolledNumber. After a yes a roll of 4
            // goes on as 1; after a no the flag drops too and the 4 stands.
            waitingForPowerChoice = false;
            rolledNumber = 1;
        }
        return;
    }
    // Refusing the opening question changes nothing, so the game can be offered again.
    if (!hasBegun) return;
    if (waitingForLavaTileChoice) {
        // Declining the lava ends the turn without a move, and the price is one more tile turned
        // to lava.
        waitingForLavaTileChoice = false;
        if (RandomLavaTile()) return;  // the player died; the death's own message stays
        Show("Choices have consequences");
        canRollDice = true;
    } else if (waitingForPowerChoice) {
        waitingForPowerChoice = false;
    }
}

void PathOfNoReturnController::Show(const std::string& message) {
    if (gameScript) gameScript->ShowMessage(message, kMessageSeconds);
}

// ---------------------------------------------------------------- the game's start

// 4.
Routine PathOfNoReturnController::StartGame() {
    if (QuestManager::instance) QuestManager::instance->CallTrigger("GameStarted");
    // Set before the first wait, so a yes that comes during the shake is not taken as another
    // start.
    hasBegun = true;
    if (dieOfGlory)
        if (auto* die = dieOfGlory->GetComponent<DieOfGlory>()) co_yield StartCoroutine(die->Shake(1.0f));

    if (waypointHolder) waypointHolder->SetActive(false);
    InitializeTiles();
    // Not awaited: the die swap takes about a second alongside the nine seconds of RaiseBoard.
    StartCoroutine(DieSwap());
    co_yield StartCoroutine(RaiseBoard());

    // Gives 1 to 5, since the upper bound is exclusive. The number picks the entry tile in column
    // 2: a 4 offers tile "2,3".
    rolledNumber = Random::Engine().Range(1, 6);
    Show("You rolled number " + std::to_string(rolledNumber));
    // This offer is not put in activeTiles. The tile takes it back itself when clicked, so
    // MovedToTile finds nothing more to undo for it.
    if (auto* entry = boardTiles[2][static_cast<std::size_t>(rolledNumber - 1)].get()) entry->ChangeActivatedState();

    while (firstMove) co_yield WaitForSeconds(0.25f);

    // Reached once MovedToTile has cleared firstMove, so the entry rises only after the player has
    // stepped on the board.
    co_yield StartCoroutine(RaiseEntry());

    // These two tiles turn to lava in every game. The player cannot be on them, as the first move
    // leads to column 2, and leaving the list keeps RandomLavaTile from drawing them again.
    for (const auto& [x, y] : {std::pair{3, 1}, std::pair{3, 4}}) {
        PathOfNoReturnBoardTile* tile = boardTiles[x][y].get();
        if (!tile) continue;
        tile->MakeLava();
        Remove(nonLavaTilesColumnThree, tile);
    }
    PlayLavaSound();
    // The first throw opens here and not in MovedToTile, because the entry has to be up and the
    // two lava tiles laid first.
    canRollDice = true;
}

// 5.
void PathOfNoReturnController::InitializeTiles() {
    if (!tileHolder) {
        Warn("PathOfNoReturnController", *this, "no tileHolder set; the board has no tiles");
        return;
    }
    tileHolder->SetActive(true);
    // The grid and the lists start empty, so tiles from an earlier call are not listed twice.
    boardTiles = {};
    nonLavaTilesRegular.clear();
    nonLavaTilesPowerTiles.clear();
    nonLavaTilesColumnThree.clear();
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y) {
            const std::string name = std::to_string(x) + "," + std::to_string(y);
            Transform* child = tileHolder->transform()->Find(name);
            auto* tile = child ? child->gameObject()->GetComponent<PathOfNoReturnBoardTile>() : nullptr;
            if (!tile) {
                Warn("PathOfNoReturnController", *this, "no tile \"" + name + "\" under the tile holder");
                // A missing tile leaves a null in the grid. The code that reads boardTiles tests
                // for it, so the board goes on with a hole there.
                continue;
            }
            boardTiles[x][y] = tile;
            // Sorting reads boardPos and powerObject, which the tile fills in its Awake, so that
            // must have run by now.
            AddToNonLavaTiles(tile);
        }
    // The same four positions stand in MovedToTile, which decides the power each one gives. Change
    // both together.
    powerTiles = {boardTiles[1][1], boardTiles[1][4], boardTiles[4][1], boardTiles[4][4]};
}

// 6.
void PathOfNoReturnController::AddToNonLavaTiles(PathOfNoReturnBoardTile* tile) {
    if (!tile) return;
    // Column 3 is tested first, so a tile there goes to the last list drawn whether or not it has
    // a power object. It is the one column from which the exit can be reached.
    if (static_cast<int>(tile->boardPos.x) == 3)
        nonLavaTilesColumnThree.push_back(tile);
    else if (tile->powerObject)
        nonLavaTilesPowerTiles.push_back(tile);
    else
        nonLavaTilesRegular.push_back(tile);
}

// ---------------------------------------------------------------- throwing

void PathOfNoReturnController::RolledDie() { StartCoroutine(RollSequence()); }

// 7.
Routine PathOfNoReturnController::RollSequence() {
    // Gives 0 to 5, since the upper bound is exclusive.
    rolledNumber = Random::Engine().Range(0, 6);
    // A power applies to one number only: hasFourPower brings up the question on a 4 and on
    // nothing else.
    const bool power = (rolledNumber == 0 && hasZeroPower) || (rolledNumber == 3 && hasThreePower) ||
                       (rolledNumber == 4 && hasFourPower) || (rolledNumber == 5 && hasFivePower);
    if (power) {
        // Raised before the question, because the loop below holds the roll for as long as it is
        // set.
        waitingForPowerChoice = true;
        Ask("Do you want to convert your " + std::to_string(rolledNumber) + " roll to a 1?");
        while (waitingForPowerChoice) co_yield nullptr;
    }
    Show("You rolled number " + std::to_string(rolledNumber));
    // A zero ends the turn with no move and no new lava. A zero converted to 1 has already changed
    // rolledNumber and goes on to ShowMoves.
    if (rolledNumber == 0) {
        canRollDice = true;
        co_return;
    }
    ShowMoves();
}

// 8.
void PathOfNoReturnController::ShowMoves() {
    if (!currentPosTile) {
        Warn("PathOfNoReturnController", *this, "a roll with the player on no tile; nothing offered");
        canRollDice = true;
        return;
    }
    // From (3, 4) a roll of 2 offers "5,4" and "1,4" across and "3,2" down, and y + 2 = 6 in
    // column 3 also opens the exit.
    const int x = static_cast<int>(currentPosTile->boardPos.x);
    const int y = static_cast<int>(currentPosTile->boardPos.y);
    const int r = rolledNumber;
    // Toggling and recording go together, because WithdrawMoves can only take back offers that are
    // in activeTiles. Lava tiles are offered too; the tile sorts that out when clicked.
    auto offer = [this](int tx, int ty) {
        PathOfNoReturnBoardTile* tile = boardTiles[tx][ty].get();
        if (!tile) return;
        tile->ChangeActivatedState();
        activeTiles.push_back(tile);
    };
    // rolledNumber is at least 1 here. A zero would make both targets the player's own tile and
    // toggle it on and off again.
    for (const int tx : {x + r, x - r})
        if (tx >= 0 && tx <= 5) offer(tx, y);
    bool exitLegal = false;
    for (const int ty : {y + r, y - r}) {
        // The exit needs an exact roll to y = 6 in column 3: from y = 4 a 2 leaves, while a 3
        // reaches 7 and does not.
        if (ty >= 0 && ty <= 5)
            offer(x, ty);
        else if (ty == 6 && x == 3)
            exitLegal = true;
    }
    // An open exit counts as a move, so the roll is not impossible even if no tile was offered.
    // Tiles offered above remain a choice beside it.
    if (exitLegal) {
        if (exitWaypoint && exitWaypoint->waypoint) exitWaypoint->waypoint->SetActive(true);
        return;
    }
    // From (2, 3) a roll of 4 reaches 6 and -2 across and 7 and -1 along the column, so nothing is
    // offered.
    if (activeTiles.empty()) StartCoroutine(ImpossibleRoll());
}

// 9.
Routine PathOfNoReturnController::ImpossibleRoll() {
    while (gameScript && gameScript->messageText && !gameScript->messageText->text.empty()) co_yield nullptr;
    // The loop above has waited for the message text to empty, so the rolled number is not
    // overwritten at once.
    if (RandomLavaTile()) co_return;  // the player died; the death's own message stays
    Show("Impossible roll, one step closer to death");
    canRollDice = true;
}

// 10.
bool PathOfNoReturnController::RandomLavaTile() {
    // The order sets how the board decays: plain tiles go first, then those with an unspent power,
    // then column 3. Each call takes one tile from the first list that still has some.
    for (auto* list : {&nonLavaTilesRegular, &nonLavaTilesPowerTiles, &nonLavaTilesColumnThree}) {
        if (list->empty()) continue;
        // The upper bound is exclusive, so the index is valid for a list that is not empty.
        const int index = Random::Engine().Range(0, static_cast<int>(list->size()));
        Ref<PathOfNoReturnBoardTile> tile = (*list)[static_cast<std::size_t>(index)];
        list->erase(list->begin() + index);
        if (tile) tile->MakeLava();
        PlayLavaSound();
        return false;
    }
    // Reached when the lists are empty, which leaves the player's own tile as the last dry one.
    // With 36 tiles found, the two turned at the start and the player's own tile leave 33 to draw;
    // the next call after those kills.
    if (currentPosTile) currentPosTile->MakeLava();
    canRollDice = false;
    if (gameScript) gameScript->KillPlayer("Got Hit by Lava!");
    PlayLavaSound();
    return true;
}

void PathOfNoReturnController::PlayLavaSound() {
    if (aud && makeLavaClip) aud->PlayOneShot(makeLavaClip);
}

// ---------------------------------------------------------------- moving

// 13.
void PathOfNoReturnController::MoveToLavaTileQuery(PathOfNoReturnBoardTile* lavaTile) {
    Ask("Do you want to move there?");
    // ChoiceSelected reads these two when the answer comes: the flag marks the question as the
    // lava one, and the tile is where a yes sends the player.
    waitingForLavaTileChoice = true;
    possibleLavaTile = lavaTile;
    // The clicked tile withdraws its own offer.
    Remove(activeTiles, lavaTile);
    WithdrawMoves();
}

// Sees a jump through the tile that started it, which stays in activeTiles until MovedToTile
// removes it.
bool PathOfNoReturnController::JumpUnderWay() const {
    for (const Ref<PathOfNoReturnBoardTile>& tile : activeTiles)
        if (tile && tile->handlingInteraction) return true;
    return false;
}

// A tile that has already taken back its own offer must be removed from activeTiles before this
// call, or the toggle would offer it again. Clearing the list keeps a second call from flipping
// the tiles back.
void PathOfNoReturnController::WithdrawMoves() {
    for (const Ref<PathOfNoReturnBoardTile>& tile : activeTiles)
        if (tile) tile->ChangeActivatedState();
    activeTiles.clear();
    if (exitWaypoint && exitWaypoint->waypoint) exitWaypoint->waypoint->SetActive(false);
}

// 11.
void PathOfNoReturnController::MovedToTile(PathOfNoReturnBoardTile* tile) {
    if (!tile) return;
    // The player's tile leaves whichever list holds it, so random lava cannot strike it while
    // other tiles remain. The chain stops at the first list that had it.
    if (!Remove(nonLavaTilesRegular, tile) && !Remove(nonLavaTilesPowerTiles, tile)) Remove(nonLavaTilesColumnThree, tile);

    if (tile->powerObject) {
        const int x = static_cast<int>(tile->boardPos.x);
        const int y = static_cast<int>(tile->boardPos.y);
        // Stays -1 for a power object at another position, which is then spent without giving a
        // power or a message.
        int converts = -1;
        if (x == 1 && y == 1) {
            hasFourPower = true;
            converts = 4;
        } else if (x == 4 && y == 1) {
            hasFivePower = true;
            converts = 5;
        } else if (x == 1 && y == 4) {
            hasZeroPower = true;
            converts = 0;
        } else if (x == 4 && y == 4) {
            hasThreePower = true;
            converts = 3;
        }
        if (converts >= 0) Show("<color=orange>Now you can convert a " + std::to_string(converts) + " to a 1</color>");
        // This clears the tile's powerObject, so landing here again gives nothing, and the tile
        // counts as a plain one when the player leaves it.
        tile->SteppedOnPowerTile(steppedOnPowerTileClip);
    }

    // The tile withdrew its own offer when the player jumped.
    Remove(activeTiles, tile);
    WithdrawMoves();

    // The first move only releases the loop in StartGame, which opens the die later. There is no
    // earlier tile to put back either.
    if (firstMove) {
        firstMove = false;
    } else {
        canRollDice = true;
        // The tile being left can turn to lava again from now on.
        if (currentPosTile) AddToNonLavaTiles(currentPosTile.get());
    }
    // Assigned last, because the step above still needs the tile the player came from.
    currentPosTile = tile;
}

// ---------------------------------------------------------------- the win

// 16.
void PathOfNoReturnController::GameComplete() {
    if (QuestManager::instance) {
        QuestManager::instance->CallTrigger("GameComplete");
        if (QuestManager::instance->map) QuestManager::instance->map->ChangeImageActiveState("DieIcon", false);
    }
    // A question still open would otherwise be answered after the game is over.
    if (choices)
        if (auto* prompt = choices->GetComponent<Choices>()) prompt->Withdraw(this);
    subscribed_ = false;
    WriteSign();
    StartCoroutine(LowerBoard());
    if (waypointHolder) waypointHolder->SetActive(true);
    // Takes back the remaining offers and the exit marker, so no move is left on the sinking
    // board.
    WithdrawMoves();
    for (const Ref<GameObject>& w : waypointsToDisableOnComplete)
        if (w) w->SetActive(false);
    PrepareCompletionWaypoints(true);
    // Read by OnLoaded, which then skips the lowering and hides the board at once.
    finishedGame = true;
}

// 21.
Routine PathOfNoReturnController::EnableDisabledObjects() {
    for (const Ref<Transform>& t : objectsToChangeLayerOnGameStart) {
        // Only direct children change layer. The wait after each parent spreads the work over
        // several frames.
        if (t)
            for (int i = 0; i < t->childCount(); ++i) t->GetChild(i)->gameObject()->layer = 13;
        co_yield nullptr;
    }
}

// ---------------------------------------------------------------- the board's motion

// The first `sources` of boardAud play the rising sound, each at its own pitch.
void PathOfNoReturnController::PlayRaiseSound(std::size_t sources) {
    // The smaller of the two counts wins, so asking for two sources with one in the list plays
    // just that one.
    for (std::size_t i = 0; i < boardAud.size() && i < sources; ++i) {
        if (!boardAud[i]) continue;
        boardAud[i]->clip = raiseClip;
        // Draws 95 to 105, which gives a pitch from 0.95 to 1.05.
        boardAud[i]->pitch = static_cast<float>(Random::Engine().Range(95, 106)) / 100.0f;
        boardAud[i]->Play();
    }
}

void PathOfNoReturnController::ShakeWallDice(GameObject* under) {
    if (!under) return;
    // The shakes run side by side and are not awaited, so the caller can start its movement at
    // once.
    for (WallDie* die : under->GetComponentsInChildren<WallDie>()) StartCoroutine(die->Shake(8.0f, false));
}

// 17.
Routine PathOfNoReturnController::DieSwap() {
    if (dieOfGlory) Tween::ScaleTo(dieOfGlory.get(), {.to = Vector3(0.0f), .time = 0.5f});
    // Lets the die finish shrinking before it is switched off and the blocking die grows in.
    co_yield WaitForSeconds(0.5f);
    if (dieOfGlory) dieOfGlory->SetActive(false);
    if (blockingDie) {
        blockingDie->SetActive(true);
        Tween::ScaleTo(blockingDie.get(), {.to = Vector3(4.44f), .time = 0.5f});
    }
}

// 18.
Routine PathOfNoReturnController::RaiseBoard() {
    if (boardDice) {
        // Switched on first, so its wall dice are active when their shakes start.
        boardDice->SetActive(true);
        ShakeWallDice(boardDice.get());
        const Vector3 p = boardDice->transform()->position();
        Tween::MoveTo(boardDice.get(), {.to = Vector3(p.x, 0.0f, p.z), .time = 8.0f, .easeType = "easeOutCubic"});
    }
    if (raiseDustParticles) raiseDustParticles->SetActive(true);
    PlayRaiseSound(boardAud.size());
    // One second longer than the rise, so the power tiles start to grow on a board at rest.
    co_yield WaitForSeconds(9.0f);
    for (const Ref<PathOfNoReturnBoardTile>& tile : powerTiles)
        if (tile) tile->ActivatePowerTile();
    if (raiseDustParticles) raiseDustParticles->SetActive(false);
}

// 19.
Routine PathOfNoReturnController::RaiseEntry() {
    if (entryDice) {
        entryDice->SetActive(true);
        ShakeWallDice(entryDice.get());
        const Vector3 p = entryDice->transform()->position();
        Tween::MoveTo(entryDice.get(), {.to = Vector3(p.x, 0.0f, p.z), .time = 8.0f, .easeType = "easeOutCubic"});
    }
    if (entryDustParticles) entryDustParticles->SetActive(true);
    PlayRaiseSound(2);
    // Outlasts the eight-second rise, so StartGame lays the first lava only after the entry stands
    // still.
    co_yield WaitForSeconds(9.0f);
    if (entryDustParticles) entryDustParticles->SetActive(false);
    for (const Ref<Transform>& t : objectsToChangeLayerOnGameStart) {
        if (t)
            for (int i = 0; i < t->childCount(); ++i) t->GetChild(i)->gameObject()->layer = 15;
        co_yield nullptr;
    }
}

// 20.
Routine PathOfNoReturnController::LowerBoard() {
    for (const Ref<GameObject>& dust : {entryDustParticles, raiseDustParticles}) {
        if (!dust) continue;
        dust->SetActive(true);
        // Detached with its world position kept, so the dust stays at floor level while the board
        // sinks.
        dust->transform()->SetParent(nullptr, true);
    }
    ShakeWallDice(boardDice.get());
    ShakeWallDice(entryDice.get());
    const Vector3 p = transform()->position();
    Tween::MoveTo(gameObject(), {.to = Vector3(p.x, -11.0f, p.z), .time = 8.0f, .easeType = "easeInCubic"});
    PlayRaiseSound(boardAud.size());
    // Half a second longer than the sinking, so the board is down before it is hidden.
    co_yield WaitForSeconds(8.5f);
    for (const Ref<GameObject>& dust : {entryDustParticles, raiseDustParticles})
        if (dust) dust->transform()->SetParent(transform(), true);
    gameObject()->SetActive(false);
}

KELD_REGISTER(PathOfNoReturnController, Behaviour)
    .Field("dieOfGlory", &PathOfNoReturnController::dieOfGlory)
    .Field("blockingDie", &PathOfNoReturnController::blockingDie)
    .Field("boardDice", &PathOfNoReturnController::boardDice)
    .Field("raiseDustParticles", &PathOfNoReturnController::raiseDustParticles)
    .Field("entryDice", &PathOfNoReturnController::entryDice)
    .Field("entryDustParticles", &PathOfNoReturnController::entryDustParticles)
    .Field("boardAud", &PathOfNoReturnController::boardAud)
    .Field("gameScript", &PathOfNoReturnController::gameScript)
    .Field("tileHolder", &PathOfNoReturnController::tileHolder)
    .Field("raiseClip", &PathOfNoReturnController::raiseClip)
    .Field("makeLavaClip", &PathOfNoReturnController::makeLavaClip)
    .Field("steppedOnPowerTileClip", &PathOfNoReturnController::steppedOnPowerTileClip)
    .Field("waypointHolder", &PathOfNoReturnController::waypointHolder)
    .Field("waypointsToEnableOnComplete", &PathOfNoReturnController::waypointsToEnableOnComplete)
    .Field("waypointsToDisableOnComplete", &PathOfNoReturnController::waypointsToDisableOnComplete)
    .Field("objectsToChangeLayerOnGameStart", &PathOfNoReturnController::objectsToChangeLayerOnGameStart)
    .Field("choices", &PathOfNoReturnController::choices)
    .Field("exitWaypoint", &PathOfNoReturnController::exitWaypoint)
    .Field("finishedGame", &PathOfNoReturnController::finishedGame)
    .Field("sign", &PathOfNoReturnController::sign)
    .Method("SubscribeToChoices", &PathOfNoReturnController::SubscribeToChoices)
    .Method("ChoiceSelected", &PathOfNoReturnController::ChoiceSelected)
    .Method("RolledDie", &PathOfNoReturnController::RolledDie)
    .Method("GameComplete", &PathOfNoReturnController::GameComplete);

}  // namespace keld
