/*
 * Checks how the quest engine opens and completes quests, records triggers, plays cues, rebuilds
 * its page from saved flags and switches conversation icons. A test adds its quests, builds the
 * scene, acts through a trigger, a bag item or a direct pass, and then compares rows, flags and
 * cues. Engine fields that must differ at the start are changed in the callback given to Build().
 * TakeCues() before an action discards earlier cues, so the next call reports that action alone.
 * The trigger name "never" is not called by a test, which keeps a quest closed or unfinished on
 * purpose.
 */
#include <functional>

#include "platform/preferences.h"
#include "platform/registry.h"
#include "progress/quests/quest_fixture.h"

namespace keld {
namespace {

using Strings = std::vector<std::string>;

// ---- completion ----

using QuestCompletionTest = test::QuestSceneTest;

// Rows move while flags stay in list order. From A, B, C the trigger "b" gives A, C, B, and "a"
// then puts A above B, the quest completed earlier. The flags read {true, true, false} because
// they are indexed by the quest's place in the list, not by its row.
TEST_F(QuestCompletionTest, AnOpenQuestCompletesWithItsCueAndGoesOnTopOfTheCompletedBlock) {
    AddQuest("A").finishTriggers = {"a"};
    AddQuest("B").finishTriggers = {"b"};
    AddQuest("C").finishTriggers = {"c"};
    Build();
    EXPECT_EQ(Page(), (Strings{"A", "B", "C"}));
    TakeCues();

    manager->CallTrigger("b");
    EXPECT_EQ(Page(), (Strings{"A", "C", "B [done]"}));
    Cues cues = TakeCues();
    EXPECT_EQ(cues.sounds, Strings{"QuestDone"});
    EXPECT_TRUE(cues.doneParticles);
    EXPECT_FALSE(cues.newParticles);

    manager->CallTrigger("a");
    EXPECT_EQ(Page(), (Strings{"C", "A [done]", "B [done]"}));
    EXPECT_EQ(manager->completedQuests, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(manager->completedQuestsAmount, 2);
}

// Finish requirements are tested even for a quest that has not opened. Early has no entry when its
// trigger arrives, so it goes straight to the top of the completed block, and neither cue plays
// because nothing visible opened or finished.
TEST_F(QuestCompletionTest, AQuestDoneBeforeItOpenedIsShownCompletedWithoutACue) {
    AddQuest("Open").finishTriggers = {"open"};
    AddQuest("Done").finishTriggers = {"done"};
    QuestRequiredObjects& early = AddQuest("Early");
    early.prerequisiteTriggers = {"never"};
    early.finishTriggers = {"early"};
    Build();
    manager->CallTrigger("done");
    TakeCues();

    manager->CallTrigger("early");
    EXPECT_EQ(Page(), (Strings{"Open", "Early [done]", "Done [done]"}));
    EXPECT_TRUE(Completed(2));
    Cues cues = TakeCues();
    EXPECT_TRUE(cues.sounds.empty());
    EXPECT_FALSE(cues.doneParticles);
    EXPECT_FALSE(cues.newParticles);
}

// Empty finish lists count as met, so Free is ready to complete from the start. It stays open for
// half a second of frames because neither building the book nor the passing of time runs a
// completion pass.
TEST_F(QuestCompletionTest, QuestsCompleteOnlyInsideAPass) {
    AddQuest("Free");  // all four finish lists empty
    Build();
    Run(0.5f);
    EXPECT_EQ(Page(), Strings{"Free"});
    EXPECT_FALSE(Completed(0));

    // Setting the switch does nothing by itself: the next frame runs the pass and clears the
    // switch again.
    manager->check = true;  // the debugging switch: one pass next frame
    EXPECT_FALSE(Completed(0));
    Frame();
    EXPECT_FALSE(manager->check);
    EXPECT_TRUE(Completed(0));
    EXPECT_EQ(Page(), Strings{"Free [done]"});
}

// A pass walks the list once from the top. On "m", Before is tested while Middle is still open and
// fails, Middle completes, and After then sees it done, giving {false, true, true}. Before needs a
// second pass, so one call does not settle chains that point backwards in the list.
TEST_F(QuestCompletionTest, ACompletionCountsForLaterQuestsInTheSamePassAndForEarlierOnesInTheNext) {
    QuestRequiredObjects& before = AddQuest("Before");
    before.finishQuests = {"Middle"};
    AddQuest("Middle").finishTriggers = {"m"};
    AddQuest("After").finishQuests = {"Middle"};
    Build();
    manager->CallTrigger("m");
    EXPECT_EQ(manager->completedQuests, (std::vector<bool>{false, true, true}));
    manager->CheckForUpdatedQuests();
    EXPECT_EQ(manager->completedQuests, (std::vector<bool>{true, true, true}));
}

// Items need the first entry of that name held with at least the amount.
TEST_F(QuestCompletionTest, ItemRequirementsNeedTheEntryHeldWithEnough) {
    struct Case {
        const char* item;
        bool held;
        int count;
        bool passes;
    };
    const Case cases[] = {
        {.item = "TwoOfThree", .held = true, .count = 2, .passes = false},
        {.item = "ThreeOfThree", .held = true, .count = 3, .passes = true},
        {.item = "NotHeldFive", .held = false, .count = 5, .passes = false},
        {.item = "NotInBag", .held = false, .count = 0, .passes = false},
    };
    for (const Case& c : cases) {
        // NotInBag gets no bag entry, which covers a name the lookup cannot find.
        if (std::string(c.item) != "NotInBag") Hold(c.item, c.count, c.held);
        // Each quest asks for 3 of its item. A held count of 2 is too few and 3 is just enough,
        // while a count of 5 fails because the entry is not marked as held.
        AddQuest(c.item).finishItems = {QuestRequiredItem{c.item, 3}};
    }
    Build();
    manager->CheckForUpdatedQuests();
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Completed(i), cases[i].passes) << cases[i].item;
}

// The test does not call the engine itself after Build(). Adding the key marks the entry held with
// enough for the requirement of 1, and the bag sets off the pass.
TEST_F(QuestCompletionTest, AnItemAddedToTheBagRunsAPass) {
    Hold("Key", 0, false);
    AddQuest("Find the key").finishItems = {QuestRequiredItem{"Key", 1}};
    Build();
    bag->AddItem("Key", false);
    EXPECT_TRUE(Completed(0));
    EXPECT_EQ(Page(), Strings{"Find the key [done]"});
}

// Conversations are read on the character found by class name; a missing
// character or an index past its conversations fails, an empty list passes.
TEST_F(QuestCompletionTest, ConversationRequirementsReadTheCharacterFoundByClassName) {
    struct Case {
        const char* quest;
        const char* script;
        std::vector<int> conversations;
        bool passes;
    };
    // Ghost finishes conversations 1 and 3, so {1, 3} passes and {1, 2} fails on 2. Index 8 is one
    // past the eight flags, and -1 must be rejected before it is used as an index. "NPC" matches
    // both characters, and {4} passes because Dirazed comes last and is the one with flag 4 set.
    const std::vector<Case> cases = {
        {"GhostDone", "GhostNPC", {1, 3}, true},
        {"GhostNotAll", "GhostNPC", {1, 2}, false},
        {"PastTheEnd", "GhostNPC", {8}, false},
        {"Negative", "GhostNPC", {-1}, false},
        {"ByBaseClass", "NPC", {4}, true},  // every character matches; the last listed wins
        {"NoSuchCharacter", "LavaNPC", {0}, false},
        {"NoCharacterNeeded", "LavaNPC", {}, true},
    };
    for (const Case& c : cases) {
        QuestRequiredObjects& q = AddQuest(c.quest);
        q.npcToCheckScriptName = c.script;
        q.finishConversationsCompleted = c.conversations;
        // All cases share this trigger, so the call both starts the pass and leaves the
        // conversation requirement as the only difference between them.
        q.finishTriggers = {"go"};
    }
    Build();
    ghost->conversationsFinished[1] = true;
    ghost->conversationsFinished[3] = true;
    dirazed->conversationsFinished[4] = true;
    manager->CallTrigger("go");
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Completed(i), cases[i].passes) << cases[i].quest;
}

// An unknown name counts as an unmet requirement in both places: Typo does not open and Later does
// not complete. The name is looked up for two quests and over repeated passes, yet it is logged
// once, so the log does not fill up as passes go on.
TEST_F(QuestCompletionTest, AnUnknownQuestNameFailsAndIsLoggedOnce) {
    QuestRequiredObjects& typo = AddQuest("Typo");
    typo.prerequisiteQuests = {"Nope"};
    typo.finishTriggers = {"never"};
    AddQuest("Later").finishQuests = {"Nope"};
    Build();
    manager->CheckForUpdatedQuests();
    manager->CheckForUpdatedQuests();
    EXPECT_EQ(Page(), Strings{"Later"});
    EXPECT_FALSE(Completed(1));
    int lines = 0;
    for (const LogLine& line : LogLines())
        if (line.text == "Quest list names an unknown quest: Nope") ++lines;
    EXPECT_EQ(lines, 1);
}

// ---- opening ----

struct OpenCase {
    // Used for the test's name and for printing the case, so it must be unique and contain only
    // characters googletest accepts in a name.
    const char* label;
    // Adds the one prerequisite under test to the gated quest, before the scene is built.
    std::function<void(QuestRequiredObjects&)> require;
    // Meets that prerequisite on the built scene and must also lead to a pass, because the test
    // runs none of its own before reading the page.
    std::function<void(test::QuestSceneTest&)> satisfy;
};

// googletest finds this by argument lookup when it prints a parameter, so it has to stay in the
// namespace of OpenCase. Without it, the case would be printed as raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.label; }

class QuestOpenTest : public test::QuestSceneTest, public ::testing::WithParamInterface<OpenCase> {};

// Runs once for each kind of prerequisite. The pass before satisfy() shows that a pass alone does
// not open the quest, so what follows is due to the prerequisite being met.
TEST_P(QuestOpenTest, OpensOnceItsPrerequisitesPassWithTheNewQuestCue) {
    QuestRequiredObjects& first = AddQuest("First");
    first.finishTriggers = {"first"};
    first.npcToCheckScriptName = "GhostNPC";
    // Key is in the bag but not held, so the Item case starts unmet.
    Hold("Key", 0, false);
    QuestRequiredObjects& gated = AddQuest("Gated");
    gated.npcToCheckScriptName = "GhostNPC";
    // Keeps Gated open after it appears. With empty finish lists, a pass could complete it and its
    // row would no longer read plain "Gated".
    gated.finishTriggers = {"never"};
    GetParam().require(gated);
    Build();
    EXPECT_EQ(Page(), Strings{"First"});
    manager->CheckForUpdatedQuests();
    EXPECT_EQ(Page(), Strings{"First"});
    TakeCues();

    GetParam().satisfy(*this);
    const Strings rows = Page();
    EXPECT_EQ(rows.size(), 2u);
    // Searches for the row instead of fixing its place, because in the Quest case First is
    // completed and moves below Gated, while in the other cases it stays open.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Gated"), rows.end());
    Cues cues = TakeCues();
    // In the Quest case the same pass completes First and opens Gated, and still only the new
    // quest's cue is heard.
    EXPECT_EQ(cues.sounds, Strings{"NewQuest"});
    EXPECT_TRUE(cues.newParticles);
    EXPECT_FALSE(cues.doneParticles);

    // It opens once: a later pass neither spawns it again nor cues.
    manager->CheckForUpdatedQuests();
    EXPECT_EQ(Page().size(), 2u);
    EXPECT_TRUE(TakeCues().sounds.empty());
}

// Quest and Trigger are met through CallTrigger and Item through the bag, and each of those starts
// a pass itself.
INSTANTIATE_TEST_SUITE_P(
    QuestKinds, QuestOpenTest,
    ::testing::Values(
        OpenCase{"Quest", [](QuestRequiredObjects& q) { q.prerequisiteQuests = {"First"}; },
                 [](test::QuestSceneTest& t) { t.manager->CallTrigger("first"); }},
        OpenCase{"Conversation", [](QuestRequiredObjects& q) { q.prerequisiteConversationsCompleted = {2}; },
                 [](test::QuestSceneTest& t) {
                     // Writing the flag directly tells the engine nothing, so this case has to ask
                     // for the pass.
                     t.ghost->conversationsFinished[2] = true;
                     t.manager->CheckForUpdatedQuests();
                 }},
        OpenCase{"Item", [](QuestRequiredObjects& q) { q.prerequisiteItems = {QuestRequiredItem{"Key", 1}}; },
                 [](test::QuestSceneTest& t) { t.bag->AddItem("Key", false); }},
        OpenCase{"Trigger", [](QuestRequiredObjects& q) { q.prerequisiteTriggers = {"seen"}; },
                 [](test::QuestSceneTest& t) { t.manager->CallTrigger("seen"); }}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.label); });

