// The dice board over lava: its rules and pieces on a board built in code.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "areas/creatures/sign.h"
#include "areas/fire/die_of_glory.h"
#include "areas/fire/exit_waypoint.h"
#include "areas/fire/path_of_no_return_board_tile.h"
#include "areas/fire/path_of_no_return_controller.h"
#include "areas/fire/wall_die.h"
#include "frame/choices.h"
#include "frame/game_controller_fixture.h"
#include "platform/animator.h"
#include "platform/render.h"
#include "platform/random.h"

namespace keld {
namespace {

using Tile = PathOfNoReturnBoardTile;
using Rules = PathOfNoReturnController;

class DiceBoardTest : public test::GameControllerTest {
protected:
    void SetUp() override {
        GameControllerTest::SetUp();
        // The board is built while the rig loads. The returned pointer is dropped because the
        // tests reach the controller through Rules::instance, as read below after one frame.
        LoadRig("Tolvanir", {.extra = [] { (void)BuildBoard(); }});
        Frame();
        rules = Rules::instance.get();
        ASSERT_NE(rules, nullptr);
        prompt = rules->choices->GetComponent<Choices>();
    }

    // Static, so that the reload in the winning test can call it from a lambda that captures
    // nothing.
    static Rules* BuildBoard() {
        auto* board = GameObject::Create("DiceBoard");
        auto* rules = board->AddComponent<Rules>();
        auto* holder = GameObject::Create("Tiles", board->transform());
        // Starts hidden. A begun game shows the tiles, which the challenge test checks.
        holder->SetActive(false);
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y) {
                // The "x,y" name is how the tests identify a tile, both in the sets of offered
                // tiles and in the order of the lava.
                auto* t = GameObject::Create(std::to_string(x) + "," + std::to_string(y), holder->transform());
                // Tiles lie 2 units apart, so tile (3,2) is at x = 6, z = 4.
                t->transform()->SetPosition(Vector3(x * 2.0f, 0.0f, y * 2.0f));
                t->AddComponent<BoxCollider>()->SetEnabled(false);
                GameObject::Create("Lava", t->transform())->SetActive(false);
                GameObject::Create("Marker", t->transform())->SetActive(false);
                // The four power tiles are (1,1), (1,4), (4,1) and (4,4). None is in column three,
                // so no tile belongs to two kinds.
                if ((x == 1 || x == 4) && (y == 1 || y == 4)) {
                    auto* power = GameObject::Create("PowerTile", t->transform());
                    power->AddComponent<AudioSource>();
                    // The name must match the one the power object test asks GetState for, and the
                    // 4 s length is what its starting point of 2 s is worked out from.
                    power->AddComponent<Animation>()->clips = {AnimationClipInfo{.name = "PowerTileCylinder", .length = 4.0f}};
                    GameObject::Create("Cylinder", power->transform())->AddComponent<MeshRenderer>();
                }
                t->AddComponent<Tile>();
            }
        rules->tileHolder = holder;
        auto* exit = GameObject::Create("Exit", board->transform());
        // The exit lies at x = 6, z = 12, one step past tile (3,5). It acts as a seventh row of
        // column three: from (3,3) a roll of 3 reaches it.
        exit->transform()->SetPosition(Vector3(6.0f, 0.0f, 12.0f));
        exit->AddComponent<BoxCollider>();
        GameObject::Create("Visual", exit->transform());
        GameObject::Create("Marker", exit->transform())->SetActive(false);
        rules->exitWaypoint = exit->AddComponent<ExitWaypoint>();
        auto* walls = GameObject::Create("BoardDice", board->transform());
        GameObject::Create("WallDie", walls->transform())->AddComponent<WallDie>();
        rules->boardDice = walls;
        auto* choices = GameObject::Create("Choices");
        choices->AddComponent<Choices>();
        choices->SetActive(false);
        rules->choices = choices;
        auto* die = GameObject::Create("DieOfGlory");
        // The die and the controller share one prompt, so a question from either side is seen by
        // both.
        die->AddComponent<DieOfGlory>()->choices = choices;
        rules->dieOfGlory = die;
        rules->sign = GameObject::Create("Sign")->AddComponent<Sign>();
        return rules;
    }

