// The yes/no prompt, the number pad, the world-space buttons and the
// information board.
#include <gtest/gtest.h>

#include "frame/canvas_button.h"
#include "frame/choices.h"
#include "frame/info_panel_controller.h"
#include "frame/num_pad_controller.h"
#include "frame/vr_camera_fade.h"
#include "areas/fire/meteorite_puzzle.h"
#include "platform/headset.h"
#include "platform/legacy_input.h"
#include "platform/log.h"
#include "platform/pointer_events.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/save/keld_save_manager.h"
#include "support/engine_fixture.h"

namespace keld::test {
namespace {

// Drives the in-level menus through a test engine: scenes are built by hand between BeginScene and
// EndScene, then Frame and Run advance the time in small steps. Answers and numbers travel through
// callbacks and static events, so a test that adds a listener also removes it, because the
// listener captures objects that do not outlive the test. World-space buttons take a pointer enter
// and a press and act on the following frame, so checks often come in pairs around a Frame call.
// Where something closes or changes after a delay, the waits are chosen to fall on either side of
// its end.
constexpr float kDt = 0.02f;

// ---- the yes/no prompt ----

class ChoicesTest : public EngineTest {
protected:
    // Builds two prompts that share one Waypoints object, so a test can see that opening a prompt
    // hides the waypoints and answering it brings them back.
    void SetUp() override {
        EngineTest::SetUp();
        engine->BeginScene("Level");
        GameObject::Create("Player")->tag = "Player";
        waypoints = GameObject::Create("Waypoints");
        for (const char* name : {"PromptA", "PromptB"}) {
            GameObject* root = GameObject::Create(name);
            auto* prompt = root->AddComponent<Choices>();
            prompt->Waypoints = waypoints;
            for (bool yes : {true, false}) {
                auto* button = GameObject::Create(yes ? "Yes" : "No", root->transform())->AddComponent<Choice>();
                button->choice = prompt;
                button->isYes = yes;
            }
            // Prompts start closed. A test opens one either with Ask, which records an asker, or
            // with SetActive alone, which leaves it without one.
            root->SetActive(false);
            prompts.push_back(prompt);
        }
        askers[0] = GameObject::Create("DiceBoard");
        askers[1] = GameObject::Create("Rock");
        engine->EndScene();
        Frame(kDt);
    }
    // Looks the button up by the child names given in SetUp. The results are used unchecked, so
    // the names here and there must stay the same.
    Choice* Button(int prompt, bool yes) {
        return prompts[prompt]->transform()->Find(yes ? "Yes" : "No")->gameObject()->GetComponent<Choice>();
    }