// ---- triggers ----

using QuestTriggerTest = test::QuestSceneTest;

// The quest needs both a trigger and a key, which makes a pass visible. The first call finds no
// key. When the second call comes the key is held, so a pass would complete the quest, and its
// staying open shows that a repeated trigger returns without one.
TEST_F(QuestTriggerTest, ATriggerIsRecordedOnceAndASecondCallRunsNoPass) {
    Hold("Key", 0, false);
    QuestRequiredObjects& q = AddQuest("Key and trigger");
    q.finishTriggers = {"t"};
    q.finishItems = {QuestRequiredItem{"Key", 1}};
    Build();
    manager->CallTrigger("t");
    EXPECT_FALSE(Completed(0));

    // Key was added after the fixture's Coins, so it is the last entry.
    bag->inventoryItems.back().hasItem = true;  // held now, without the bag's own pass
    bag->inventoryItems.back().numberOfItems = 1;
    manager->CallTrigger("t");
    EXPECT_EQ(manager->calledTriggers, Strings{"t"});
    EXPECT_FALSE(Completed(0));

    // Nothing but a pass was lacking: with the trigger on record and the key held, the quest
    // completes now.
    manager->CheckForUpdatedQuests();
    EXPECT_TRUE(Completed(0));
}

// Another component may call a trigger while the scene wakes, before the
// engine has started: it is recorded and its pass runs once the book is built.
struct EarlyCaller : Behaviour {
    void Awake() override {
        // The instance may still be unset if this object wakes before the engine, and the call is
        // then skipped. The test creates its caller after the book, and its check of
        // calledTriggers would fail if the call had been skipped.
        if (QuestManager::instance) QuestManager::instance->CallTrigger("early");
    }
};
KELD_REGISTER(EarlyCaller, Behaviour);