    // The first index is the column x and the second the row y. Tests call InitializeTiles or
    // start a game before using it.
    Tile* At(int x, int y) { return rules->boardTiles[x][y].get(); }
    // A tile counts as offered only if its marker shows and its collider takes clicks; one without
    // the other is not enough.
    static bool Offered(Tile* t) { return t->waypoint->activeSelf() && t->col->enabled(); }
    bool ExitShown() { return rules->exitWaypoint->waypoint->activeSelf(); }
    std::string Message() { return Hub()->messageText->text; }
    // The offered tiles as "x,y" names.
    std::set<std::string> OfferedTiles() {
        std::set<std::string> out;
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
                if (Offered(At(x, y))) out.insert(At(x, y)->gameObject()->name);
        return out;
    }
    // The board as in play: tiles built, entry closed, the player on (x, y).
    void StandOn(int x, int y) {
        rules->InitializeTiles();
        rules->hasBegun = true;
        for (auto [lx, ly] : {std::pair{3, 1}, std::pair{3, 4}}) {
            At(lx, ly)->MakeLava();
            // RandomLavaTile draws from these lists, so a tile turned to lava by hand has to leave
            // its list too, or it could be drawn again. Column three is left with rows 0, 2, 3 and
            // 5.
            std::erase(rules->nonLavaTilesColumnThree, rules->boardTiles[lx][ly]);
        }
        rules->MovedToTile(At(x, y));
        // Cleared after the placement, so that the placement is made as the first move and the
        // moves the test makes are not.
        rules->firstMove = false;
        ClearMessage();
    }
    void ClearMessage() { Hub()->messageText->text = ""; }

    // Each non-lava tile but the player's in exactly the list its kind names.
    void ExpectCandidateInvariant() {
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y) {
                Tile* t = At(x, y);
                // Counts instead of searching, so a tile entered twice fails as surely as a
                // missing one.
                auto count = [t](const std::vector<Ref<Tile>>& l) { return std::count(l.begin(), l.end(), Ref<Tile>(t)); };
                const auto inRegular = count(rules->nonLavaTilesRegular);
                const auto inPower = count(rules->nonLavaTilesPowerTiles);
                const auto inThree = count(rules->nonLavaTilesColumnThree);
                if (t->IsLava() || t == rules->currentPosTile.get()) {
                    EXPECT_EQ(inRegular + inPower + inThree, 0) << t->gameObject()->name;
                    continue;
                }
                EXPECT_EQ(inRegular + inPower + inThree, 1) << t->gameObject()->name;
                if (x == 3)
                    EXPECT_EQ(inThree, 1) << t->gameObject()->name;
                else if (t->powerObject)
                    EXPECT_EQ(inPower, 1) << t->gameObject()->name;
                else
                    EXPECT_EQ(inRegular, 1) << t->gameObject()->name;
            }
    }

    Rules* rules = nullptr;
    Choices* prompt = nullptr;
};

TEST_F(DiceBoardTest, ShowMovesOffersTheTilesAtRollDistanceAndTheExit) {
    struct Case {
        int x, y, roll;
        std::set<std::string> offered;
        bool exit;
        bool impossible;
    };
    // A move goes exactly the rolled number of tiles along one row or column. From (3,3) a roll of
    // 3 gives (0,3), (3,0) and the exit, but nothing round a corner. From (2,2) a roll of 5 leaves
    // the board in all four directions, which makes it impossible.
    const Case cases[] = {
        {.x = 3,
         .y = 5,
         .roll = 1,
         .offered = {"4,5", "2,5", "3,4"},
         .exit = true,
         .impossible = false},  // the lava tile (3,4) is offered too
        {.x = 3, .y = 3, .roll = 3, .offered = {"0,3", "3,0"}, .exit = true, .impossible = false},
        {.x = 3, .y = 2, .roll = 4, .offered = {}, .exit = true, .impossible = false},  // only the exit: not impossible
        {.x = 3, .y = 0, .roll = 5, .offered = {"3,5"}, .exit = false, .impossible = false},
        {.x = 2, .y = 2, .roll = 5, .offered = {}, .exit = false, .impossible = true},
        {.x = 0, .y = 0, .roll = 5, .offered = {"5,0", "0,5"}, .exit = false, .impossible = false},
        {.x = 2, .y = 4, .roll = 1, .offered = {"3,4", "1,4", "2,5", "2,3"}, .exit = false, .impossible = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " roll " + std::to_string(c.roll));
        StandOn(c.x, c.y);
        rules->rolledNumber = c.roll;
        // Counts the regular tiles still free of lava. An impossible roll costs one of them, and a
        // roll that offers at least the exit costs none.
        const std::size_t lavaBefore = rules->nonLavaTilesRegular.size();
        rules->ShowMoves();
        EXPECT_EQ(OfferedTiles(), c.offered);
        EXPECT_EQ(ExitShown(), c.exit);
        EXPECT_EQ(rules->activeTiles.size(), c.offered.size());
        Run(0.1f);
        EXPECT_EQ(rules->nonLavaTilesRegular.size(), lavaBefore - (c.impossible ? 1 : 0));
        EXPECT_EQ(Message(), c.impossible ? "Impossible roll, one step closer to death" : "");
        // Clears the offers so that the next case starts from an empty board, and checks that the
        // exit is withdrawn along with the tiles.
        rules->WithdrawMoves();
        EXPECT_TRUE(OfferedTiles().empty());
        EXPECT_FALSE(ExitShown());
    }
}

