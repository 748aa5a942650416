// The first chapter's portal, the second chapter's portal and the end scene:
// when they open, what they keep and clear, and where they lead.
#include <algorithm>
#include <string>
#include <vector>

#include "areas/creatures/fountain_fixture.h"
#include "frame/end_game_monologue_controller.h"
#include "progress/exits/portal.h"
#include "progress/exits/tolvanir_portal.h"
#include "frame/vr_camera_fade.h"
#include "platform/preferences.h"
#include "platform/save_file.h"
#include "progress/characters/dirazed_npc_quarnel.h"

namespace keld::test {

namespace {

// Both portals stand at this one point, so a single PlayerAt(kPortalAt, distance) call puts the
// player equally far from either.
const Vector3 kPortalAt{0.0f, 50.0f, 0.0f};

// Puts both exits on top of the fountain area. Scene loads and save commits go into one list as
// they happen, so a test can check that the save comes before the load, and not only that both
// took place.
class LevelExitsTest : public FountainAreaTest {
protected:
    void SetUp() override {
        FountainAreaTest::SetUp();
        // Each destination gets a builder that only logs its name. `next` is captured by value
        // because the builder runs after the loop has moved on; it points at a string literal, so
        // it stays valid.
        for (const char* next : {"Tolvanir", "EndGameMonologue", "Introduction", "Elsewhere"}) {
            engine->AddScene(next, [this, next] { events.push_back(std::string("load ") + next); });
        }
        // Coins are read from the preferences at the moment of the commit, which makes the order
        // visible: coins stored after the save would show the old amount here, or -1 when the key
        // does not exist.
        SaveFile::SetCommitListener([this](const std::string& file) {
            events.push_back("save " + file + " coins=" + std::to_string(PlayerPrefs::GetInt("QuarnishCoins", -1)));
        });
    }
    void TearDown() override {
        // The listener captures this fixture, so it is dropped first; a save committed during the
        // base teardown or a later test must not write into `events`.
        SaveFile::SetCommitListener({});
        FountainAreaTest::TearDown();
    }

    // The level as authored: the last one left (its characters save as they
    // go), every save file deleted, then the level loaded.
    void LoadWithPortals() {
        // Order matters here: deleting first would let the old level's closing saves put files
        // back, and the new level would start from them.
        engine->BeginScene("Empty");
        engine->EndScene();
        SaveFile::DeleteAll();
        FountainArea area;
        area.extra = [this] {
            for (const char* item : {Portal::kOrb, TolvanirPortal::kShell}) {
                InventoryItem entry;
                entry.itemSceneObjectName = item;
                inv->inventoryItems.push_back(entry);
            }
            fade = rig->AddComponent<VRCameraFade>();
            GameObject* dirazedObject = GameObject::Create("Dirazed");
            dirazedObject->transform()->SetPosition(Vector3(0.0f, -50.0f, 0.0f));
            dirazed = dirazedObject->AddComponent<DirazedNPCQuarnel>();
            GameObject* portalObject = GameObject::Create("Portal");
            portalObject->transform()->SetPosition(kPortalAt);
            portal = portalObject->AddComponent<Portal>();
            portal->hintObj = hint;
            portal->dirazed = dirazed;
            portal->player = rig->transform();
            GameObject* secondObject = GameObject::Create("ExitPortal");
            secondObject->transform()->SetPosition(kPortalAt);
            secondAud = secondObject->AddComponent<AudioSource>();
            second = secondObject->AddComponent<TolvanirPortal>();
            second->aud = secondAud;
            second->hintObj = hint;
            second->teleportClip = Clip("Teleport", 1.0f);
            second->levelToLoad = "Elsewhere";
        };
        Load(area);
        events.clear();
    }
    // The pointer on the portal, `presses` presses, then one frame.
    void PressPortal(int presses = 1) {
        Send(portal->gameObject(), EventTriggerType::PointerEnter);
        for (int i = 0; i < presses; ++i) Send(portal->gameObject(), EventTriggerType::PointerDown);
        Frame();
    }

