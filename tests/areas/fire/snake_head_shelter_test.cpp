// The snake-head shelter: the riddle and the pad on a click, the three
// answers, one outcome per Enter however often it was clicked, and the
// opened jaw after a reload.
#include <algorithm>
#include <string>
#include <vector>

#include "areas/creatures/fountain_fixture.h"
#include "areas/fire/meteroite_shelter_controller.h"
#include "frame/num_pad_controller.h"
#include "platform/save_file.h"

namespace keld::test {

namespace {

const Vector3 kShelterAt{0.0f, 0.0f, 60.0f};

// Adds the shelter, with its lever, jaw and pad, to the fountain scene. LoadShelter can be called
// several times in one test, and each call points the members at the new objects, so a pointer
// copied before a reload must not be used after it.
class ShelterTest : public FountainAreaTest {
protected:
    void LoadShelter() {
        FountainArea area;
        area.extra = [this] {
            GameObject* object = GameObject::Create("SnakeHead");
            object->transform()->SetPosition(kShelterAt);
            object->AddComponent<BoxCollider>();
            aud = object->AddComponent<AudioSource>();
            // The lever sound is the source's own clip and the failure sound a separate one with
            // another name, so the last clip in the history tells success from failure.
            aud->clip = Clip("Lever", 1.0f);
            shelter = object->AddComponent<MeteroiteShelterController>();
            shelter->aud = aud;
            shelter->failClip = Clip("Fail", 0.5f);
            shelter->gameScript = hub;
            shelter->inventory = inv;
            lever = GameObject::Create("Lever", object->transform());
            jaw = GameObject::Create("Jaw", object->transform());
            jawAud = jaw->AddComponent<AudioSource>();
            jawAud->clip = Clip("Jaw", 2.0f);
            shelter->lever = lever;
            shelter->jaw = jaw;
            shelter->jawAud = jawAud;
            pad = GameObject::Create("NumPad");
            // Starts hidden, so that finding it active after a click proves the click opened it.
            pad->SetActive(false);
            shelter->numPad = pad;
            // Names the field to save as text. The reload test depends on this row to find the
            // shelter open again.
            object->AddComponent<KeldSavedItem>()->objectsToSave = {
                {"open", "System.Boolean", "False", "MeteroiteShelterController"}};
        };
        Load(area);
        // Comes after Load, because the rig has to exist before it can be placed.
        PlayerAt(kShelterAt, 3.0f);
    }
    void ClickShelter() { PointAndPress(shelter->gameObject()); }
    // Raises the pad's static event directly, so whatever listens is called even when the pad
    // object is hidden.
    static void Enter(int number) { NumPadController::OnEnterPressed.Invoke(number); }
    // Counts exact matches instead of testing for presence, so a trigger fired twice shows up as
    // 2.
    static int Fired(const std::vector<std::string>& triggers, const std::string& name) {
        return static_cast<int>(std::count(triggers.begin(), triggers.end(), name));
    }