TEST_F(DiceBoardTest, LavaTakesRegularThenPowerThenColumnThreeThenThePlayer) {
    // Of 36 tiles, 6 are in column three, 4 have power and 1 is the player's, which leaves 25
    // regular ones. With the 4 power tiles and the 4 still open in column three that makes the 33
    // draws below.
    StandOn(2, 2);
    ExpectCandidateInvariant();
    std::vector<std::string> order;
    auto lavaNames = [&] {
        std::set<std::string> s;
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
                if (At(x, y)->IsLava()) s.insert(At(x, y)->gameObject()->name);
        return s;
    };
    std::set<std::string> before = lavaNames();
    // The last candidate of each list every time.
    for (int i = 0; i < 33; ++i) {
        // A draw of 0.999 picks the last entry whatever the list's length: 0.999 of 25 falls in
        // slot 24. This makes the order of the lava predictable.
        Random::Engine().Script({0.999f});
        // The result stays false as long as a tile other than the player's could be taken.
        ASSERT_FALSE(rules->RandomLavaTile()) << i;
        const std::set<std::string> now = lavaNames();
        std::vector<std::string> added;
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(added));
        ASSERT_EQ(added.size(), 1u) << i;
        order.push_back(added[0]);
        before = now;
        ExpectCandidateInvariant();
    }
    // The 25 regular tiles from the last, then the 4 power tiles, then the
    // rest of column three; never the player's tile while one is left.
    EXPECT_EQ(order.front(), "5,5");
    EXPECT_EQ(order[24], "0,0");
    EXPECT_EQ(std::vector<std::string>(order.begin() + 25, order.end()),
              (std::vector<std::string>{"4,4", "4,1", "1,4", "1,1", "3,5", "3,3", "3,2", "3,0"}));
    EXPECT_FALSE(At(2, 2)->IsLava());
    EXPECT_TRUE(rules->nonLavaTilesColumnThree.empty());
    // Nothing left but the player's tile: an impossible roll kills, and its
    // own message never replaces the death's.
    rules->rolledNumber = 5;
    rules->ShowMoves();
    Run(0.1f);
    EXPECT_TRUE(At(2, 2)->IsLava());
    EXPECT_FALSE(rules->canRollDice);
    EXPECT_NE(Message().find("Got Hit by Lava!"), std::string::npos);
    Run(2.0f);
    EXPECT_NE(Message().find("Got Hit by Lava!"), std::string::npos);
    EXPECT_FALSE(rules->canRollDice);
    ExpectCandidateInvariant();
}

TEST_F(DiceBoardTest, RefusedLavaMoveThatKillsKeepsTheDeathMessageAndTheDiceStill) {
    StandOn(2, 4);
    // Emptying the lists stands for a board where everything but the player's tile is taken,
    // without drawing each tile. The refusal then has nothing else to turn to lava.
    rules->nonLavaTilesRegular.clear();
    rules->nonLavaTilesPowerTiles.clear();
    rules->nonLavaTilesColumnThree.clear();
    rules->rolledNumber = 1;
    rules->ShowMoves();
    At(3, 4)->Interact();  // lava: the question
    EXPECT_EQ(Message(), "Do you want to move there?");
    EXPECT_TRUE(prompt->IsAsking(rules));
    // The question withdraws the offers, so no other tile can be chosen while it is open.
    EXPECT_TRUE(OfferedTiles().empty());
    prompt->ChoiceSelected(false);
    EXPECT_NE(Message().find("Got Hit by Lava!"), std::string::npos);
    EXPECT_FALSE(rules->canRollDice);
}