// The late pass matters for the cue. Early first gets an open entry and then completes, so
// QuestDone plays and the row moves below Other. Had the trigger been applied before the entry
// existed, the quest would have been shown completed in silence.
TEST_F(QuestTriggerTest, ATriggerCalledBeforeTheEngineStartsIsPassedAfterTheBookIsBuilt) {
    AddQuest("Early").finishTriggers = {"early"};
    AddQuest("Other").finishTriggers = {"other"};
    Build([] { GameObject::Create("Caller")->AddComponent<EarlyCaller>(); });
    EXPECT_EQ(manager->calledTriggers, Strings{"early"});
    EXPECT_EQ(Page(), (Strings{"Other", "Early [done]"}));
    EXPECT_EQ(manager->completedQuests, (std::vector<bool>{true, false}));
    EXPECT_EQ(TakeCues().sounds, Strings{"QuestDone"});
}

// ---- cues ----

using QuestCueTest = test::QuestSceneTest;

// Completions stand both before and after the opening quest in the list, so the new quest's cue
// has to replace one already queued and also resist one that comes later. Four changes in a single
// pass still give one sound and one burst.
TEST_F(QuestCueTest, OnePassPlaysOneSoundAndOneBurstAndANewQuestWins) {
    AddQuest("Done1").finishTriggers = {"x"};
    AddQuest("Done2").finishTriggers = {"x"};
    QuestRequiredObjects& opened = AddQuest("Opened");
    opened.prerequisiteTriggers = {"x"};
    opened.finishTriggers = {"never"};
    AddQuest("Done3").finishTriggers = {"x"};
    Build();
    TakeCues();

    manager->CallTrigger("x");
    Cues cues = TakeCues();
    EXPECT_EQ(cues.sounds, Strings{"NewQuest"});
    EXPECT_TRUE(cues.newParticles);
    EXPECT_FALSE(cues.doneParticles);
    // The queue is emptied once the cue has played, so nothing is left to play again at the next
    // enable.
    EXPECT_FALSE(manager->queuedClip);
    EXPECT_FALSE(manager->queuedParticleSystem);
}