    MeteroiteShelterController* shelter = nullptr;
    AudioSource* aud = nullptr;
    AudioSource* jawAud = nullptr;
    GameObject* lever = nullptr;
    GameObject* jaw = nullptr;
    GameObject* pad = nullptr;
};

TEST_F(ShelterTest, AClickShowsTheRiddleAndThePadAndWaitsForOneAnswer) {
    LoadShelter();
    ClickShelter();
    EXPECT_EQ(Message(), MeteroiteShelterController::kRiddle);
    EXPECT_TRUE(pad->activeSelf());
    EXPECT_EQ(Triggers(), std::vector<std::string>{"ClickedSnakeHeadLever"});
    EXPECT_TRUE(NumPadController::OnEnterPressed.HasListeners());
    // 14.9 s and then 15.1 s after the click bracket the riddle's 15 s.
    Run(14.9f);
    EXPECT_EQ(Message(), MeteroiteShelterController::kRiddle);  // up for 15 s
    Run(0.2f);
    EXPECT_EQ(Message(), "");
}

TEST_F(ShelterTest, ClicksWhileTravellingDoNothing) {
    LoadShelter();
    inv->playerMoving = true;
    ClickShelter();
    EXPECT_EQ(Message(), "");
    EXPECT_FALSE(pad->activeSelf());
    EXPECT_TRUE(Triggers().empty());
    EXPECT_FALSE(NumPadController::OnEnterPressed.HasListeners());
}

// Guards against one Enter being handled once per earlier click. With 600 coins a second payment
// would show as a balance below 600 - price. With exactly the price, a second run would find too
// few coins and could leave a failure message or sound behind.
TEST_F(ShelterTest, EachAnswerHasOneOutcomeHoweverOftenTheShelterWasClicked) {
    struct Case {
        const char* name;
        int clicks;
        int number;
        int coins;
        bool opens;
        int coinsAfter;
        std::string message;  // right after Enter
    };
    const int price = MeteroiteShelterController::kPrice;
    const std::vector<Case> cases = {
        {"wrong number", 1, 279, 1000, false, 1000, "Incorrect"},
        {"empty entry", 1, 0, 1000, false, 1000, "Incorrect"},
        {"right number, one coin short", 1, price, price - 1, false, price - 1, "Not Enough Coins"},
        {"right number, the price exactly", 1, price, price, true, 0, ""},
        {"right number, coins for two payments", 1, price, 600, true, 600 - price, ""},
        {"three clicks, coins for one payment", 3, price, price, true, 0, ""},
        {"three clicks, coins for two payments", 3, price, 600, true, 600 - price, ""},
        {"two clicks, wrong number", 2, 12, 600, false, 600, "Incorrect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Progress saved by one row would otherwise come back with the next LoadShelter, and the
        // shelter could start open.
        SaveFile::DeleteAll();
        LoadShelter();
        if (c.coins > 0) Give("Coins", c.coins);
        for (int i = 0; i < c.clicks; ++i) ClickShelter();
        // Taken after the clicks, so any sound they made is left out and the check below sees just
        // what Enter played.
        const std::size_t soundsBefore = aud->history().size();
        Enter(c.number);
        EXPECT_EQ(shelter->open, c.opens);
        EXPECT_EQ(Count("Coins"), c.coinsAfter);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(Fired(Triggers(), "SnakeHeadOpened"), c.opens ? 1 : 0);
        EXPECT_EQ(LastClip(aud), c.opens ? "Lever" : "Fail");
        EXPECT_EQ(aud->history().size(), soundsBefore + 1);
        EXPECT_FALSE(NumPadController::OnEnterPressed.HasListeners());
        // The riddle stays solvable after a failure: the next click starts over.
        if (!c.opens) {
            // The failed Enter has removed the listener, as checked above, so a new one can only
            // come from this click.
            ClickShelter();
            EXPECT_TRUE(NumPadController::OnEnterPressed.HasListeners());
        }
    }
}

TEST_F(ShelterTest, ANumberTypedAfterItOpenedIsIgnored) {
    LoadShelter();
    Give("Coins", 1000);
    ClickShelter();
    Enter(MeteroiteShelterController::kPrice);
    ASSERT_TRUE(shelter->open);
    // A later Enter (the pad answers someone else, or a press came late) takes nothing.
    Enter(MeteroiteShelterController::kPrice);
    // Bypasses the event. The Enter before it may find no listener at all, so only this direct
    // call shows that the method itself refuses once the shelter is open.
    shelter->EnterPressed(MeteroiteShelterController::kPrice);
    EXPECT_EQ(Count("Coins"), 1000 - MeteroiteShelterController::kPrice);
    EXPECT_EQ(Fired(Triggers(), "SnakeHeadOpened"), 1);
    EXPECT_EQ(Message(), "");
}

TEST_F(ShelterTest, OpeningTurnsTheLeverThenTheJawAndTakesTheShelterOutOfReach) {
    LoadShelter();
    Give("Coins", MeteroiteShelterController::kPrice);
    ClickShelter();
    Enter(MeteroiteShelterController::kPrice);
    EXPECT_EQ(Message(), "");  // the riddle goes at once
    // Checked without running a frame: the shelter must be out of the pointer's reach from the
    // moment it opens, not once the lever has turned.
    EXPECT_FALSE(shelter->GetComponent<Collider>()->enabled());
    EXPECT_TRUE(aud->isPlaying());
    // The jaw has to be silent at 0.5 s. By 1.1 s the lever must stand at 20 degrees and the jaw's
    // sound must have started, which fixes the order of the two movements.
    Run(0.5f);
    EXPECT_TRUE(jawAud->history().empty());
    Run(0.6f);
    EXPECT_NEAR(lever->transform()->localEulerAngles().x, 20.0f, 1e-3f);
    EXPECT_EQ(LastClip(jawAud), "Jaw");
    Run(2.1f);
    // Euler angles read back between 0 and 360, so a turn of -7.2 degrees appears as 352.8.
    EXPECT_NEAR(jaw->transform()->localEulerAngles().x, 360.0f - 7.2f, 1e-3f);
    // A press that still arrives does nothing.
    ClickShelter();
    EXPECT_EQ(Message(), "");
}

TEST_F(ShelterTest, AReloadShowsTheShelterOpenWithoutOpeningItAgain) {
    LoadShelter();
    Give("Coins", MeteroiteShelterController::kPrice);
    ClickShelter();
    Enter(MeteroiteShelterController::kPrice);
    // Longer than the 3.2 s after which the test above finds the jaw at rest, so the save is made
    // with both movements finished.
    Run(3.5f);
    manager->Save();

    LoadShelter();
    ASSERT_TRUE(shelter->open);
    EXPECT_FALSE(shelter->GetComponent<Collider>()->enabled());
    // Nothing is run after the load, so lever and jaw must already stand at their end angles when
    // LoadShelter returns instead of turning there over the next seconds.
    EXPECT_NEAR(lever->transform()->localEulerAngles().x, 20.0f, 1e-3f);
    EXPECT_NEAR(jaw->transform()->localEulerAngles().x, 360.0f - 7.2f, 1e-3f);
    // aud now points at the new scene's source, so an empty history means the reload itself played
    // nothing.
    EXPECT_TRUE(aud->history().empty());
    EXPECT_TRUE(jawAud->history().empty());
    EXPECT_EQ(Fired(Triggers(), "SnakeHeadOpened"), 1);  // the saved trigger, not a new one
    EXPECT_EQ(Count("Coins"), 0);
}

}  // namespace

}  // namespace keld::test