TEST_F(DiceBoardTest, RefusedLavaMoveSpreadsLavaAndAllowsAThrowYesKills) {
    StandOn(2, 4);
    rules->rolledNumber = 1;
    rules->ShowMoves();
    // Taken after ShowMoves, so the drop by one below comes from the refusal alone.
    const std::size_t regular = rules->nonLavaTilesRegular.size();
    At(3, 4)->Interact();
    prompt->ChoiceSelected(false);
    EXPECT_EQ(Message(), "Choices have consequences");
    EXPECT_EQ(rules->nonLavaTilesRegular.size(), regular - 1);
    EXPECT_TRUE(rules->canRollDice);

    // The question has withdrawn the offers, so they are shown again. The rolled number is still 1
    // and (3,4) is in reach as before.
    rules->ShowMoves();
    At(3, 4)->Interact();
    prompt->ChoiceSelected(true);
    Run(1.0f);
    EXPECT_NE(Message().find("You Stepped in Lava!"), std::string::npos);
}

TEST_F(DiceBoardTest, PowerTileGivesItsFourAndALaterFourAsks) {
    // (1,0) is next to the power tile (1,1), so a roll of 1 can land on it.
    StandOn(1, 0);
    rules->rolledNumber = 1;
    rules->ShowMoves();
    At(1, 1)->Interact();
    Run(0.6f);
    EXPECT_TRUE(rules->hasFourPower);
    EXPECT_EQ(Message(), "<color=orange>Now you can convert a 4 to a 1</color>");
    // The tile lets go of its power object on landing, so the power cannot be collected twice.
    EXPECT_EQ(At(1, 1)->powerObject.get(), nullptr);
    // Landing on a power tile does not cut its own jump short: the view
    // comes back and the tile takes clicks again.
    Run(0.6f);
    EXPECT_FALSE(At(1, 1)->handlingInteraction);
    EXPECT_FALSE(Fade()->IsFading());
    EXPECT_EQ(FadeImage()->color.a, 0.0f);

    struct Answer {
        bool yes;
        int roll;
    };
    // No comes first and Yes second on the same board, which also shows that refusing does not use
    // up the power.
    for (const Answer& a : {Answer{false, 4}, Answer{true, 1}}) {
        SCOPED_TRACE(a.yes);
        ClearMessage();
        // Six equal slots give 0 to 5: 0.75 times 6 is 4.5, the middle of the slot for 4, so
        // rounding cannot tip it into a neighbour.
        Random::Engine().Script({4.5f / 6.0f});  // a 4
        rules->RolledDie();
        EXPECT_EQ(Message(), "Do you want to convert your 4 roll to a 1?");
        EXPECT_TRUE(rules->waitingForPowerChoice);
        prompt->ChoiceSelected(a.yes);
        Frame();
        EXPECT_EQ(rules->rolledNumber, a.roll);
        EXPECT_EQ(Message(), "You rolled number " + std::to_string(a.roll));
        // Offers and message are cleared and time is let pass, so that the second answer is not
        // judged by what the first throw left.
        rules->WithdrawMoves();
        ClearMessage();
        Run(3.5f);
    }
}

TEST_F(DiceBoardTest, RollOfZeroOffersNothingAndAllowsAnotherThrow) {
    StandOn(2, 2);
    const auto regular = rules->nonLavaTilesRegular.size();
    // 0.01 times 6 is 0.06, which falls in the slot for 0.
    Random::Engine().Script({0.01f});
    rules->RolledDie();
    EXPECT_EQ(Message(), "You rolled number 0");
    Run(4.0f);
    EXPECT_TRUE(rules->canRollDice);
    EXPECT_TRUE(OfferedTiles().empty());
    // A zero costs no tile, unlike an impossible roll, although neither offers a move.
    EXPECT_EQ(rules->nonLavaTilesRegular.size(), regular);
}