// An inactive book still records triggers and runs passes, and only the cue has to wait. The two
// flags mark a held sound and a held burst, and enabling the book plays them and clears the flags.
TEST_F(QuestCueTest, ACueHeldWhileTheBookIsInactivePlaysWhenItIsEnabled) {
    AddQuest("A").finishTriggers = {"a"};
    QuestRequiredObjects& later = AddQuest("Later");
    later.prerequisiteTriggers = {"later"};
    later.finishTriggers = {"never"};
    AddQuest("C").finishTriggers = {"c"};
    Build();
    TakeCues();

    book->SetActive(false);
    manager->CallTrigger("a");
    EXPECT_TRUE(TakeCues().sounds.empty());
    EXPECT_TRUE(manager->playQueuedAudioOnEnable);
    EXPECT_TRUE(manager->playQueuedParticlesOnEnable);

    book->SetActive(true);
    Cues cues = TakeCues();
    EXPECT_EQ(cues.sounds, Strings{"QuestDone"});
    EXPECT_TRUE(cues.doneParticles);
    EXPECT_FALSE(manager->playQueuedAudioOnEnable);

    // A held completed cue gives way to a new quest's cue before it plays.
    book->SetActive(false);
    // The completion comes first and the opening second, in separate passes, so the held QuestDone
    // is replaced by NewQuest and does not play before or after it.
    manager->CallTrigger("c");
    manager->CallTrigger("later");
    EXPECT_TRUE(TakeCues().sounds.empty());
    book->SetActive(true);
    cues = TakeCues();
    EXPECT_EQ(cues.sounds, Strings{"NewQuest"});
    EXPECT_TRUE(cues.newParticles);
    EXPECT_FALSE(cues.doneParticles);

    // Switching the book off and on once more stays silent, because a held cue is used up when it
    // plays.
    book->SetActive(false);
    book->SetActive(true);
    EXPECT_TRUE(TakeCues().sounds.empty());
}

