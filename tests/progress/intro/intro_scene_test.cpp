/*
 * Checks the way from the opening video through the introduction's menu and tutorial to the first
 * level, mostly by what each step leaves in the preferences, the save files and the active scene.
 * Engine time is stepped by hand, so many tests look just before and just after a moment to pin
 * when something happens. IntroTest builds the introduction with its bag, prompt and particles for
 * a given edition; TutorialTest adds the face that takes the key. Stored values steer the
 * controllers when a scene starts, so they must be written before it is built.
 */
#include <gtest/gtest.h>

#include "frame/choices.h"
#include "progress/intro/intro_scene_controller.h"
#include "progress/intro/intro_tutorial.h"
#include "frame/menu_controller.h"
#include "frame/universe_scene_load.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/headset.h"
#include "platform/physics.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/render_settings.h"
#include "platform/save_file.h"
#include "platform/ui.h"
#include "platform/video.h"
#include "progress/inventory/inventory_controller.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

const Color kUnlit{0.2f, 0.2f, 0.2f, 1.0f};
const Color kLit{0.0f, 1.0f, 0.0f, 1.0f};

class IntroTest : public test::EngineTest {
protected:
    // Nearly empty levels are enough, since the tests only ask which scene is active. The display
    // and quality settings are static, so a value set by one test would reach the next without the
    // resets.
    void SetUp() override {
        EngineTest::SetUp();
        for (const char* level : {"Quarnel", "Tolvanir"})
            engine->AddScene(level, [] { GameObject::Create("LevelRoot"); });
        XRSettings::Reset();
        QualitySettings::Reset();
    }

    // "Introduction" as the content lays it out, in the given edition.
    void BuildIntro(GameVersion version) {
        // The engine keeps this builder and runs it on each load of "Introduction", also when the
        // controller reloads the scene. `version` is therefore captured by value, and `bag` and
        // `intro` point at the objects built last.
        engine->AddScene("Introduction", [this, version] {
            GameObject* rig = GameObject::Create("Player");
            rig->tag = "Player";
            rig->AddComponent<SphereCollider>();
            GameObject::Create("Head", rig->transform());
            GameObject* bagObject = GameObject::Create("Bag", rig->transform());
            bag = bagObject->AddComponent<InventoryController>();
            for (const char* name : {"Coins", "KeyHead", "KeyShaft", "Key", "Stone"}) {
                InventoryItem entry;
                entry.itemName = name;
                entry.itemSceneObjectName = name;
                bag->inventoryItems.push_back(entry);
            }
            GameObject* holder = GameObject::Create("Intro");
            intro = holder->AddComponent<IntroSceneController>();
            intro->gameVersion = version;
            intro->player = rig->transform();
            intro->qualityColors = {kUnlit, kLit};
            for (int i = 0; i < 4; ++i)
                intro->qualityImages.emplace_back(GameObject::Create("Bar" + std::to_string(i))->AddComponent<Image>());
            intro->mouthCanvas = GameObject::Create("MouthCanvas");
            // Starts hidden, so a test that finds it shown knows that the code under test did it.
            intro->mouthCanvas->SetActive(false);
            intro->startWaypoint = GameObject::Create("StartWaypoint");
            intro->endWaypoint = GameObject::Create("EndWaypoint");
            intro->endWaypoint->transform()->SetPosition(Vector3(0.0f, 0.0f, 30.0f));
            for (auto* slot : {&intro->continueButton, &intro->tutorialButton, &intro->bagController, &intro->creditsHolder}) {
                *slot = GameObject::Create("Hidden");
                (*slot)->SetActive(false);
            }
            GameObject* prompt = GameObject::Create("Choices");
            prompt->AddComponent<Choices>();
            prompt->SetActive(false);
            intro->choices = prompt;
            for (int i = 0; i < 2; ++i) {
                auto* ps = GameObject::Create("Portal" + std::to_string(i))->AddComponent<ParticleSystem>();
                ps->playOnAwake = false;
                intro->portalParticles.emplace_back(ps);
            }
        });
        engine->LoadScene("Introduction");
        Frame();
    }
    Choices* Prompt() const { return intro->choices->GetComponent<Choices>(); }
    std::string Scene() const { return SceneManager::GetActiveScene().name(); }
    // Only the file's existence matters, so its content is arbitrary. A failed ASSERT in a helper
    // ends the helper and not the calling test.
    static void PutSave(const char* file) { ASSERT_TRUE(SaveFile::Save("probe", 1, file)); }
    std::vector<Color> Bars() const {
        std::vector<Color> colors;
        for (const auto& bar : intro->qualityImages) colors.push_back(bar->color);
        return colors;
    }