TEST_F(DiceBoardTest, ChallengeNoAsksAgainYesStartsOneGameOthersAnswersDoNot) {
    auto* die = rules->dieOfGlory->GetComponent<DieOfGlory>();
    die->Interact();
    // Clicking the die makes the controller the asker, so the answer goes to the controller and
    // not to the die.
    ASSERT_TRUE(prompt->IsAsking(rules));
    prompt->ChoiceSelected(false);
    EXPECT_FALSE(rules->hasBegun);
    // Another asker's question answered Yes does not start the board.
    bool otherHeard = false;
    // The prompt itself serves as the other asker here. Its callback must hear the answer while
    // the controller ignores it.
    prompt->Ask(prompt, [&](bool) { otherHeard = true; });
    prompt->ChoiceSelected(true);
    EXPECT_TRUE(otherHeard);
    EXPECT_FALSE(rules->hasBegun);
    // Raising the shared event directly does not count as an answer to the controller's question
    // either.
    Choices::OnChoiseSelected.Invoke(true);
    EXPECT_FALSE(rules->hasBegun);

    die->Interact();
    die->Interact();  // ignored while the prompt shows
    prompt->ChoiceSelected(true);
    EXPECT_TRUE(rules->hasBegun);
    prompt->ChoiceSelected(true);  // nothing open: ignored
    // Long enough for the shake, the rise of the board and the entry roll to run through and the
    // entry tile to be offered.
    Run(20.0f);
    EXPECT_TRUE(rules->tileHolder->activeSelf());
    const std::set<std::string> entry = OfferedTiles();
    ASSERT_EQ(entry.size(), 1u);
    // The entry is one tile in column two. The test leaves its row open.
    EXPECT_EQ(entry.begin()->substr(0, 2), "2,");
    EXPECT_FALSE(rules->canRollDice);
}

TEST_F(DiceBoardTest, WinningMovesThePlayerOutAndAReloadShowsItWon) {
    StandOn(3, 5);
    // The exit is one step past (3,5), so a roll of 1 offers it.
    rules->rolledNumber = 1;
    rules->ShowMoves();
    ASSERT_TRUE(ExitShown());
    rules->exitWaypoint->Interact();
    // The offered tiles go as the exit jump starts.
    EXPECT_TRUE(OfferedTiles().empty());
    Run(3.0f);
    EXPECT_TRUE(rules->finishedGame);
    EXPECT_EQ(rules->sign->title, "Success");
    EXPECT_EQ(rules->sign->description, Rules::kSuccessDescription);
    // The player ends at the exit's z of 12 and 5 units above its y of 0.
    EXPECT_NEAR(Hub()->transform()->position().z, 12.0f, 1e-3f);
    EXPECT_NEAR(Hub()->transform()->position().y, 5.0f, 1e-3f);
    rules->exitWaypoint->Interact();  // a won board takes no clicks
    Run(10.0f);
    EXPECT_FALSE(rules->gameObject()->activeSelf());

    // A new load of the scene with the flag restored.
    LoadRig("Tolvanir", {.extra = [] {
        // The flag is set while the scene loads, before the first frame, as a restored save would
        // have it.
        BuildBoard()->finishedGame = true;
    }});
    Frame();
    // Inactive objects are included, since a won board has hidden itself by now. The fixture's
    // rules pointer still belongs to the earlier scene and must not be used here.
    Rules* again = FindObjectOfType<Rules>(true);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->gameObject()->activeSelf());
    EXPECT_EQ(again->sign->title, "Success");
    EXPECT_EQ(Rules::instance.get(), again);
}