// The duplicate is given a fully prepared held cue, so being enabled would be enough to play it.
// Silence therefore shows that a second engine gives up in its wake, before the enable step can
// play the cue.
TEST_F(QuestCueTest, ADuplicateBookRemovedInItsWakePlaysNoHeldCue) {
    AddQuest("A");
    AudioSource* speaker = nullptr;
    ParticleSystem* burst = nullptr;
    Build([&] {
        // The speaker and the burst sit on objects of their own, so they outlive the removed book
        // and can still be examined.
        speaker = GameObject::Create("SecondSpeaker")->AddComponent<AudioSource>();
        burst = GameObject::Create("SecondBurst")->AddComponent<ParticleSystem>();
        // Otherwise the burst could start by itself and look like a played cue.
        burst->playOnAwake = false;
        auto* duplicate = GameObject::Create("SecondBook")->AddComponent<QuestManager>();
        duplicate->audioSource = speaker;
        duplicate->queuedClip = newClip;
        duplicate->playQueuedAudioOnEnable = true;
        duplicate->queuedParticleSystem = burst;
        duplicate->playQueuedParticlesOnEnable = true;
    });
    EXPECT_EQ(GameObject::Find("SecondBook"), nullptr);
    EXPECT_TRUE(speaker->history().empty());
    EXPECT_FALSE(burst->isPlaying());
}

// Clearing the clip and the particle system in the callback covers a scene that leaves them
// unassigned. The cue is dropped, but the completion is still recorded.
TEST_F(QuestCueTest, AMissingClipOrParticleSystemPlaysNothing) {
    AddQuest("A").finishTriggers = {"a"};
    Build([this] {
        manager->completedQuestClip = nullptr;
        manager->completedQuestParticles = nullptr;
    });
    manager->CallTrigger("a");
    Cues cues = TakeCues();
    EXPECT_TRUE(cues.sounds.empty());
    EXPECT_FALSE(cues.doneParticles);
    EXPECT_TRUE(Completed(0));
}

// ---- start ----

class QuestStartCueTest : public test::QuestSceneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(QuestStartCueTest, TheStartCuePlaysAfterTwoSecondsUnlessBackFromAVision) {
    const bool backFromVision = GetParam();
    // Has to be stored before Build(), so that it is in place when the engine starts.
    if (backFromVision) PlayerPrefs::SetInt("backvision", 1);
    QuestRequiredObjects& q = AddQuest("Waiting");
    q.prerequisiteTriggers = {"never"};
    Build();
    Run(1.9f);
    EXPECT_TRUE(TakeCues().sounds.empty());
    Run(0.2f);
    Cues cues = TakeCues();
    if (backFromVision) {
        EXPECT_TRUE(cues.sounds.empty());
        EXPECT_FALSE(cues.newParticles);
    } else {
        EXPECT_EQ(cues.sounds, Strings{"NewQuest"});
        EXPECT_TRUE(cues.newParticles);
    }
    EXPECT_FALSE(cues.doneParticles);
}