    InventoryController* bag = nullptr;
    IntroSceneController* intro = nullptr;
};

// ---- the opening scene ----

TEST_F(IntroTest, OpeningShowsTheVideoOnTheVeryFirstStartOnly) {
    struct Case {
        const char* stored;  // nullptr: missing
        bool video;
    };
    // The marker is exactly "ture". A missing key counts as the first start, and so does "true",
    // which does not match; only a stored "ture" skips the video.
    for (const Case c : {Case{nullptr, true}, Case{"true", true}, Case{"ture", false}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        PlayerPrefs::DeleteAll();
        if (c.stored) PlayerPrefs::SetString("isLoadedTutorial", c.stored);
        engine->AddScene("Introduction", [] { GameObject::Create("IntroRoot"); });
        engine->AddScene("Opening", [] {
            GameObject* go = GameObject::Create("Universe");
            auto* load = go->AddComponent<universeSceneLoad>();
            load->videoPlayer = go->AddComponent<VideoPlayer>();
            load->videoPlayer->clip = std::make_shared<VideoClip>(VideoClip{"Universe", 48.0f});
            load->aud = go->AddComponent<AudioSource>();
        });
        engine->LoadScene("Opening");
        auto* video = GameObject::Find("Universe")->GetComponent<VideoPlayer>();
        // 3 s pass before anything is decided: at 2.98 s the key is as the case left it, at 3.02 s
        // the video runs if it is due and the marker is stored either way.
        Run(2.98f);
        EXPECT_FALSE(video->played());
        EXPECT_EQ(PlayerPrefs::HasKey("isLoadedTutorial"), c.stored != nullptr) << "nothing written before 3 s";
        Run(0.04f);
        EXPECT_EQ(video->played(), c.video);
        EXPECT_EQ(PlayerPrefs::GetString("isLoadedTutorial"), "ture");
        // The hand-over counts from the 3 s mark. Without the video the scene changes at 3 + 1.2 =
        // 4.2 s, so the checks fall at 4.16 s and 4.22 s; with the 48 s clip it is 52.2 s, checked
        // at 52.16 s and 52.22 s.
        const float handOver = c.video ? 48.0f + 1.2f : 1.2f;
        Run(handOver - 0.06f);
        EXPECT_EQ(Scene(), "Opening");
        Run(0.06f);
        EXPECT_EQ(Scene(), "Introduction");
    }
}

// ---- wake: headset levels and quality ----

TEST_F(IntroTest, QualityRestoresTheStoredLevelClampedAndCyclesThreeToZero) {
    struct Case {
        int stored;  // -99: missing
        int restored;
        std::vector<int> presses;  // levels after each press
    };
    // A missing key gives the top level 3, -4 is raised to 0 and 9 lowered to 3. Each press adds
    // one and 3 wraps to 0, so starting at 3 five presses give 0, 1, 2, 3, 0.
    const Case cases[] = {
        {-99, 3, {0, 1, 2, 3, 0}}, {0, 0, {1, 2, 3, 0}}, {3, 3, {0, 1}}, {-4, 0, {1}}, {9, 3, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        PlayerPrefs::DeleteAll();
        if (c.stored != -99) PlayerPrefs::SetInt("qualityLevel", c.stored);
        // None of the scales expected at levels 0, 1 and 3 is 0.75, so a press that left this
        // scale alone would be noticed there.
        XRSettings::eyeTextureResolutionScale = 0.75f;
        BuildIntro(GameVersion::Chapter1);
        EXPECT_EQ(Headset::cpuLevel(), 2);
        EXPECT_EQ(Headset::gpuLevel(), 0);
        EXPECT_EQ(intro->qualityLevel, c.restored);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.restored);
        EXPECT_EQ(PlayerPrefs::GetInt("qualityLevel", -1), c.restored);
        // Bars fill up to and including the level: level 0 lights one bar, level 3 all four.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Bars()[i], i <= c.restored ? kLit : kUnlit) << "bar " << i;
        for (int level : c.presses) {
            // Taken before the press because level 2 sets no scale of its own: coming from level
            // 1, it stays at 0.9.
            const float scaleBefore = XRSettings::eyeTextureResolutionScale;
            intro->ChangeQuality();
            Run(0.52f);
            EXPECT_EQ(intro->qualityLevel, level);
            EXPECT_EQ(QualitySettings::GetQualityLevel(), level);
            EXPECT_TRUE(QualitySettings::lastApplyExpensive());
            const float scale[] = {0.8f, 0.9f, scaleBefore, 1.0f};
            EXPECT_FLOAT_EQ(XRSettings::eyeTextureResolutionScale, scale[level]) << "level " << level;
            EXPECT_EQ(PlayerPrefs::GetInt("qualityLevel", -1), level);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(Bars()[i], i <= level ? kLit : kUnlit) << "level " << level << " bar " << i;
        }
    }
}

// ---- new game ----

TEST_F(IntroTest, NewGameAsksWhenASaveExistsAndAYesWipesExactlyTheProgressKeys) {
    const std::vector<std::string> kept = {"isLoadedTutorial", "qualityLevel", "gameversion", "TutorialFinished",
                                           "PlayingTutorial",  "teleport",     "QuarnishCoins", "visionLoad",
                                           "visionMessage",    "waypointname", "CalledFirstPlayedEvent"};
    for (bool save : {true, false}) {
        for (bool yes : {true, false}) {
            SCOPED_TRACE(std::string(save ? "save" : "no save") + (yes ? ", yes" : ", no"));
            PlayerPrefs::DeleteAll();
            SaveFile::DeleteAll();
            for (const std::string& key : IntroSceneController::NewGameKeys()) PlayerPrefs::SetString(key, "x");
            for (const std::string& key : kept) PlayerPrefs::SetString(key, "kept");
            // These two replace the placeholder text because the controller reads them: the level
            // as a number, and "true" so that the menu shows instead of the tutorial.
            PlayerPrefs::SetInt("qualityLevel", 2);
            PlayerPrefs::SetString("TutorialFinished", "true");
            if (save) PutSave("Quarnel.txt");
            BuildIntro(GameVersion::Chapter1);
            ASSERT_TRUE(intro->mouthCanvas->activeSelf());
            intro->NewGamePressed();
            // With a save the menu steps aside and the prompt asks for this controller; without
            // one there is no question, and `yes` makes no difference.
            if (save) {
                EXPECT_FALSE(intro->mouthCanvas->activeSelf());
                ASSERT_TRUE(Prompt()->IsAsking(intro));
                Prompt()->ChoiceSelected(yes);
            }
            const bool loads = !save || yes;
            Run(3.1f);
            EXPECT_EQ(Scene(), loads ? "Quarnel" : "Introduction");
            if (!loads) {
                EXPECT_TRUE(intro->mouthCanvas->activeSelf()) << "a no gives the menu back";
            }
            // Without a save the game starts and still wipes nothing, so the progress keys stay.
            // Only a yes to the prompt deletes them, together with the save file.
            const bool wiped = save && yes;
            EXPECT_EQ(SaveFile::FileExists("Quarnel.txt"), save && !yes);
            for (const std::string& key : IntroSceneController::NewGameKeys())
                EXPECT_EQ(PlayerPrefs::HasKey(key), !wiped) << key;
            for (const std::string& key : kept) EXPECT_TRUE(PlayerPrefs::HasKey(key)) << key;
        }
    }
}

// ---- continue and the first level, by edition ----

TEST_F(IntroTest, ContinueAndNewGameLoadByEditionAndAMissingSaveKeepsTheMenu) {
    struct Case {
        GameVersion version;
        bool quarnel, tolvanir;
        const char* continues;  // "" : nothing, the menu stays
    };
    // The single-chapter editions continue only from their own save. Both prefers Tolvanir.txt
    // when it exists, falls back to Quarnel.txt, and starts Quarnel when there is neither.
    const Case cases[] = {
        {.version = GameVersion::Chapter1, .quarnel = false, .tolvanir = false, .continues = ""},
        {.version = GameVersion::Chapter1, .quarnel = true, .tolvanir = false, .continues = "Quarnel"},
        {.version = GameVersion::Chapter1, .quarnel = false, .tolvanir = true, .continues = ""},
        {.version = GameVersion::Chapter1, .quarnel = true, .tolvanir = true, .continues = "Quarnel"},
        {.version = GameVersion::Chapter2, .quarnel = false, .tolvanir = false, .continues = ""},
        {.version = GameVersion::Chapter2, .quarnel = true, .tolvanir = false, .continues = ""},
        {.version = GameVersion::Chapter2, .quarnel = false, .tolvanir = true, .continues = "Tolvanir"},
        {.version = GameVersion::Chapter2, .quarnel = true, .tolvanir = true, .continues = "Tolvanir"},
        {.version = GameVersion::Both, .quarnel = false, .tolvanir = false, .continues = "Quarnel"},
        {.version = GameVersion::Both, .quarnel = true, .tolvanir = false, .continues = "Quarnel"},
        {.version = GameVersion::Both, .quarnel = false, .tolvanir = true, .continues = "Tolvanir"},
        {.version = GameVersion::Both, .quarnel = true, .tolvanir = true, .continues = "Tolvanir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(GameVersionText(c.version)) + (c.quarnel ? " Q" : "") + (c.tolvanir ? " T" : ""));
        PlayerPrefs::DeleteAll();
        SaveFile::DeleteAll();
        PlayerPrefs::SetString("TutorialFinished", "true");
        if (c.quarnel) PutSave("Quarnel.txt");
        if (c.tolvanir) PutSave("Tolvanir.txt");
        BuildIntro(c.version);
        EXPECT_EQ(PlayerPrefs::GetString("gameversion"), GameVersionText(c.version));
        // Either save brings up the button, even one the edition cannot continue from: Chapter1
        // with only Tolvanir.txt shows it, and pressing it leaves the menu open.
        EXPECT_EQ(intro->continueButton->activeSelf(), c.quarnel || c.tolvanir);
        intro->ContinuePressed();
        Run(3.1f);
        const std::string want = *c.continues ? c.continues : "Introduction";
        EXPECT_EQ(Scene(), want);
        if (want == "Introduction") {
            EXPECT_TRUE(intro->mouthCanvas->activeSelf()) << "no soft lock";
        }
    }
    // New game by edition, without a save and so without a prompt. At 2.9 s the menu scene is
    // still active, at 3.1 s the level is; only Chapter2 begins in Tolvanir.
    for (GameVersion version : {GameVersion::Chapter1, GameVersion::Chapter2, GameVersion::Both}) {
        PlayerPrefs::DeleteAll();
        SaveFile::DeleteAll();
        PlayerPrefs::SetString("TutorialFinished", "true");
        BuildIntro(version);
        intro->NewGamePressed();
        Run(2.9f);
        EXPECT_EQ(Scene(), "Introduction") << "the portal runs 3 s";
        Run(0.2f);
        EXPECT_EQ(Scene(), version == GameVersion::Chapter2 ? "Tolvanir" : "Quarnel");
    }
}

TEST_F(IntroTest, SecondChapterShowsTheMenuAndRunsTheTutorialOnceAfterAReplay) {
    BuildIntro(GameVersion::Chapter2);
    // No preference is set beforehand: this edition itself marks the tutorial as finished and goes
    // straight to the menu.
    EXPECT_EQ(PlayerPrefs::GetString("TutorialFinished"), "true");
    EXPECT_TRUE(intro->tutorialButton->activeSelf());
    EXPECT_TRUE(intro->mouthCanvas->activeSelf());
    EXPECT_FALSE(intro->startWaypoint->activeSelf());
    EXPECT_NEAR(intro->player->position().y, 6.0f, 1e-4f);
    intro->TutorialButtonPressed();
    Run(0.55f);
    // Reloaded: this visit runs the tutorial.
    EXPECT_EQ(PlayerPrefs::GetString("TutorialFinished"), "false");
    // The request for a replay is used up by the reload. That is why the next start goes back to
    // the menu although TutorialFinished is "false" at this point.
    EXPECT_EQ(PlayerPrefs::GetString("PlayingTutorial"), "false");
    intro = FindObjectOfType<IntroSceneController>();
    EXPECT_FALSE(intro->mouthCanvas->activeSelf());
    EXPECT_TRUE(intro->startWaypoint->activeSelf());
    EXPECT_TRUE(LogContains("Tutorial Finished: false"));
    // The next start shows the menu again.
    engine->LoadScene("Introduction");
    Frame();
    EXPECT_EQ(PlayerPrefs::GetString("TutorialFinished"), "true");
}

TEST_F(IntroTest, CreditsIgnoreASecondChangeWithinTheirTimeAndEndHidden) {
    PlayerPrefs::SetString("TutorialFinished", "true");
    BuildIntro(GameVersion::Chapter1);
    intro->ChangeCreditsState(true);
    intro->ChangeCreditsState(false);  // within 0.2 s: ignored
    // 0.3 s lets the opening finish, so the next call to close is accepted; the one above changed
    // nothing, since the credits are shown at full size.
    Run(0.3f);
    EXPECT_TRUE(intro->creditsHolder->activeSelf());
    EXPECT_NEAR(intro->creditsHolder->transform()->localScale.x, 1.0f, 1e-4f);
    intro->ChangeCreditsState(false);
    Run(0.3f);
    EXPECT_FALSE(intro->creditsHolder->activeSelf());
    EXPECT_FALSE(intro->changingCreditState);
}

TEST_F(IntroTest, ThePortalsFirstParticleBlendsThroughThreeColoursASecondEachAndTheOtherFollows) {
    BuildIntro(GameVersion::Chapter1);
    ParticleSystem* first = intro->portalParticles[0].get();
    ParticleSystem* second = intro->portalParticles[1].get();
    for (ParticleSystem* system : {first, second}) {
        // A known start colour and one live particle per system, since the blend is read from the
        // particles and not from the systems.
        system->startColor = Color{1.0f, 0.0f, 0.0f, 1.0f};
        system->Play();
        system->Emit(1);
    }
    const Color red{1.0f, 0.0f, 0.0f, 1.0f}, c1{0.2f, 0.4f, 0.6f, 1.0f}, c2{0.8f, 0.1f, 0.3f, 1.0f},
        c3{0.5f, 0.5f, 0.5f, 1.0f};
    // Scripted after BuildIntro, so building cannot use up the numbers. Three draws make one
    // colour in the order r, g, b: 0.2, 0.4, 0.6 is c1, the next three are c2 and the last three
    // c3.
    Random::Engine().ClearScript();
    Random::Engine().Script({0.2f, 0.4f, 0.6f, 0.8f, 0.1f, 0.3f, 0.5f, 0.5f, 0.5f});
    intro->StartCoroutine(intro->ChangeParticleColors());
    // No frame has run yet: emission stops in the part of the coroutine before its first wait, so
    // the one particle stays the only one.
    EXPECT_FALSE(first->isEmitting());
    EXPECT_FALSE(second->isEmitting());

    const auto particle = [](ParticleSystem* system) {
        std::vector<Particle> live;
        system->GetParticles(live);
        return live.empty() ? Particle{} : live[0];
    };
    EXPECT_NEAR(particle(first).remainingLifetime, 4.0f, 0.001f);
    const auto expectNear = [](const Color& got, const Color& want) {
        EXPECT_NEAR(got.r, want.r, 0.03f);
        EXPECT_NEAR(got.g, want.g, 0.03f);
        EXPECT_NEAR(got.b, want.b, 0.03f);
    };
    // Halfway through each one-second phase, and the last colour at the end.
    struct Step {
        float run;
        Color want;
    };
    // The steps land at 0.5, 1.5, 2.5 and 3.1 s. At 0.5 s, halfway from red to c1 is (0.6, 0.2,
    // 0.3); at 1.5 s, halfway from c1 to c2 is (0.5, 0.25, 0.45).
    const Step steps[] = {{0.5f, Color::Lerp(red, c1, 0.5f)},
                          {1.0f, Color::Lerp(c1, c2, 0.5f)},
                          {1.0f, Color::Lerp(c2, c3, 0.5f)},
                          {0.6f, c3}};
    float at = 0.0f;
    for (const Step& step : steps) {
        Run(step.run);
        at += step.run;
        SCOPED_TRACE("at " + std::to_string(at) + " s");
        expectNear(particle(first).startColor, step.want);
        expectNear(particle(second).startColor, particle(first).startColor);
    }
    // The particles were given 4 s: still alive after the 3 s blend, gone after 4 s.
    EXPECT_EQ(first->particleCount(), 1);
    Run(1.0f);
    EXPECT_EQ(first->particleCount(), 0);
}

// ---- the tutorial ----

class TutorialTest : public IntroTest {
protected:
    // `draws` are queued on the engine's generator just before the face starts.
    void BuildTutorial(std::initializer_list<float> draws = {}) {
        BuildIntro(GameVersion::Chapter1);
        Random::Engine().ClearScript();
        Random::Engine().Script(draws);
        GameObject* faceObject = GameObject::Create("Face");
        faceObject->transform()->SetPosition(Vector3(0.0f, 0.0f, 5.0f));
        faceObject->AddComponent<BoxCollider>();
        face = faceObject->AddComponent<FaceMouth>();
        face->anim = faceObject->AddComponent<Animator>();
        face->aud = faceObject->AddComponent<AudioSource>();
        face->text = GameObject::Create("FaceText")->AddComponent<TextMesh>();
        face->introController = intro;
        // The order is fixed: index 0 is played when the key is accepted, index 1 when it is
        // missing, and the mutterings start at index 2.
        for (const char* clip : {"Accepted", "NoKey", "Mutter1", "Mutter2"})
            face->faceSounds.push_back(std::make_shared<AudioClip>(AudioClip{clip, 2.0f}));
        Frame();
    }
    void Select(const char* item) {
        // A bare object with the item's name is enough as the thing in the hand; selecting does
        // not put the item into the bag.
        GameObject* icon = GameObject::Create(item);
        bag->currentlySelectedItem = icon;
    }
    FaceMouth* face = nullptr;
};

TEST_F(TutorialTest, TheBagShowsOnTheSecondKeyPartWhicheverComesFirst) {
    for (auto order : {std::pair{"KeyHead", "KeyShaft"}, std::pair{"KeyShaft", "KeyHead"}}) {
        BuildIntro(GameVersion::Chapter1);
        std::vector<KeyParts*> parts;
        for (const char* name : {order.first, order.second}) {
            GameObject* holder = GameObject::Create(std::string(name) + "Holder");
            auto* part = GameObject::Create(name, holder->transform())->AddComponent<KeyParts>();
            part->itemName = name;
            part->introController = intro;
            part->inventoryController = bag;
            parts.push_back(part);
        }
        Frame();
        parts[0]->Pickup();
        EXPECT_FALSE(intro->bagController->activeSelf());
        EXPECT_TRUE(bag->HasItem(order.first));
        parts[1]->Pickup();
        EXPECT_TRUE(intro->bagController->activeSelf());
        EXPECT_TRUE(bag->HasItem(order.second));
        // Hidden by hand, so that a third report showing the bag again would be seen: it has to
        // appear on exactly the second report, not on each one from the second on.
        intro->bagController->SetActive(false);
        intro->PickedUpKeyParts("Third");  // a third report changes nothing
        EXPECT_FALSE(intro->bagController->activeSelf());
    }
}

TEST_F(TutorialTest, OnlyTheSelectedKeyOpensTheFace) {
    struct Case {
        const char* held;      // nullptr: no key in the bag
        const char* selected;  // nullptr: nothing in the hand
        bool opens;
    };
    // The key has to be in the bag and in the hand; in the bag alone, or with the stone in the
    // hand, it does not count.
    const Case cases[] = {
        {nullptr, nullptr, false}, {"Key", nullptr, false}, {"Key", "Stone", false}, {"Key", "Key", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.held ? c.held : "-") + "/" + (c.selected ? c.selected : "-"));
        // An opening stores "true" under TutorialFinished, and a face built after that starts
        // open, so a leftover value would spoil the next case.
        PlayerPrefs::DeleteAll();
        BuildTutorial();
        if (c.held) bag->AddItem(c.held, false);
        bag->AddItem("Stone", false);
        if (c.selected) Select(c.selected);
        face->Interact();
        EXPECT_EQ(face->isOpen, c.opens);
        EXPECT_EQ(intro->mouthCanvas->activeSelf(), c.opens);
        EXPECT_EQ(PlayerPrefs::GetString("TutorialFinished") == "true", c.opens);
        EXPECT_EQ(bag->HasItem("Key"), c.held != nullptr && !c.opens) << "only an opening uses the key";
        EXPECT_TRUE(bag->HasItem("Stone"));
        Run(0.2f);
        EXPECT_EQ(face->aud->clip->name, c.opens ? "Accepted" : "NoKey");
        if (!c.opens) {
            EXPECT_EQ(face->text->text, FaceMouth::kNeedsKeyText);
        }
        // The collider goes off with the opening and stays on after a refusal, so the player can
        // come back with the key.
        EXPECT_EQ(face->GetComponent<Collider>()->enabled(), !c.opens);
    }
}

TEST_F(TutorialTest, FaceStartsOpenOnceTheTutorialIsFinished) {
    PlayerPrefs::SetString("TutorialFinished", "true");
    BuildTutorial();
    EXPECT_TRUE(face->isOpen);
    EXPECT_FALSE(face->GetComponent<Collider>()->enabled());
    EXPECT_TRUE(intro->mouthCanvas->activeSelf());
    // The trigger in front of it does nothing now.
    auto* trigger = GameObject::Create("FaceTrigger")->AddComponent<FaceKeyController>();
    trigger->text = GameObject::Create("Hint");
    trigger->text->SetActive(false);
    trigger->OnTriggerEnter(GameObject::Find("Player")->GetComponent<Collider>());
    EXPECT_FALSE(trigger->text->activeSelf());
}

TEST_F(TutorialTest, UsingTheKeyStartsTheMutteringOverAndItsClipFadesOutTheMutteringFirst) {
    // Generator draws in order: the slight-open wait (11 s), the first idle
    // wait (2 s), the muttering (the first), the pause after it (7.99 s:
    // the old loop's next check would come at 10 s); then at the key the
    // slight-close wait (11 s), the restarted loop's first wait (2 s) and
    // its muttering (the second).
    BuildTutorial({0.99f, 0.0f, 0.0f, 0.99f, 0.99f, 0.99f, 0.0f, 0.99f});
    // Cut from 2 s to 1 s so that it is over when the restarted loop checks at 2 s; a clip still
    // playing then would hold back the second muttering.
    face->faceSounds[0] = std::make_shared<AudioClip>(AudioClip{"Accepted", 1.0f});
    // The first idle wait is 2 s, so the muttering has just begun and, at 2 s length, is still
    // going when the key is used.
    Run(2.1f);
    ASSERT_TRUE(face->aud->isPlaying());
    EXPECT_EQ(face->aud->clip->name, "Mutter1");

    // The key used while the muttering still plays: it fades out over 0.1 s
    // and the accepted clip follows at full volume.
    bag->AddItem("Key", false);
    Select("Key");
    face->Interact();
    Frame();
    EXPECT_EQ(face->aud->clip->name, "Mutter1");
    // Full volume is gone in 0.1 s, five frames of 0.02 s, so each frame takes 0.2: 0.8 after the
    // first, 0.6 after the second.
    EXPECT_NEAR(face->aud->volume, 0.8f, 0.05f);
    Frame();
    EXPECT_NEAR(face->aud->volume, 0.6f, 0.05f);
    Run(0.1f);
    EXPECT_EQ(face->aud->clip->name, "Accepted");
    EXPECT_EQ(face->aud->volume, 1.0f);
    EXPECT_TRUE(face->aud->isPlaying());

    // The restarted loop checks 2 s after the key: the accepted clip (1 s)
    // has ended by then, so the second muttering plays, long before the old
    // loop's check.
    Run(1.75f);
    // About 1.89 s after the key: two frames (0.04 s), 0.1 s and 1.75 s. The next 0.2 s crosses
    // the 2 s mark.
    EXPECT_EQ(face->aud->clip->name, "Accepted");
    Run(0.2f);
    EXPECT_EQ(face->aud->clip->name, "Mutter2");
    EXPECT_TRUE(face->aud->isPlaying());
}

TEST_F(TutorialTest, FewerThanThreeFaceSoundsMutterNothing) {
    BuildTutorial();
    // Leaves the accepted and the no-key clip. Mutterings are taken from index 2 on, so there is
    // none to pick, and 20 s is far past the 2 s first wait used above.
    face->faceSounds.resize(2);
    Run(20.0f);
    EXPECT_FALSE(face->aud->isPlaying());
}

// ---- the menu scene ----

TEST_F(IntroTest, LevelToLoadIsTakenOnlyWhenItNamesAGameScene) {
    struct Case {
        const char* stored;
        const char* scene;
    };
    // Of these, only "Quarnel" names a scene of the game. A path, or a name that is no game scene,
    // is ignored and the menu stays.
    for (const Case c : {Case{"Quarnel", "Quarnel"}, Case{"../../etc/passwd", "Menu"}, Case{"Sample", "Menu"},
                         Case{"", "Menu"}}) {
        SCOPED_TRACE(c.stored);
        PlayerPrefs::SetString("LevelToLoad", c.stored);
        engine->AddScene("Menu", [] { GameObject::Create("Loader")->AddComponent<LoadScene>(); });
        engine->LoadScene("Menu");
        Run(0.1f);
        EXPECT_EQ(Scene(), c.scene);
    }
}

TEST_F(IntroTest, MenuTogglesFollowTheTeleportKeyAndTheAdventureBeginsOnce) {
    // The toggles are set from this key when the menu starts, so it has to be written before the
    // scene loads.
    PlayerPrefs::SetString("teleport", "true");
    engine->AddScene("Menu", [] {
        auto* menu = GameObject::Create("Menu")->AddComponent<MenuController>();
        menu->teleportToggle = GameObject::Create("Teleport")->AddComponent<Toggle>();
        menu->walkToggle = GameObject::Create("Walk")->AddComponent<Toggle>();
    });
    engine->LoadScene("Menu");
    Frame();
    auto* menu = FindObjectOfType<MenuController>();
    EXPECT_TRUE(menu->teleportToggle->isOn);
    EXPECT_FALSE(menu->walkToggle->isOn);
    menu->teleportToggle->SetIsOn(false);
    EXPECT_EQ(PlayerPrefs::GetString("teleport"), "false");
    // The second call comes while the first is loading and must not get in its way; the level is
    // there 1.1 s later.
    menu->BeginAdventure();
    menu->BeginAdventure();
    EXPECT_TRUE(menu->isLoading);
    Run(1.1f);
    EXPECT_EQ(Scene(), "Quarnel");
}

}  // namespace
}  // namespace keld