    GameObject* waypoints = nullptr;
    std::vector<Choices*> prompts;
    GameObject* askers[2] = {};
};

// A prompt holds one question at a time: a later Ask on the same prompt replaces the earlier
// asker's callback, and the answer goes to the current callback alone.
TEST_F(ChoicesTest, OnlyTheAskerWhoseQuestionIsOpenActsOnTheAnswer) {
    std::vector<std::string> heard;
    int broadcast = 0;
    // Counts answers that reach the static event. It must still be 0 after two answered questions,
    // which shows that an asker's callback takes the place of the broadcast.
    const int id = Choices::OnChoiseSelected.AddListener([&broadcast](bool) { ++broadcast; });
    prompts[0]->Ask(askers[0], [&heard](bool yes) { heard.push_back(std::string("dice ") + (yes ? "yes" : "no")); });
    EXPECT_TRUE(prompts[0]->gameObject()->activeSelf());
    EXPECT_FALSE(waypoints->activeSelf());
    prompts[0]->ChoiceSelected(false);  // the dice board's question: No
    EXPECT_FALSE(prompts[0]->gameObject()->activeSelf());
    EXPECT_TRUE(waypoints->activeSelf());

    prompts[0]->Ask(askers[1], [&heard](bool yes) { heard.push_back(std::string("rock ") + (yes ? "yes" : "no")); });
    Button(0, true)->Interact();  // "Push?" Yes: the dice board, asked before, hears nothing
    EXPECT_EQ(heard, (std::vector<std::string>{"dice no", "rock yes"}));
    EXPECT_EQ(broadcast, 0) << "an answer to a question asked is not broadcast";

    // Two prompts open at once, each with its own asker.
    prompts[0]->Ask(askers[0], [&heard](bool) { heard.push_back("dice"); });
    // Both prompts are now open. Answering the second must add exactly one entry, "rock", to the
    // two already heard, so the open question on the first prompt is left alone.
    prompts[1]->Ask(askers[1], [&heard](bool) { heard.push_back("rock"); });
    EXPECT_TRUE(prompts[1]->IsAsking(askers[1]));
    EXPECT_FALSE(prompts[1]->IsAsking(askers[0]));
    Button(1, false)->Interact();
    EXPECT_EQ(heard.back(), "rock");
    EXPECT_EQ(heard.size(), 3u);
    // Withdraw closes the question without an answer, and the asker passed in is the one whose
    // question is open.
    prompts[0]->Withdraw(askers[0]);
    EXPECT_FALSE(prompts[0]->gameObject()->activeSelf());
    // The event is static and the lambda holds a reference to a local counter, so the listener has
    // to go before the test returns.
    Choices::OnChoiseSelected.RemoveListener(id);
}

// Covers a prompt switched on directly. With no listener the answer has nowhere to go and the
// prompt stays open with the waypoints hidden; with listeners it is broadcast and the prompt
// closes.
TEST_F(ChoicesTest, PromptOpenedWithoutAnAskerBroadcastsOrStaysOpen) {
    prompts[0]->gameObject()->SetActive(true);
    prompts[0]->ChoiceSelected(true);  // nobody listens
    EXPECT_TRUE(prompts[0]->gameObject()->activeSelf());
    EXPECT_FALSE(waypoints->activeSelf());

    // Two separate lists show that the one click reaches both listeners, once each.
    std::vector<bool> first, second;
    const int a = Choices::OnChoiseSelected.AddListener([&first](bool yes) { first.push_back(yes); });
    const int b = Choices::OnChoiseSelected.AddListener([&second](bool yes) { second.push_back(yes); });
    Button(0, true)->Interact();  // no hint panel set: nothing to hide, no fault
    EXPECT_EQ(first, std::vector<bool>{true});
    EXPECT_EQ(second, std::vector<bool>{true});
    EXPECT_FALSE(prompts[0]->gameObject()->activeSelf());
    EXPECT_TRUE(waypoints->activeSelf());
    Choices::OnChoiseSelected.RemoveListener(a);
    Choices::OnChoiseSelected.RemoveListener(b);

    // An asker that is gone before the answer hears nothing.
    GameObject* gone = GameObject::Create("Gone");
    bool called = false;
    prompts[1]->Ask(gone, [&called](bool) { called = true; });
    // Destroyed at once rather than at the end of a frame, so the asker is already gone when the
    // answer comes in on the next line.
    DestroyImmediate(gone);
    prompts[1]->ChoiceSelected(true);
    EXPECT_FALSE(called);
}

// ---- the number pad ----

class NumPadTest : public EngineTest {
protected:
    // The pad is built closed, with a waypoint holder and one other menu object for it to hide
    // when it opens. Opening is done by activating its root, so each activation in a test counts
    // as a fresh opening.
    void SetUp() override {
        EngineTest::SetUp();
        engine->BeginScene("Level");
        waypoints = GameObject::Create("Waypoints");
        carried = GameObject::Create("CarriedBag");
        GameObject* root = GameObject::Create("NumPad");
        pad = root->AddComponent<NumPadController>();
        pad->gRaycaster = root->AddComponent<GraphicRaycaster>();
        pad->label = GameObject::Create("Label", root->transform())->AddComponent<Text>();
        pad->aud = root->AddComponent<AudioSource>();
        pad->aud->clip = std::make_shared<AudioClip>();
        pad->waypointHolder = waypoints;
        pad->otherLocalMenuObjects.emplace_back(carried);
        root->SetActive(false);
        engine->EndScene();
        // The lambda captures the fixture, so it must not stay on the static event after the test;
        // TearDown removes it by this id.
        id = NumPadController::OnEnterPressed.AddListener([this](int n) { sent.push_back(n); });
    }
    void TearDown() override {
        // Also runs after a test that has already removed the same id, so a second removal has to
        // be harmless.
        NumPadController::OnEnterPressed.RemoveListener(id);
        EngineTest::TearDown();
    }