// Runs the test with false and true, and the names below keep the two results apart in the report.
INSTANTIATE_TEST_SUITE_P(QuestBackvision, QuestStartCueTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "BackFromVision" : "FreshStart");
                         });

using QuestStartTest = test::QuestSceneTest;

// Done is listed as completed although its prerequisite is unmet, and AfterDone opens because the
// restored flag satisfies it. Closed stays off the page while Open is unfinished. The amount reads
// 1 although only the flags were restored, so it is worked out from them at the start.
TEST_F(QuestStartTest, TheBookIsRebuiltFromTheRestoredFlags) {
    QuestRequiredObjects& done = AddQuest("Done");
    done.prerequisiteTriggers = {"never"};  // completed quests show whatever their prerequisites
    done.finishTriggers = {"never"};
    AddQuest("Open").finishTriggers = {"never"};
    QuestRequiredObjects& closed = AddQuest("Closed");
    closed.prerequisiteQuests = {"Open"};
    AddQuest("AfterDone").prerequisiteQuests = {"Done"};
    Build([this] {
        manager->completedQuests = {true, false, false, false};
        manager->calledTriggers = {"old"};
    });
    EXPECT_EQ(Page(), (Strings{"Open", "AfterDone", "Done [done]"}));
    EXPECT_EQ(manager->completedQuestsAmount, 1);
    EXPECT_EQ(manager->calledTriggers, Strings{"old"});
    // Each record learns its own index, which is 3 for the fourth quest.
    EXPECT_EQ(list->questsInfo[3].positionInList, 3);
}

// One saved flag meets a list of three quests, and the missing ones are filled in as false.
// Completing Three then writes index 2, which gives two completed quests. The silent second pass
// shows that the flag was really stored, since otherwise the quest would complete and sound again.
TEST_F(QuestStartTest, SavedFlagsOfAnotherListLengthAreNeverIndexedPast) {
    AddQuest("One").finishTriggers = {"never"};
    AddQuest("Two").finishTriggers = {"never"};
    AddQuest("Three").finishTriggers = {"three"};
    Build([this] { manager->completedQuests = {true}; });
    EXPECT_EQ(manager->completedQuests, (std::vector<bool>{true, false, false}));
    TakeCues();
    manager->CallTrigger("three");
    EXPECT_EQ(TakeCues().sounds, Strings{"QuestDone"});
    manager->CheckForUpdatedQuests();
    EXPECT_TRUE(TakeCues().sounds.empty());
    EXPECT_EQ(manager->completedQuestsAmount, 2);
}

// Three saved flags meet a list of one quest. Completing it changes index 0 only, and the two
// surplus flags survive instead of being cut off.
TEST_F(QuestStartTest, LongerSavedFlagsAreKept) {
    AddQuest("One").finishTriggers = {"one"};
    Build([this] { manager->completedQuests = {false, true, true}; });
    manager->CallTrigger("one");
    EXPECT_EQ(manager->completedQuests, (std::vector<bool>{true, true, true}));
}

// The second engine gets a list, a page and a template of its own, so it could build a book if it
// were allowed to start. It also shares the first engine's quest records, so the check of the
// first page guards against its having disturbed them.
TEST_F(QuestStartTest, ASecondEngineInTheSceneRemovesItsWholeObject) {
    AddQuest("A");
    Ref<GameObject> second;
    Build([&] {
        GameObject* other = GameObject::Create("SecondBook");
        GameObject::Create("Page", other->transform());
        auto* duplicate = other->AddComponent<QuestManager>();
        duplicate->quests = list;
        duplicate->questInfoParent = other->transform()->GetChild(0);
        duplicate->questDisplayTemplate1 = templateObjects[0];
        second = other;
    });
    Frame();
    // The reference reads as empty once its object has been destroyed, which shows that the whole
    // object went and not just the component.
    EXPECT_FALSE(second);
    EXPECT_EQ(QuestManager::instance.get(), manager);
    EXPECT_EQ(Page(), Strings{"A"});
}