TEST_F(DiceBoardTest, ShakesRestoreThePoseAndAThrowReportsOnce) {
    auto* die = rules->boardDice->GetComponentsInChildren<WallDie>().front();
    // The sound sits on an object of its own, so that the test can see a throw bring it to the
    // die's position.
    auto* source = GameObject::Create("DiceSound")->AddComponent<AudioSource>();
    die->aud = source;
    die->transform()->localPosition = Vector3(1.0f, 2.0f, 3.0f);
    // A tilted axis rather than one of the main ones, so that an error in restoring any part of
    // the rotation shows. The axis is normalized because angleAxis needs a unit vector.
    die->transform()->SetRotation(glm::angleAxis(0.7f, glm::normalize(Vector3(1.0f, 2.0f, 0.5f))));
    const Quaternion rotation = die->transform()->rotation();
    struct Case {
        bool handleController;
        float duration;
    };
    // Uneven frame times, from 5 to 50 ms, so that the pose must come back exactly whatever steps
    // the shake was cut into.
    const float frames[] = {0.005f, 0.03f, 0.011f, 0.05f, 0.0167f};
    for (const Case& c : {Case{true, 1.0f}, Case{false, 1.0f}, Case{true, 8.0f}, Case{false, 8.0f}}) {
        SCOPED_TRACE(std::to_string(c.handleController) + " " + std::to_string(c.duration));
        int rolls = 0;
        rules->canRollDice = true;
        // Markers for "untouched": a throw gives 0 to 5 and so never -1, and a pitch of 5 lies
        // outside the range a throw sets.
        rules->rolledNumber = -1;
        source->pitch = 5.0f;
        die->StartCoroutine(die->Shake(c.duration, c.handleController));
        // A throw blocks further throws as soon as its coroutine starts, before any frame has
        // passed. A shake without the controller leaves the flag alone.
        EXPECT_EQ(rules->canRollDice, !c.handleController);
        float t = 0.0f;
        // Runs half a second past the end so that a late or second report would be counted as
        // well.
        for (int i = 0; t < c.duration + 0.5f; ++i) {
            const float dt = frames[i % 5];
            Frame(dt);
            t += dt;
            EXPECT_NEAR(glm::length(die->transform()->rotation()), 1.0f, 1e-5f);
            if (rules->rolledNumber != -1) {
                ++rolls;
                // Put back after each report, so that another one can be told from the first.
                rules->rolledNumber = -1;
            }
        }
        EXPECT_EQ(rolls, c.handleController ? 1 : 0);
        EXPECT_EQ(die->transform()->localPosition, Vector3(1.0f, 2.0f, 3.0f));
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared with 1.
        EXPECT_NEAR(std::fabs(glm::dot(die->transform()->rotation(), rotation)), 1.0f, 1e-6f);
        if (c.handleController) {
            EXPECT_GE(source->pitch, 0.9f);
            EXPECT_LE(source->pitch, 1.09f);
            EXPECT_EQ(source->transform()->position(), die->transform()->position());
        } else {
            EXPECT_EQ(source->pitch, 5.0f);
        }
        rules->WithdrawMoves();
        Run(4.0f);
    }
}

TEST_F(DiceBoardTest, PiecesIgnoreClicksWithoutTheControllerOrOnAWonBoard) {
    StandOn(2, 2);
    // With throws allowed, the won board is the one thing that can stop the click. A throw would
    // have cleared this flag at once.
    rules->canRollDice = true;
    auto* die = rules->boardDice->GetComponentsInChildren<WallDie>().front();
    rules->finishedGame = true;
    die->Interact();
    EXPECT_TRUE(rules->canRollDice);
    rules->finishedGame = false;
    // The tiles, wall die and exit are children of the board and go with it. The Die of Glory,
    // prompt and sign stand apart, and the frame below runs them without a controller.
    DestroyImmediate(rules->gameObject());
    EXPECT_EQ(Rules::instance.get(), nullptr);
    Frame();
}