    std::vector<std::string> events;
    VRCameraFade* fade = nullptr;
    DirazedNPCQuarnel* dirazed = nullptr;
    Portal* portal = nullptr;
    TolvanirPortal* second = nullptr;
    AudioSource* secondAud = nullptr;
};

// Each press from at most 10 units takes 2.0 off the budget, and the portal opens in the next
// frame if nothing is left. With 4.0, one press leaves 2.0 and the portal stays shut, while two
// presses reach 0 and open it.
TEST_F(LevelExitsTest, ThePortalsBudgetCountsPressesWithinTenUnitsWhileThePointerStays) {
    struct Case {
        const char* name;
        float gazeTimer;
        float distance;
        int presses;
        bool leaveBeforeTheFrame;
        bool opens;
    };
    const std::vector<Case> cases = {
        {.name = "one press at 10",
         .gazeTimer = 2.0f,
         .distance = 10.0f,
         .presses = 1,
         .leaveBeforeTheFrame = false,
         .opens = true},
        {.name = "one press at 10.01",
         .gazeTimer = 2.0f,
         .distance = 10.01f,
         .presses = 1,
         .leaveBeforeTheFrame = false,
         .opens = false},
        {.name = "budget 4, one press",
         .gazeTimer = 4.0f,
         .distance = 5.0f,
         .presses = 1,
         .leaveBeforeTheFrame = false,
         .opens = false},
        {.name = "budget 4, two presses",
         .gazeTimer = 4.0f,
         .distance = 5.0f,
         .presses = 2,
         .leaveBeforeTheFrame = false,
         .opens = true},
        {.name = "the pointer left",
         .gazeTimer = 2.0f,
         .distance = 5.0f,
         .presses = 1,
         .leaveBeforeTheFrame = true,
         .opens = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadWithPortals();
        Give(Portal::kOrb);
        portal->budget.gazeTimer = portal->budget.timer = c.gazeTimer;
        PlayerAt(kPortalAt, c.distance);
        Send(portal->gameObject(), EventTriggerType::PointerEnter);
        for (int i = 0; i < c.presses; ++i) Send(portal->gameObject(), EventTriggerType::PointerDown);
        // Leaving after the press but before the frame shows that opening is decided in the frame,
        // not in the press: the budget was already used up, yet the portal stays shut.
        if (c.leaveBeforeTheFrame) Send(portal->gameObject(), EventTriggerType::PointerExit);
        Frame();
        EXPECT_EQ(portal->teleporting, c.opens);
        const std::vector<std::string> teleported = {"PlayerTeleported"};
        EXPECT_EQ(Triggers(), c.opens ? teleported : std::vector<std::string>());
        if (!c.opens) {
            // What should be left when it stays shut: at 10.01 nothing was spent, so 2.0 stays;
            // budget 4 with one press leaves 2.0; after the pointer leaves, the spent 2.0 is given
            // back in full.
            const float spent = c.distance <= 10.0f ? 2.0f * static_cast<float>(c.presses) : 0.0f;
            EXPECT_FLOAT_EQ(portal->budget.timer, c.leaveBeforeTheFrame ? c.gazeTimer : c.gazeTimer - spent);
        }
    }
}

// Either condition is enough by itself, and only the case with neither is refused. The player
// stands at 3 units, so distance never decides the result.
TEST_F(LevelExitsTest, ThePortalOpensWithTheOrbOrOnceDirazedHasLeft) {
    struct Case {
        bool orb;
        bool teleported;
        bool opens;
    };
    for (const Case& c : std::vector<Case>{{.orb = false, .teleported = false, .opens = false},
                                           {.orb = true, .teleported = false, .opens = true},
                                           {.orb = false, .teleported = true, .opens = true},
                                           {.orb = true, .teleported = true, .opens = true}}) {
        SCOPED_TRACE(std::string("orb ") + (c.orb ? "yes" : "no") + ", teleported " + (c.teleported ? "yes" : "no"));
        LoadWithPortals();
        if (c.orb) Give(Portal::kOrb);
        dirazed->teleported = c.teleported;
        PlayerAt(kPortalAt, 3.0f);
        PressPortal();
        EXPECT_EQ(portal->teleporting, c.opens);
        // A refusal is told to the player. The hint also proves that the press was counted, which
        // a portal that merely stayed shut would not.
        EXPECT_EQ(Hint(), c.opens ? "" : "||A strange portal.\nMaybe the way out.");
        // Opened or refused, the attempt uses up the press: the budget is full again and the
        // pointer flag is down, although no PointerExit was sent.
        EXPECT_FLOAT_EQ(portal->budget.timer, portal->budget.gazeTimer);
        EXPECT_FALSE(portal->pointerEnter);
    }
}

TEST_F(LevelExitsTest, TheEditionChoosesTheNextSceneAfterTheCoinsAndTheSave) {
    struct Case {
        const char* edition;  // nullptr: never written
        int coins;
        std::string next;  // "" when the portal stays
    };
    const std::vector<Case> cases = {
        {"Both", 37, "Tolvanir"},
        {"Both", 0, "Tolvanir"},
        {"Chapter1", 5, "EndGameMonologue"},
        {"Chapter2", 5, "EndGameMonologue"},
        {"Chapter3", 5, ""},
        {nullptr, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition ? c.edition : "(no edition)");
        // Keys from the previous case would hide a missing write, so both go first; a portal that
        // never stored the coins then shows up as -1.
        PlayerPrefs::DeleteKey("gameversion");
        PlayerPrefs::DeleteKey("QuarnishCoins");
        if (c.edition) PlayerPrefs::SetString("gameversion", c.edition);
        LoadWithPortals();
        Give(Portal::kOrb);
        // With zero coins nothing is handed over, yet 0 is still expected in the preferences
        // below: the amount is written even when the player carries none.
        if (c.coins) Give("Coins", c.coins);
        PlayerAt(kPortalAt, 3.0f);
        PressPortal();
        EXPECT_TRUE(fade->IsFading());
        Run(1.0f);
        EXPECT_TRUE(events.empty()) << "nothing is kept before 1.1 s";
        Run(0.2f);

        // The coins are stored first, then the save is committed, then the scene loads. With 37
        // coins and "Both" the log starts with "save Quarnel.txt coins=37", then "load Tolvanir".
        std::vector<std::string> expected = {"save Quarnel.txt coins=" + std::to_string(c.coins)};
        if (!c.next.empty()) expected.push_back("load " + c.next);
        // The level's characters save once more as the old scene goes.
        EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + std::min(events.size(), expected.size())),
                  expected);
        EXPECT_EQ(PlayerPrefs::GetInt("QuarnishCoins", -1), c.coins);
        if (c.next.empty()) {
            // Logged, the view back, and the portal ready for another try.
            EXPECT_TRUE(LogContains("unknown edition"));
            // Even with an unknown edition the coins and the save have been written, and they
            // stay. What is undone is the teleporting state and the fade.
            EXPECT_FALSE(portal->teleporting);
            Run(1.1f);
            EXPECT_FALSE(fade->IsFading());
            EXPECT_FLOAT_EQ(fade->m_FadeImage ? fade->m_FadeImage->color.a : 0.0f, 0.0f);
            PlayerPrefs::SetString("gameversion", "Both");
            PressPortal();
            Run(1.2f);
            EXPECT_NE(std::find(events.begin(), events.end(), "load Tolvanir"), events.end());
        }
    }
}

// This portal acts on PointerDown at once: no PointerEnter and no frame come before the hint, the
// sound and the trigger are checked. Without the shell nothing is said, even with the orb in the
// bag.
TEST_F(LevelExitsTest, TheSecondPortalNeedsTheShellAndTheOrbAndLeavesOnce) {
    struct Case {
        bool shell;
        bool orb;
        std::string hint;
        bool leaves;
    };
    const std::vector<Case> cases = {
        {.shell = false, .orb = false, .hint = "", .leaves = false},
        {.shell = false, .orb = true, .hint = "", .leaves = false},
        {.shell = true, .orb = false, .hint = "||A strange portal.\nMaybe the way out.", .leaves = false},
        {.shell = true, .orb = true, .hint = "", .leaves = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("shell ") + (c.shell ? "yes" : "no") + ", orb " + (c.orb ? "yes" : "no"));
        LoadWithPortals();
        if (c.shell) Give(TolvanirPortal::kShell);
        if (c.orb) Give(TolvanirPortal::kOrb);
        // A half-second fade sets the two checks below: at 0.4 s nothing has been logged, at 0.6 s
        // the save and the load have.
        fade->m_FadeDuration = 0.5f;
        PlayerAt(kPortalAt, 3.0f);
        Send(second->gameObject(), EventTriggerType::PointerDown);
        Send(second->gameObject(), EventTriggerType::PointerDown);  // a second press while it leaves
        EXPECT_EQ(Hint(), c.hint);
        EXPECT_EQ(secondAud->history().size(), c.leaves ? 1u : 0u);
        const std::vector<std::string> exited = {"Exited"};
        EXPECT_EQ(Triggers(), c.leaves ? exited : std::vector<std::string>());
        Run(0.4f);
        EXPECT_TRUE(events.empty());
        Run(0.2f);
        // Here -1 is right: this portal stores no coins, so the key does not exist when the save
        // is committed.
        const std::vector<std::string> leaving = {"save Quarnel.txt coins=-1", "load Elsewhere"};
        EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + std::min<std::size_t>(events.size(), 2)),
                  c.leaves ? leaving : std::vector<std::string>());
    }
}