    GameObject* waypoints = nullptr;
    GameObject* carried = nullptr;
    NumPadController* pad = nullptr;
    std::vector<int> sent;
    int id = 0;
};

// Runs all cases on one pad, so each also checks that opening clears what the case before typed:
// after "123456" the second case must show an empty label and send 0.
TEST_F(NumPadTest, KeysTypeUpToSixDigitsAndEnterSendsTheNumber) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        std::string label;
        int number;
    };
    // The label keeps the digits as typed while the number drops leading zeros: 0, 0, 0, 1, 2, 3
    // shows "000123" and sends 123. Refused keys change neither.
    const std::vector<Case> cases = {
        {"seven digits keep six", {1, 2, 3, 4, 5, 6, 7}, "123456", 123456},
        {"nothing typed sends 0", {}, "", 0},
        {"leading zeros", {0, 0, 0, 1, 2, 3}, "000123", 123},
        {"keys outside 0 to 9 are refused", {-1, 10, 42, 5}, "5", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        pad->gameObject()->SetActive(true);
        EXPECT_FALSE(waypoints->activeSelf());
        EXPECT_FALSE(carried->activeSelf());
        EXPECT_TRUE(pad->gRaycaster->enabled());
        for (int key : c.keys) pad->NumberPressed(key);
        EXPECT_EQ(pad->label->text, c.label);
        pad->EnterPressed();
        // Comparing the whole list also proves that Enter sends exactly once, since the list is
        // emptied at the start of the case.
        EXPECT_EQ(sent, std::vector<int>{c.number});
        // Enter stops further clicks and returns the waypoints at once, although the pad itself
        // stays active while it shrinks.
        EXPECT_FALSE(pad->gRaycaster->enabled());
        EXPECT_TRUE(waypoints->activeSelf());
        // The shrink ends between 0.4 s and 0.6 s after Enter: the pad is still active at the
        // first check and closed at the second.
        Run(0.4f, kDt);
        EXPECT_TRUE(pad->gameObject()->activeSelf());
        Run(0.2f, kDt);
        EXPECT_FALSE(pad->gameObject()->activeSelf()) << "closed when the shrink ends";
    }
    EXPECT_TRUE(LogContains("key 42 is not a digit"));
    // The key click sounds for each digit typed and for Enter only.
    EXPECT_EQ(pad->aud->history().size(), (6u + 1) + 1 + (6 + 1) + (1 + 1));
}

// Enter must close the pad whether or not its number is heard. The label keeps its "4" after
// Enter, so it is opening, not closing, that clears it.
TEST_F(NumPadTest, EnterWithNobodyListeningClosesWithoutSending) {
    NumPadController::OnEnterPressed.RemoveListener(id);
    pad->gameObject()->SetActive(true);
    pad->NumberPressed(4);
    pad->EnterPressed();
    EXPECT_EQ(pad->label->text, "4");
    Run(0.6f, kDt);
    EXPECT_FALSE(pad->gameObject()->activeSelf());
    EXPECT_TRUE(sent.empty());

    // Opened again before the shrink ends: the old shrink does not close it.
    pad->gameObject()->SetActive(true);
    pad->EnterPressed();
    // Stops half way through the shrink, then closes and reopens the pad. The next 0.6 s run well
    // past the moment the old shrink would have ended, so a leftover one would show up as a closed
    // pad.
    Run(0.3f, kDt);
    pad->gameObject()->SetActive(false);
    pad->gameObject()->SetActive(true);
    Run(0.6f, kDt);
    EXPECT_TRUE(pad->gameObject()->activeSelf());
}

// ---- world-space buttons ----

class SeatStub : public Behaviour, public CannonExit {
public:
    // Keeps the buttons in the order they were reported, so a test can check both how often the
    // seat was told to let go and by which button.
    std::vector<GameObject*> hits;
    void HitExitButton(GameObject* button) override { hits.push_back(button); }
};

class CanvasButtonTest : public EngineTest {
protected:
    // Gives the image a colour of its own so that a restored colour can be told from a default
    // one. Tests never set buttonImage, so the button has to find the Image on its own object. The
    // material is added for the two kinds whose tests need one.
    CanvasButton* MakeButton(int kind, const std::string& name = "Button") {
        GameObject* go = GameObject::Create(name);
        auto* image = go->AddComponent<Image>();
        image->color = Color{0.2f, 0.4f, 0.6f, 1.0f};
        auto* button = go->AddComponent<CanvasButton>();
        button->kindOfButton = kind;
        if (kind == CanvasButton::SaveGame || kind == CanvasButton::LeaveCannon)
            button->buttonMaterial = std::make_shared<Material>();
        if (kind == CanvasButton::SaveGame) {
            // The order of these two children matters: the save tests read child 0 as the normal
            // icon and child 1 as the saved icon.
            GameObject::Create("Normal", go->transform());
            GameObject::Create("Saved", go->transform());
        }
        return button;
    }
    // Enter, press and the frames after.
    void PressOn(CanvasButton* b) {
        // A press counts only on a button being pointed at, so the enter comes first. Nothing has
        // happened yet when this returns; the caller must run a frame.
        b->OnPointerEnter();
        b->OnPointerDown();
    }
};

// Follows the count of hits on the seat. It goes from 0 to 1 a frame after the first press, stays
// at 1 for a press without leaving, and reaches 2 after leaving and pressing again.
TEST_F(CanvasButtonTest, OnePressActsOnTheNextFrameAndAgainOnlyAfterLeaving) {
    engine->BeginScene("Level");
    CanvasButton* inert = MakeButton(CanvasButton::Inert);
    auto* seat = GameObject::Create("Cannon")->AddComponent<SeatStub>();
    CanvasButton* exit = MakeButton(CanvasButton::LeaveCannon, "Exit");
    engine->EndScene();
    Frame(kDt);

    PressOn(exit);
    EXPECT_TRUE(seat->hits.empty()) << "not inside the press";
    Frame(kDt);
    EXPECT_EQ(seat->hits.size(), 1u);
    exit->OnPointerDown();  // pressed again without leaving
    // Two frames are run so that a late second hit would be seen as well as an immediate one.
    Frame(kDt);
    Frame(kDt);
    EXPECT_EQ(seat->hits.size(), 1u);
    exit->OnPointerExit();
    PressOn(exit);
    Frame(kDt);
    EXPECT_EQ(seat->hits.size(), 2u);
    EXPECT_EQ(seat->hits.back(), exit->gameObject());

    // While pointed at, the exit button also takes a click of the headset's
    // touch pad, or the primary mouse button; other kinds do not.
    exit->OnPointerExit();
    exit->OnPointerEnter();
    inert->OnPointerEnter();
    // Both buttons are pointed at when the click comes, and no OnPointerDown is sent. The seat
    // gets its third hit, while the inert button keeps pointerEnter set.
    Headset::Script().Press(HeadsetButton::PadClick);
    Frame(kDt);
    EXPECT_EQ(seat->hits.size(), 3u);
    EXPECT_TRUE(inert->pointerEnter);
    Headset::Script().Release(HeadsetButton::PadClick);
    Frame(kDt);
    exit->OnPointerEnter();
    // The pad click was released and a frame run before this, so the fourth hit can only come from
    // the mouse button.
    Input::Script().Press("mouse 0");
    Frame(kDt);
    EXPECT_EQ(seat->hits.size(), 4u);
    Input::Script().Release("mouse 0");
    inert->OnPointerExit();

    // Hover: kinds 0 to 2 turn grey and get their colour back on exit; 3 and 4 move the texture.
    inert->OnPointerEnter();
    Frame(kDt);
    // The grey is read after a frame has passed, while the original colour is expected back
    // straight after the exit call.
    EXPECT_EQ(inert->buttonImage->color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    inert->OnPointerExit();
    EXPECT_EQ(inert->buttonImage->color, (Color{0.2f, 0.4f, 0.6f, 1.0f}));
    exit->OnPointerEnter();
    // The offset moves inside the enter and exit calls themselves, to 1.0 and back to 0.2; no
    // frame is run between them.
    EXPECT_FLOAT_EQ(exit->buttonMaterial->mainTextureOffset.y, 1.0f);
    exit->OnPointerExit();
    EXPECT_FLOAT_EQ(exit->buttonMaterial->mainTextureOffset.y, 0.2f);
}

TEST_F(CanvasButtonTest, CloseButtonClosesTheOpenBag) {
    engine->BeginScene("Level");
    auto* bag = GameObject::Create("Inventory")->AddComponent<InventoryController>();
    bag->inventoryBag = GameObject::Create("Bag", bag->transform());
    CanvasButton* close = MakeButton(CanvasButton::CloseBag, "Close");
    engine->EndScene();
    Frame(kDt);
    // Opened through the controller, so the flag and the bag object are both in their real open
    // state before the button is used.
    bag->ShowInventory(true);
    ASSERT_TRUE(bag->inventoryOpen);
    PressOn(close);
    // The press alone leaves the bag open; it closes on the next frame, both the flag and the
    // object.
    EXPECT_TRUE(bag->inventoryOpen);
    Frame(kDt);
    EXPECT_FALSE(bag->inventoryOpen);
    EXPECT_FALSE(bag->inventoryBag->activeSelf());
}

TEST_F(CanvasButtonTest, LoadClickedTwiceLoadsOnceAfterTheFade) {
    int loads = 0;
    // The scene's build function counts the loads, so loading it twice would show as 2.
    engine->AddScene("Next", [&loads] { ++loads; });
    engine->BeginScene("Level");
    GameObject* rig = GameObject::Create("VRMain");
    auto* fade = rig->AddComponent<VRCameraFade>();
    (void)fade;
    CanvasButton* load = MakeButton(CanvasButton::LoadScene);
    load->level = "Next";
    engine->EndScene();
    Frame(kDt);
    PressOn(load);
    Frame(kDt);
    // The second press arrives while the first is still waiting for the fade. isLoading is set by
    // then, and the count must end at 1, not 2.
    PressOn(load);
    Frame(kDt);
    EXPECT_TRUE(load->isLoading);
    EXPECT_EQ(loads, 0);
    // Carries the time past the fade. Before this, only two frames, 0.04 s, had gone by since the
    // first press, so no load was expected yet.
    Run(1.1f, kDt);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Next");
}

// Each save restarts the two seconds. The second save comes about 1 s after the first, so the icon
// has to stay for about 3 s in all.
TEST_F(CanvasButtonTest, SaveShowsTheSavedIconForTwoSecondsAfterTheLastSave) {
    engine->BeginScene("Level");
    GameObject::Create("SaveManager")->AddComponent<KeldSaveManager>();
    CanvasButton* save = MakeButton(CanvasButton::SaveGame);
    CanvasButton* lonelyExit = MakeButton(CanvasButton::LeaveCannon, "Exit");
    engine->EndScene();
    Transform* t = save->transform();
    // Checked before any frame has run: the right icon must already be showing when the scene
    // opens.
    EXPECT_TRUE(t->GetChild(0)->gameObject()->activeSelf());
    EXPECT_FALSE(t->GetChild(1)->gameObject()->activeSelf());
    Frame(kDt);
    PressOn(save);
    Frame(kDt);
    EXPECT_TRUE(t->GetChild(1)->gameObject()->activeSelf());
    // The save file takes the name of the active scene, here "Level".
    EXPECT_TRUE(std::filesystem::exists(dataDir / "Level.txt"));
    Run(1.0f, kDt);
    save->OnPointerExit();
    PressOn(save);
    Frame(kDt);
    // By now about 2.5 s have passed since the first save but only 1.5 s since the second, so a
    // timer left over from the first would already have hidden the icon. The next 0.6 s bring the
    // second to 2.1 s.
    Run(1.5f, kDt);
    EXPECT_TRUE(t->GetChild(1)->gameObject()->activeSelf()) << "2 s from the second save";
    Run(0.6f, kDt);
    EXPECT_FALSE(t->GetChild(1)->gameObject()->activeSelf());
    EXPECT_TRUE(t->GetChild(0)->gameObject()->activeSelf());

    // The scene has no seat for this button to reach; the press must end in a log line instead of
    // a fault.
    PressOn(lonelyExit);
    Frame(kDt);
    EXPECT_TRUE(LogContains("no cannon seat in the scene"));
}

// The saved icon stands for a save that took place, so with nobody to do the saving it stays
// hidden and the reason is logged.
TEST_F(CanvasButtonTest, SaveWithoutASaveManagerShowsNoSavedIcon) {
    engine->BeginScene("Level");
    CanvasButton* save = MakeButton(CanvasButton::SaveGame);
    save->buttonMaterial = nullptr;  // an unset material is skipped everywhere
    engine->EndScene();
    Frame(kDt);
    PressOn(save);
    Frame(kDt);
    EXPECT_FALSE(save->transform()->GetChild(1)->gameObject()->activeSelf());
    EXPECT_TRUE(LogContains("no save manager in the scene"));
}

TEST_F(CanvasButtonTest, TheMeteoriteSeatIsLeftThroughItsExitButton) {
    engine->BeginScene("Level");
    auto* cannon = GameObject::Create("Cannon")->AddComponent<MeteoritePuzzle>();
    // Puts the player in the seat directly, skipping the way in, because only leaving is tested
    // here.
    cannon->insideCannon = true;
    CanvasButton* exit = MakeButton(CanvasButton::LeaveCannon, "Exit");
    engine->EndScene();
    Frame(kDt);
    PressOn(exit);
    Frame(kDt);
    // Leaving has two stages: the button hides on the frame that handles the press, and
    // insideCannon turns false only later, within the 1.1 s run below.
    EXPECT_FALSE(exit->gameObject()->activeSelf());
    EXPECT_TRUE(cannon->insideCannon);  // until the player's view has faded back in
    Run(1.1f);
    EXPECT_FALSE(cannon->insideCannon);
}

// ---- the information board ----

TEST_F(EngineTest, InformationBoardShowsOnePanelAndTurnsCrewPagesBothWays) {
    engine->BeginScene("Menu");
    auto* board = GameObject::Create("Board")->AddComponent<InfoPanelController>();
    board->announcePanel = GameObject::Create("Announce");
    board->thankPanel = GameObject::Create("Thanks");
    board->crewPanel = GameObject::Create("Crew");
    board->announceButton = GameObject::Create("AnnounceButton")->AddComponent<Button>();
    board->thanksButton = GameObject::Create("ThanksButton")->AddComponent<Button>();
    board->crewButton = GameObject::Create("CrewButton")->AddComponent<Button>();
    for (int i = 0; i < 3; ++i) {
        board->crewPages.emplace_back(GameObject::Create("Page" + std::to_string(i)));
        // The first page alone is active, so paging starts from page 0.
        board->crewPages.back()->SetActive(i == 0);
    }
    engine->EndScene();

    board->SetPanel("Thanks");
    EXPECT_FALSE(board->announcePanel->activeSelf());
    EXPECT_TRUE(board->thankPanel->activeSelf());
    EXPECT_FALSE(board->crewPanel->activeSelf());
    // The button of the shown panel cannot be pressed again, while those of the other panels can.
    EXPECT_FALSE(board->thanksButton->interactable);
    EXPECT_TRUE(board->crewButton->interactable);
    board->SetPanel("Credits");  // not a panel: nothing changes
    EXPECT_TRUE(board->thankPanel->activeSelf());

    // Returns the index of the single active page, -1 if none is active and -2 if there are
    // several: with pages 0 and 1 both active, page becomes 0 and then -2. One comparison thus
    // also checks that the old page was hidden.
    const auto shown = [board] {
        int page = -1;
        for (int i = 0; i < 3; ++i)
            if (board->crewPages[i]->activeSelf()) page = page == -1 ? i : -2;
        return page;
    };
    board->ChangeCrewPage(false);
    EXPECT_EQ(shown(), 2) << "back from the first page: the last";
    board->ChangeCrewPage(true);
    EXPECT_EQ(shown(), 0);
    board->ChangeCrewPage(true);
    EXPECT_EQ(shown(), 1);

    board->crewPages.clear();
    board->ChangeCrewPage(true);  // no pages: nothing happens
}

}  // namespace
}  // namespace keld::test