// ---- the page ----

using QuestPageTest = test::QuestSceneTest;

// Line counts 1 to 5 select the template with that number, and counts outside the range, here 0
// and 9, use the fifth.
TEST_F(QuestPageTest, EntriesUseTheTemplateForTheirLineCountAndTheirOwnText) {
    const int lines[] = {1, 2, 3, 4, 5, 0, 9};
    const char* expected[] = {"Entry1", "Entry2", "Entry3", "Entry4", "Entry5", "Entry5", "Entry5"};
    for (int n : lines) AddQuest("L" + std::to_string(n)).numberOfQuestDescriptionLines = n;
    list->questsInfo[0].questDescription = "Find the key newline then the door";
    Build();
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        QuestDisplay* entry = list->questsInfo[i].questDisplay.get();
        ASSERT_TRUE(entry) << i;
        // An entry keeps the name of the template it was copied from, so the name shows which one
        // was chosen.
        EXPECT_EQ(entry->gameObject()->name, expected[i]) << i;
        EXPECT_EQ(entry->transform()->parent(), page);
        EXPECT_TRUE(entry->questDescriptionText->transform()->IsChildOf(entry->transform()));
    }
    EXPECT_EQ(list->questsInfo[0].questDisplay->questDescriptionText->text, "Find the key\nthen the door");
    // The templates' own texts are still empty, so each description was written into the copy and
    // not into the shared original.
    for (GameObject* t : templateObjects) EXPECT_EQ(t->GetComponent<QuestDisplay>()->questDescriptionText->text, "");
}

// An optional quest changes from its open colours to its own completed pair, and the main quest to
// the ordinary completed pair. Text and icon are checked separately because each has its own
// colour field.
TEST_F(QuestPageTest, OptionalQuestsTakeTheOptionalColoursOpenAndCompleted) {
    QuestRequiredObjects& optional = AddQuest("Optional");
    optional.isOptional = true;
    optional.finishTriggers = {"o"};
    AddQuest("Main").finishTriggers = {"m"};
    Build();
    QuestDisplay* opt = list->questsInfo[0].questDisplay.get();
    QuestDisplay* main = list->questsInfo[1].questDisplay.get();
    EXPECT_EQ(opt->questDescriptionText->color, test::kTextOptional);
    EXPECT_EQ(opt->icon->color, (Color{0.0f, 0.0f, 0.5f, 1.0f}));
    // A main quest gets no colour on opening, so its text keeps the white it started with.
    EXPECT_EQ(main->questDescriptionText->color, Color::white);

    manager->CallTrigger("o");
    manager->CallTrigger("m");
    EXPECT_EQ(opt->questDescriptionText->color, test::kTextOptionalCompleted);
    EXPECT_EQ(opt->icon->color, (Color{0.5f, 0.5f, 0.0f, 1.0f}));
    EXPECT_EQ(main->questDescriptionText->color, test::kTextCompleted);
    EXPECT_EQ(main->icon->color, (Color{0.0f, 0.5f, 0.0f, 1.0f}));
    // The two triggers run two passes, so the cue plays twice. Within a single pass it would play
    // once.
    EXPECT_EQ(TakeCues().sounds, (Strings{"QuestDone", "QuestDone"}));
}

// The quest record refers to an entry that has been destroyed, and the engine must treat that as
// not opened instead of using it. The next pass makes a new entry and plays the new quest's cue.
TEST_F(QuestPageTest, AnEntryThatIsGoneCountsAsNoEntry) {
    QuestRequiredObjects& q = AddQuest("Lost");
    q.finishTriggers = {"lost"};
    Build();
    Destroy(q.questDisplay->gameObject());
    // Gives the destroy a frame to take effect before the pass looks at the entry.
    Frame();
    TakeCues();
    manager->CheckForUpdatedQuests();  // opens again
    EXPECT_EQ(Page(), Strings{"Lost"});
    EXPECT_EQ(TakeCues().sounds, Strings{"NewQuest"});
}

// A count of 2 selects the template that was cleared. The engine does not fall back on another
// one, and no cue announces a quest the page cannot show.
TEST_F(QuestPageTest, AMissingTemplateLeavesTheQuestUnopenedAndSilent) {
    AddQuest("NoTemplate").numberOfQuestDescriptionLines = 2;
    Build([this] { manager->questDisplayTemplate2 = nullptr; });
    TakeCues();
    manager->CheckForUpdatedQuests();
    EXPECT_TRUE(Page().empty());
    EXPECT_TRUE(TakeCues().sounds.empty());
}