class EndSceneTest : public EngineTest {};

// Times from the scene load: the monologue starts at about 1 s and lasts 5 s, then a 1 s pause and
// a 1 s fade follow, which makes 8 s. The checks at 7.9 s and 8.1 s sit on either side of the
// wipe.
TEST_F(EndSceneTest, TheMonologuePlaysThenExactlyTheProgressGoesAndTheIntroductionLoads) {
    std::vector<std::string> loaded;
    engine->AddScene("Introduction", [&] { loaded.push_back("Introduction"); });
    ASSERT_TRUE(SaveFile::Save("Coins", 3, "Quarnel.txt"));
    ASSERT_TRUE(SaveFile::Save("Coins", 4, "Tolvanir.txt"));
    const std::vector<std::string> kept = {"QuarnishCoins", "qualityLevel", "TutorialFinished", "backvision",
                                           "visionpoint", "gameversion"};
    // The value 1 has no meaning; only whether a key survives is checked. Writing the kept keys
    // too shows that the wipe goes by its list instead of clearing all preferences.
    for (const std::string& key : kept) PlayerPrefs::SetInt(key, 1);
    for (const char* key : EndGameMonologueController::kProgressKeys) PlayerPrefs::SetInt(key, 1);

    AudioSource* aud = nullptr;
    VRCameraFade* camFade = nullptr;
    engine->AddScene("EndGameMonologue", [&] {
        GameObject* rig = GameObject::Create("VRMain");
        camFade = rig->AddComponent<VRCameraFade>();
        aud = rig->AddComponent<AudioSource>();
        auto clip = std::make_shared<AudioClip>();
        clip->name = "Monologue";
        clip->length = 5.0f;
        aud->clip = clip;
        auto* controller = rig->AddComponent<EndGameMonologueController>();
        controller->camFade = camFade;
        controller->aud = aud;
    });
    engine->LoadScene("EndGameMonologue");
    Run(0.9f);
    EXPECT_TRUE(aud->history().empty());
    Run(0.2f);
    EXPECT_EQ(aud->history().size(), 1u);
    // The monologue (5 s), a pause (1 s) and the fade (1 s): the saves stay till then.
    Run(6.8f);
    EXPECT_TRUE(SaveFile::FileExists("Quarnel.txt"));
    EXPECT_TRUE(loaded.empty());
    Run(0.2f);
    EXPECT_EQ(loaded, std::vector<std::string>{"Introduction"});
    EXPECT_FALSE(SaveFile::FileExists("Quarnel.txt"));
    EXPECT_FALSE(SaveFile::FileExists("Tolvanir.txt"));
    for (const char* key : EndGameMonologueController::kProgressKeys) EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    for (const std::string& key : kept) EXPECT_TRUE(PlayerPrefs::HasKey(key)) << key;
}

}  // namespace

}  // namespace keld::test