TEST_F(DiceBoardTest, PowerObjectGrowsThenIdlesFromARandomPointUntilSpent) {
    rules->InitializeTiles();
    Tile* tile = At(1, 1);
    Transform* power = tile->powerObject.get();
    ASSERT_NE(power, nullptr);
    AnimationState* state = tile->powerAnim->GetState("PowerTileCylinder");
    ASSERT_NE(state, nullptr);
    // The growth takes a / 10 s with a from 5 to 10 (here 5); the idle starts
    // 2 s into its first 4 s, then plays at speeds from 0.6 to 1.1.
    power->localScale = Vector3(0.0f);
    // Three draws in order: 0.0 gives a growth of 5 / 10 = 0.5 s, 0.5 of 4 s starts the idle at 2
    // s, and 0.2 gives the later speed 0.6 + 0.2 * 0.5 = 0.7.
    Random::Engine().Script({0.0f, 0.5f, 0.2f});
    tile->ActivatePowerTile();
    Run(0.2f);
    EXPECT_GT(power->localScale.y, 0.0f);
    EXPECT_LT(power->localScale.y, 0.5f);
    EXPECT_FALSE(state->playing);
    // Now 0.55 s in: the growth ended at 0.5 s, and the idle has moved on from 2 s by about 0.05
    // s, inside the tolerance of 0.1.
    Run(0.35f);
    EXPECT_NEAR(power->localScale.x, 0.25f, 1e-4f);
    EXPECT_NEAR(power->localScale.y, 0.5f, 1e-4f);
    EXPECT_TRUE(state->playing);
    EXPECT_NEAR(state->time, 2.0f, 0.1f);
    // The rest of the first pass plays at normal speed. It ends 2 s after the idle began, and the
    // drawn speed of 0.7 applies from there.
    EXPECT_FLOAT_EQ(state->speed, 1.0f);
    Run(2.0f);
    EXPECT_FLOAT_EQ(state->speed, 0.7f);

    // Spent: the visual goes at once, the object after the clip's length,
    // and the idle loop no longer sets the speed.
    auto clip = std::make_shared<AudioClip>(AudioClip{.name = "Spent", .length = 1.0f});
    tile->SteppedOnPowerTile(clip);
    EXPECT_FALSE(power->GetChild(0)->gameObject()->GetComponent<Renderer>()->enabled);
    // The tile forgets the object at once while the object itself lives on, so the test goes on
    // through its own pointer.
    EXPECT_EQ(tile->powerObject.get(), nullptr);
    EXPECT_EQ(tile->aud->clip, clip);
    EXPECT_TRUE(power->gameObject()->activeSelf());
    state->speed = 5.0f;
    Run(1.1f);
    EXPECT_FALSE(power->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(state->speed, 5.0f);
}

TEST_F(DiceBoardTest, BoardRisesWithItsDustAndTheWholeBoardSinksAtTheWin) {
    Transform* board = rules->transform();
    // Both dusts are children of the board, which matters at the win, when they must be detached
    // so as not to sink with it.
    auto* raiseDust = GameObject::Create("RaiseDust", board);
    auto* entryDust = GameObject::Create("EntryDust", board);
    raiseDust->SetActive(false);
    entryDust->SetActive(false);
    rules->raiseDustParticles = raiseDust;
    rules->entryDustParticles = entryDust;
    rules->raiseClip = std::make_shared<AudioClip>(AudioClip{.name = "Rumble", .length = 8.0f});
    for (const char* name : {"RumbleLeft", "RumbleRight", "RumbleBack"})
        rules->boardAud.push_back(GameObject::Create(name, board)->AddComponent<AudioSource>());
    rules->boardDice->SetActive(false);
    // Starts 6 below its place with x and z off zero, so the test can see that the rise ends at y
    // = 0 and leaves x alone.
    rules->boardDice->transform()->SetPosition(Vector3(1.0f, -6.0f, 2.0f));
    // The wall has just been made inactive, so the search has to include inactive objects.
    auto* wallDie = rules->boardDice->GetComponentsInChildren<WallDie>(true).front();
    const Vector3 diePose = wallDie->transform()->localPosition;

    rules->dieOfGlory->GetComponent<DieOfGlory>()->Interact();
    prompt->ChoiceSelected(true);
    Run(1.1f);  // the Die of Glory's shake, then the raise
    EXPECT_TRUE(rules->boardDice->activeSelf());
    EXPECT_TRUE(raiseDust->activeSelf());
    for (const Ref<AudioSource>& source : rules->boardAud) {
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(source->clip, rules->raiseClip);
        EXPECT_GE(source->pitch, 0.95f);
        EXPECT_LE(source->pitch, 1.05f);
    }
    EXPECT_NE(wallDie->transform()->localPosition, diePose);  // shaking, quietly
    EXPECT_FALSE(rules->canRollDice);
    Run(8.0f);
    EXPECT_NEAR(rules->boardDice->transform()->position().y, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(rules->boardDice->transform()->position().x, 1.0f);
    EXPECT_EQ(wallDie->transform()->localPosition, diePose);
    EXPECT_EQ(rules->rolledNumber, 0);  // no throw came of the shakes
    EXPECT_TRUE(raiseDust->activeSelf());
    Run(1.0f);
    EXPECT_FALSE(raiseDust->activeSelf());
    // The entry roll is 1 to 5, without the 0 an ordinary throw can give.
    EXPECT_GE(rules->rolledNumber, 1);  // the entry roll
    EXPECT_LE(rules->rolledNumber, 5);
    Run(1.1f);
    EXPECT_GT(At(4, 4)->powerObject->localScale.y, 0.0f);  // the power objects grow

    // The win lowers the controller's own object with everything on it; the
    // dust stays where it is until the end.
    const Vector3 dustAt = raiseDust->transform()->position();
    rules->GameComplete();
    EXPECT_TRUE(raiseDust->activeSelf());
    EXPECT_TRUE(entryDust->activeSelf());
    EXPECT_EQ(raiseDust->transform()->parent(), nullptr);
    // Halfway through, the board must be strictly between 0 and -11: it sinks gradually and does
    // not jump.
    Run(4.0f);
    const float halfway = board->position().y;
    EXPECT_LT(halfway, 0.0f);
    EXPECT_GT(halfway, -11.0f);
    EXPECT_EQ(raiseDust->transform()->position(), dustAt);
    Run(4.2f);
    EXPECT_NEAR(board->position().y, -11.0f, 1e-3f);
    // At 8.2 s the board is at the bottom but still active. It is hidden by 8.6 s, and the dust is
    // its child again by then.
    EXPECT_TRUE(rules->gameObject()->activeSelf());
    Run(0.4f);
    EXPECT_FALSE(rules->gameObject()->activeSelf());
    EXPECT_EQ(raiseDust->transform()->parent(), board);
    EXPECT_EQ(entryDust->transform()->parent(), board);
    EXPECT_TRUE(rules->finishedGame);
}

TEST_F(DiceBoardTest, ResetLODShrinksTheSpheresOneByOneAndGrowsThemBack) {
    Run(2.0f);
    auto radii = [] {
        std::vector<float> r;
        for (const Ref<SphereCollider>& sphere : Hub()->LODColliders) r.push_back(sphere->radius);
        return r;
    };
    const std::vector<float> full = radii();
    ASSERT_EQ(full, (std::vector<float>{10.0f, 20.0f, 30.0f}));
    rules->exitWaypoint->StartCoroutine(rules->exitWaypoint->ResetLOD());
    // Each step one frame apart: sphere 2, 1, 0 shrink, then 2, 1, 0 grow back.
    std::vector<std::vector<float>> seen{full};
    // Twelve frames for six changes. Frames that change nothing add no entry, and the spare ones
    // would reveal a change too many.
    for (int i = 0; i < 12; ++i) {
        Frame();
        if (radii() != seen.back()) seen.push_back(radii());
    }
    // A shrunk sphere keeps a hundredth of its radius, so 30 becomes 0.3.
    const std::vector<std::vector<float>> expected = {
        {10.0f, 20.0f, 30.0f}, {10.0f, 20.0f, 0.3f}, {10.0f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f},
        {0.1f, 0.2f, 30.0f},   {0.1f, 20.0f, 30.0f}, {10.0f, 20.0f, 30.0f},
    };
    EXPECT_EQ(seen, expected);

    // Without the hub's three spheres nothing is touched.
    Hub()->LODRadiuses.pop_back();
    rules->exitWaypoint->StartCoroutine(rules->exitWaypoint->ResetLOD());
    Run(0.2f);
    EXPECT_EQ(radii(), full);
}

TEST_F(DiceBoardTest, ASecondClickDuringAJumpIsIgnoredWhereverItLands) {
    struct Case {
        const char* second;  // what the second click hits while the player jumps to 3,2
    };
    for (const Case& c : {Case{"the same tile"}, Case{"another tile"}, Case{"the exit"}}) {
        SCOPED_TRACE(c.second);
        // Puts the controller back to before the first move, so that StandOn places the player
        // afresh although the last case ended on (3,2).
        rules->currentPosTile = nullptr;
        rules->firstMove = true;
        StandOn(2, 2);
        rules->rolledNumber = 1;
        rules->ShowMoves();
        if (std::string(c.second) == "the exit") rules->exitWaypoint->waypoint->SetActive(true);  // as if legal too
        At(3, 2)->Interact();
        // 0.1 s in, the jump is still under way when the second click comes.
        Run(0.1f);
        if (std::string(c.second) == "the same tile")
            At(3, 2)->Interact();
        else if (std::string(c.second) == "another tile")
            At(1, 2)->Interact();
        else
            rules->exitWaypoint->Interact();
        // 1.3 s after the first click the jump is over, so the checks see the final state.
        Run(1.2f);
        EXPECT_EQ(rules->currentPosTile.get(), At(3, 2));
        EXPECT_NEAR(Hub()->transform()->position().x, At(3, 2)->transform()->position().x, 1e-4f);
        EXPECT_TRUE(OfferedTiles().empty());
        EXPECT_FALSE(ExitShown());
        // An ignored click must not leave the exit marked as busy, or it would refuse a later,
        // legal one.
        EXPECT_FALSE(rules->exitWaypoint->handlingInteraction);
        EXPECT_FALSE(rules->finishedGame);
        EXPECT_TRUE(rules->canRollDice);
        ExpectCandidateInvariant();
    }
}

}  // namespace
}  // namespace keld