// ---- conversation icons ----

using QuestIconTest = test::QuestSceneTest;

// The icon is matched by name, the character's class name followed by "Icon", so GhostNPC leads to
// position 1. The third quest does not ask for an icon and gets -1, which leaves Dirazed's icon
// off although that quest is open.
TEST_F(QuestIconTest, ACharactersIconFollowsItsQuestsOpeningAndCompleting) {
    QuestRequiredObjects& first = AddQuest("Talk");
    first.npcToCheckScriptName = "GhostNPC";
    first.showConversationIcon = true;
    first.finishTriggers = {"talked"};
    QuestRequiredObjects& next = AddQuest("Talk again");
    next.npcToCheckScriptName = "GhostNPC";
    next.showConversationIcon = true;
    next.prerequisiteTriggers = {"talked"};
    next.finishTriggers = {"again"};
    QuestRequiredObjects& silent = AddQuest("No icon");
    silent.npcToCheckScriptName = "DirazedNPCTolvanir";
    silent.finishTriggers = {"never"};
    Build();
    EXPECT_EQ(list->questsInfo[0].conversationIconListPosition, 1);
    EXPECT_EQ(list->questsInfo[2].conversationIconListPosition, -1);
    EXPECT_TRUE(icons[1]->activeSelf());
    EXPECT_FALSE(icons[0]->activeSelf());

    manager->CallTrigger("talked");  // one completes, the next opens in the same pass
    // Completing the first quest alone would switch the icon off, but the opening of the next one
    // in the same pass keeps it on.
    EXPECT_TRUE(icons[1]->activeSelf());
    manager->CallTrigger("again");
    EXPECT_FALSE(icons[1]->activeSelf());
    // There is one mark for each icon, and both are back at 0 after the pass, so an old change
    // cannot affect the next pass.
    EXPECT_EQ(manager->stateOfIconChangedThisCycle, (std::vector<int>{0, 0}));
}

// The engine does not count the open quests of a character. Two is still open and wants the same
// icon, but the completion of One switches it off, and this test holds that behaviour in place.
TEST_F(QuestIconTest, AnyCompletionSwitchesTheIconOffWhileAnotherQuestOfItIsOpen) {
    for (const char* name : {"One", "Two"}) {
        QuestRequiredObjects& q = AddQuest(name);
        q.npcToCheckScriptName = "GhostNPC";
        q.showConversationIcon = true;
        q.finishTriggers = {name};
    }
    Build();
    EXPECT_TRUE(icons[1]->activeSelf());
    manager->CallTrigger("One");
    EXPECT_FALSE(icons[1]->activeSelf());
}

// Loose names no character, so the position 1 left in its record must be reset to -1 at the start
// or its completion would act on Ghost's icon. Unnamed does match characters by class, but an icon
// has to bear the exact name.
TEST_F(QuestIconTest, AQuestWithoutACharacterOrAMatchingIconTouchesNoIcon) {
    QuestRequiredObjects& loose = AddQuest("Loose");
    loose.showConversationIcon = true;
    loose.conversationIconListPosition = 1;  // left in the shared list by an earlier scene
    loose.finishTriggers = {"loose"};
    QuestRequiredObjects& unnamed = AddQuest("Unnamed");
    unnamed.npcToCheckScriptName = "NPC";  // no icon is named "NPCIcon"
    unnamed.showConversationIcon = true;
    // One icon is on and the other off before the engine starts, so a wrong switch in either
    // direction would show.
    Build([this] { icons[0]->SetActive(true); });
    EXPECT_EQ(list->questsInfo[0].conversationIconListPosition, -1);
    EXPECT_EQ(list->questsInfo[1].conversationIconListPosition, -1);
    EXPECT_FALSE(icons[1]->activeSelf());
    // This pass completes both quests, since Unnamed has nothing left to finish, and neither icon
    // changes.
    manager->CallTrigger("loose");
    EXPECT_TRUE(icons[0]->activeSelf());
    EXPECT_FALSE(icons[1]->activeSelf());
}

}  // namespace
}  // namespace keld
