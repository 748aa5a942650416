#pragma once
// The dice board over lava: the rules, the board state and the board's timed
// sequences. The pieces (tiles, wall dice, the Die of Glory and the exit)
// reach it through `instance`, which is set when the controller wakes and
// cleared when it is destroyed; the pieces ignore clicks while it is missing.
//
// Board positions are (x, y), each 0 to 5; the player enters along column 2
// and leaves beyond row 5 in column 3, the exit counting as (3, 6).
#include <array>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class GameController;
class PathOfNoReturnBoardTile;
class ExitWaypoint;
class Sign;
class Choices;

class PathOfNoReturnController : public Behaviour {
public:
    static Ref<PathOfNoReturnController> instance;

    static constexpr const char* kSuccessTitle = "Success";
    static constexpr const char* kSuccessDescription =
        "Someone has returned alive from the Path of No Return. The dice magic is no more.";

    Ref<GameObject> dieOfGlory;
    Ref<GameObject> blockingDie;
    bool hasBegun = false;
    bool firstMove = true;
    Ref<GameObject> boardDice;
    Ref<GameObject> raiseDustParticles;
    Ref<GameObject> entryDice;
    Ref<GameObject> entryDustParticles;
    Ref<AudioSource> aud;
    std::vector<Ref<AudioSource>> boardAud;
    Ref<GameController> gameScript;
    std::int32_t rolledNumber = 0;
    Ref<PathOfNoReturnBoardTile> currentPosTile;
    Ref<GameObject> tileHolder;
    std::array<std::array<Ref<PathOfNoReturnBoardTile>, 6>, 6> boardTiles{};  // [x][y]
    std::vector<Ref<PathOfNoReturnBoardTile>> powerTiles;
    std::vector<Ref<PathOfNoReturnBoardTile>> activeTiles;
    std::vector<Ref<PathOfNoReturnBoardTile>> nonLavaTilesRegular;
    std::vector<Ref<PathOfNoReturnBoardTile>> nonLavaTilesPowerTiles;
    std::vector<Ref<PathOfNoReturnBoardTile>> nonLavaTilesColumnThree;
    AudioClipRef raiseClip;
    AudioClipRef makeLavaClip;
    AudioClipRef steppedOnPowerTileClip;
    Ref<GameObject> waypointHolder;
    std::vector<Ref<GameObject>> waypointsToEnableOnComplete;
    std::vector<Ref<GameObject>> waypointsToDisableOnComplete;
    std::vector<Ref<Transform>> objectsToChangeLayerOnGameStart;
    bool canRollDice = false;
    Ref<GameObject> choices;
    bool waitingForLavaTileChoice = false;
    Ref<PathOfNoReturnBoardTile> possibleLavaTile;
    bool hasFivePower = false;
    bool hasFourPower = false;
    bool hasThreePower = false;
    bool hasZeroPower = false;
    bool waitingForPowerChoice = false;
    Ref<ExitWaypoint> exitWaypoint;
    bool finishedGame = false;
    Ref<Sign> sign;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;

    // The board's questions go through the prompt as this controller's own:
    // an answer to another asker's question never reaches the board.
    void SubscribeToChoices();
    void ChoiceSelected(bool isYes);
    void RolledDie();
    void MoveToLavaTileQuery(PathOfNoReturnBoardTile* lavaTile);
    void MovedToTile(PathOfNoReturnBoardTile* tile);
    void GameComplete();
    Routine EnableDisabledObjects();

    void InitializeTiles();
    void AddToNonLavaTiles(PathOfNoReturnBoardTile* tile);
    void ShowMoves();
    // Spreads lava to one candidate; with none left the player's own tile
    // turns and the player dies. True when the player died.
    bool RandomLavaTile();
    // Takes back every offered move: the listed tiles and the exit marker.
    void WithdrawMoves();

    // Quiet for the pieces: the board is in play and takes clicks.
    bool TakesClicks() const { return !finishedGame; }
    // The player is jumping onto one of the offered tiles: the other offers
    // stand until the landing, but take no click before it.
    bool JumpUnderWay() const;

private:
    void OnLoaded();
    void Ask(const std::string& question);
    void Show(const std::string& message);
    void PlayLavaSound();
    void PrepareCompletionWaypoints(bool leaveShown);
    void WriteSign();
    void PlayRaiseSound(std::size_t sources);
    void ShakeWallDice(GameObject* under);
    Routine StartGame();
    Routine RollSequence();
    Routine ImpossibleRoll();
    Routine DieSwap();
    Routine RaiseBoard();
    Routine RaiseEntry();
    Routine LowerBoard();

    bool subscribed_ = false;
};

}  // namespace keld
