// Both Dirazed characters: their choice of conversation, the spell, the
// teleport away and what a reload shows.
#include <string>
#include <vector>

#include "platform/save_file.h"
#include "progress/characters/character_level.h"
#include "progress/characters/dirazed_npc_quarnel.h"
#include "progress/characters/dirazed_npc_tolvanir.h"
#include "progress/characters/dirazed_teleport.h"

namespace keld::test {

namespace {

// Shares one level between the two characters. SetUp only fills in the authored data; nothing is
// built until a test calls Load or LoadFresh. What differs by character is left to TypeName and
// SetCharacter, which are specialised below.
template <class T>
class DirazedLevel : public CharacterLevel<T> {
protected:
    void SetUp() override {
        CharacterLevel<T>::SetUp();
        // The bag gets an entry for each of these names and no others. An item added to a test
        // case must be listed here too, or Hold fails on the missing entry.
        this->items = {"Coins",
                       "OrbOfDuvevuz",
                       "LeftOrbFragment",
                       "RightCenterDefectiveOrb",
                       "TolviteScroll",
                       "RelicOfBygoneShells",
                       "ElectromagneticShards",
                       "LavasaurusDroppings",
                       "LavaLamp"};
        this->characterType = TypeName();
        // The build appends the conversation number to this list. The reload tests need
        // "teleported" in it: it is how a rebuilt character learns that it has already gone.
        this->savedFields = {{"teleported", "System.Boolean", "False", TypeName()}};
        // Runs at the end of every build, once the character exists, so each Load replaces the
        // teleport and both spark objects along with the character. The teleport sits on the
        // holder, the character's parent.
        this->setUp = [this](T& character) {
            GameObject* holderObject = character.transform()->parent()->gameObject();
            teleport = holderObject->template AddComponent<DirazedTeleport>();
            start = GameObject::Create("SparkStart", holderObject->transform());
            end = GameObject::Create("SparkEnd", holderObject->transform());
            end->transform()->localPosition = Vector3(3.0f, 0.0f, 0.0f);
            // Both start switched off, so finding them active later shows that the teleport
            // switched them on.
            start->SetActive(false);
            end->SetActive(false);
            teleport->particleStart = start;
            teleport->particleEnd = end;
            character.dirazedTeleport = teleport;
            SetCharacter(character);
        };
    }
    // Neither this nor SetCharacter has a general definition, so using the level with a third
    // character type fails to link until both are specialised for it.
    static std::string TypeName();
    void SetCharacter(T& character);
    // Sets flags on the character already loaded, so it must follow Load. It only adds: flags that
    // are already set stay set.
    void Finished(std::vector<int> numbers) {
        for (int n : numbers) this->character->conversationsFinished[n] = true;
    }

    DirazedTeleport* teleport = nullptr;
    GameObject* start = nullptr;
    GameObject* end = nullptr;
    // The spell and the wand are set for Tolvanir alone and stay null in the Quarnel tests.
    GameObject* spell = nullptr;
    GameObject* wand = nullptr;
};

// These specialisations must stand before the first test that uses the level, since the language
// forbids specialising a member after it has been instantiated.
template <> std::string DirazedLevel<DirazedNPCQuarnel>::TypeName() { return "DirazedNPCQuarnel"; }
template <> std::string DirazedLevel<DirazedNPCTolvanir>::TypeName() { return "DirazedNPCTolvanir"; }
template <> void DirazedLevel<DirazedNPCQuarnel>::SetCharacter(DirazedNPCQuarnel& c) { teleport->dirazedQuarnel = &c; }
// The spell starts off and the wand on, so a cast can be seen as the two changing places.
template <> void DirazedLevel<DirazedNPCTolvanir>::SetCharacter(DirazedNPCTolvanir& c) {
    teleport->dirazedTolvanir = &c;
    spell = GameObject::Create("Spell", c.transform());
    spell->SetActive(false);
    wand = GameObject::Create("Wand", c.transform());
    c.particlesSpell = spell;
    c.particlesWand = wand;
}

using QuarnelDirazed = DirazedLevel<DirazedNPCQuarnel>;
using TolvanirDirazed = DirazedLevel<DirazedNPCTolvanir>;

// Each case starts from an authored level, sets what was said and what is carried, then presses
// once for every entry in lines. An empty entry means that the press starts nothing.
TEST_F(QuarnelDirazed, ChoosesByFinishedConversationsOrbAndFragments) {
    struct Case {
        const char* name;
        std::vector<int> finished;
        std::vector<std::string> held;
        std::vector<std::string> lines;  // what each press starts
        std::vector<bool> finishedAfter;  // conversations 0 to 3
        std::vector<std::string> triggers;
        bool leaves;
    };
    // Conversation 0 comes before everything, even with the orb in the bag. After it the orb wins
    // over a fragment and leads to c1 and the teleport. Conversations 2 and 3 are not marked
    // finished, so a second press repeats them, yet "HasFragments" is listed once after two runs
    // of c2. With 0 and 1 finished, holding the orb starts nothing.
    const std::vector<Case> cases = {
        {.name = "first meeting",
         .finished = {},
         .held = {"OrbOfDuvevuz"},
         .lines = {"c0"},
         .finishedAfter = {true, false, false, false},
         .triggers = {},
         .leaves = false},
        {.name = "orb and fragment together",
         .finished = {0},
         .held = {"OrbOfDuvevuz", "LeftOrbFragment"},
         .lines = {"c1"},
         .finishedAfter = {true, true, false, false},
         .triggers = {},
         .leaves = true},
        {.name = "fragments only, twice",
         .finished = {0},
         .held = {"RightCenterDefectiveOrb"},
         .lines = {"c2", "c2"},
         .finishedAfter = {true, false, false, false},
         .triggers = {"HasFragments"},
         .leaves = false},
        {.name = "empty-handed",
         .finished = {0},
         .held = {},
         .lines = {"c3", "c3"},
         .finishedAfter = {true, false, false, false},
         .triggers = {},
         .leaves = false},
        {.name = "all said",
         .finished = {0, 1},
         .held = {"OrbOfDuvevuz"},
         .lines = {""},
         .finishedAfter = {true, true, false, false},
         .triggers = {},
         .leaves = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFresh();
        teleport->StopAllCoroutines();  // a finished orb conversation would already be leaving
        Finished(c.finished);
        for (const std::string& item : c.held) Give(item);
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < c.lines.size(); ++i) lines.push_back(Talk());
        EXPECT_EQ(lines, c.lines);
        for (int n = 0; n < 4; ++n) EXPECT_EQ(character->conversationsFinished[n], c.finishedAfter[n]) << n;
        EXPECT_EQ(Triggers(), c.triggers);
        EXPECT_FALSE(character->talking);
        EXPECT_EQ(teleport->Teleporting(), c.leaves);
        EXPECT_EQ(collider->enabled(), !c.leaves);
    }
}

TEST_F(QuarnelDirazed, TheTeleportTakesSixSecondsSavesAndAReloadHidesItAtOnce) {
    Load();
    Finished({0});
    Give("OrbOfDuvevuz");
    EXPECT_EQ(Talk(), "c1");
    // Taken when the sparks have already left the holder, to check below that they stay in place
    // when the holder goes off.
    const Vector3 arrival = end->transform()->position();
    EXPECT_TRUE(start->activeSelf());
    EXPECT_TRUE(end->activeSelf());
    // The end sparks must be out of the holder's hierarchy: as its child they would vanish with
    // it, and the activeInHierarchy check below would fail.
    EXPECT_EQ(end->transform()->parent(), nullptr);
    // The two runs bracket the six seconds: nothing has gone at 5.8 s, and everything has by 6.2
    // s.
    Run(5.8f, kDt);
    EXPECT_FALSE(character->teleported);
    EXPECT_TRUE(holder->activeSelf());
    EXPECT_TRUE(IconOn("DirazedIcon"));
    Run(0.4f, kDt);
    EXPECT_TRUE(character->teleported);
    EXPECT_FALSE(holder->activeSelf());
    EXPECT_FALSE(IconOn("DirazedIcon"));
    EXPECT_TRUE(end->activeInHierarchy());
    EXPECT_EQ(end->transform()->position(), arrival);

    // The holder going off saved the level: back at once, gone at once.
    Load();
    EXPECT_TRUE(character->teleported);
    // Load ran a single 0.02 s frame, so the holder went off without a second six-second wait. The
    // members now point to the rebuilt objects.
    EXPECT_FALSE(holder->activeSelf());
}

TEST_F(QuarnelDirazed, LeavesAfterAResumedOrbConversationOrASaveDuringTheTeleport) {
    struct Case {
        const char* name;
        // The sign picks the route. Above zero, the time runs from the press; below zero, the
        // conversation is first played to its end and the time runs from there, so -3.0 saves
        // halfway through the six seconds.
        float saveAfter;  // seconds after the press that starts conversation 1
    };
    // 0.04 s: in the middle of the conversation; 3 s after it ended: in the teleport's wait.
    for (const Case& c : std::vector<Case>{{"resumed conversation", 0.04f}, {"save inside the wait", -3.0f}}) {
        SCOPED_TRACE(c.name);
        LoadFresh();
        Finished({0});
        Give("OrbOfDuvevuz");
        if (c.saveAfter > 0) {
            character->OnPointerDown();
            Run(c.saveAfter, kDt);
            // Guards the case itself: if the conversation were already over, the save would not
            // test a resumed one.
            ASSERT_TRUE(character->talking);
        } else {
            ASSERT_EQ(Talk(), "c1");
            Run(-c.saveAfter, kDt);
            ASSERT_FALSE(character->teleported);
        }
        manager->Save();

        Load();
        // The save came before the departure, so the reloaded character must still be here; its
        // leaving below is then the work of the reloaded level.
        ASSERT_FALSE(character->teleported);
        // Only the interrupted conversation needs another press. After a save inside the wait, the
        // character must leave with no press at all.
        if (c.saveAfter > 0) {
            EXPECT_EQ(Talk(), "c1");  // the reload resumes it
        }
        EXPECT_TRUE(character->conversationsFinished[1]);
        // Long enough for a whole new wait, so the test holds even if the three seconds spent
        // before the save are not counted.
        Run(6.1f, kDt);
        EXPECT_TRUE(character->teleported);
        EXPECT_FALSE(holder->activeSelf());
        EXPECT_FALSE(IconOn("DirazedIcon"));
    }
}

TEST_F(QuarnelDirazed, ATeleportWithoutItsCharacterIsLoggedNotFollowed) {
    Load();
    // The other character pointer was never set in this level, so the teleport now has neither.
    // Seven seconds is past the usual six, and the holder must still be there.
    teleport->dirazedQuarnel = nullptr;
    teleport->Teleport();
    Run(7.0f, kDt);
    EXPECT_TRUE(LogContains("neither dirazedQuarnel nor dirazedTolvanir"));
    EXPECT_TRUE(holder->activeSelf());
}

TEST_F(TolvanirDirazed, ChoosesByScrollSpellItemsAndSelection) {
    // A repeated name is a count, as each entry is given singly: one relic, two shards, four
    // droppings and one lamp.
    const std::vector<std::string> allSpellItems = {"RelicOfBygoneShells", "ElectromagneticShards",
                                                    "ElectromagneticShards", "LavasaurusDroppings",
                                                    "LavasaurusDroppings", "LavasaurusDroppings",
                                                    "LavasaurusDroppings", "LavaLamp"};
    std::vector<std::string> threeDroppings = allSpellItems;
    // Index 3 is the first of the droppings, after the relic and two shards, so exactly one
    // dropping goes and three remain.
    threeDroppings.erase(threeDroppings.begin() + 3);
    struct Case {
        const char* name;
        std::vector<int> finished;
        std::vector<std::string> held;
        std::string selected;
        std::string line;
        std::vector<int> finishedAfter;
        bool spell;
        bool leaves;
    };
    // Offered and carried items lead to the same line in the paired cases. Selecting something of
    // no use at that point gives c1: the lamp before the scroll or after the spell, or coins.
    // Conversations 1, 3 and 4 stay unfinished, while 0, 2, 5 and 6 are marked. Only c5 casts the
    // spell and only c6 leads to the teleport.
    const std::vector<Case> cases = {
        {.name = "greeting first",
         .finished = {},
         .held = {"TolviteScroll"},
         .selected = "TolviteScroll",
         .line = "c0",
         .finishedAfter = {0},
         .spell = false,
         .leaves = false},
        {.name = "lamp before the scroll",
         .finished = {0},
         .held = {"LavaLamp"},
         .selected = "LavaLamp",
         .line = "c1",
         .finishedAfter = {0},
         .spell = false,
         .leaves = false},
        {.name = "the scroll offered",
         .finished = {0},
         .held = {"TolviteScroll"},
         .selected = "TolviteScroll",
         .line = "c2",
         .finishedAfter = {0, 2},
         .spell = false,
         .leaves = false},
        {.name = "the scroll carried",
         .finished = {0},
         .held = {"TolviteScroll"},
         .selected = "",
         .line = "c2",
         .finishedAfter = {0, 2},
         .spell = false,
         .leaves = false},
        {.name = "no scroll yet",
         .finished = {0},
         .held = {},
         .selected = "",
         .line = "c3",
         .finishedAfter = {0},
         .spell = false,
         .leaves = false},
        {.name = "three of four droppings offered",
         .finished = {0, 2},
         .held = threeDroppings,
         .selected = "LavasaurusDroppings",
         .line = "c4",
         .finishedAfter = {0, 2},
         .spell = false,
         .leaves = false},
        {.name = "three of four droppings carried",
         .finished = {0, 2},
         .held = threeDroppings,
         .selected = "",
         .line = "c4",
         .finishedAfter = {0, 2},
         .spell = false,
         .leaves = false},
        {.name = "all four offered",
         .finished = {0, 2},
         .held = allSpellItems,
         .selected = "LavasaurusDroppings",
         .line = "c5",
         .finishedAfter = {0, 2, 5},
         .spell = true,
         .leaves = false},
        {.name = "all four carried",
         .finished = {0, 2},
         .held = allSpellItems,
         .selected = "",
         .line = "c5",
         .finishedAfter = {0, 2, 5},
         .spell = true,
         .leaves = false},
        {.name = "something it has no use for",
         .finished = {0, 2},
         .held = {"Coins"},
         .selected = "Coins",
         .line = "c1",
         .finishedAfter = {0, 2},
         .spell = false,
         .leaves = false},
        {.name = "a spell item after the spell",
         .finished = {0, 2, 5},
         .held = {"LavaLamp"},
         .selected = "LavaLamp",
         .line = "c1",
         .finishedAfter = {0, 2, 5},
         .spell = false,
         .leaves = false},
        {.name = "the last talk",
         .finished = {0, 2, 5},
         .held = {},
         .selected = "",
         .line = "c6",
         .finishedAfter = {0, 2, 5, 6},
         .spell = false,
         .leaves = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFresh();
        Finished(c.finished);
        for (const std::string& item : c.held) Give(item);
        // Selects the item after it has been given; a case with an empty name leaves the item
        // merely carried.
        if (!c.selected.empty()) Hold(c.selected);
        EXPECT_EQ(Talk(), c.line);
        std::vector<int> finished;
        for (int n = 0; n < 7; ++n)
            if (character->conversationsFinished[n]) finished.push_back(n);
        EXPECT_EQ(finished, c.finishedAfter);
        // The selection taken for the conversation must be cleared by its end, or it could sway
        // the next choice.
        EXPECT_EQ(character->selectedItem, "");
        EXPECT_EQ(spell->activeSelf(), c.spell);
        EXPECT_EQ(wand->activeSelf(), !c.spell);
        EXPECT_EQ(anim->GetTrigger("CastingSpell"), c.spell);
        EXPECT_EQ(teleport->Teleporting(), c.leaves);
        // The collider is off both during the cast and during the departure, and on in the
        // remaining cases.
        EXPECT_EQ(collider->enabled(), !c.spell && !c.leaves);
        if (c.spell) {
            // By 4.1 s the cast must have undone itself: wand back, spell off, and the collider on
            // again so that the character can be pressed for its last talk.
            Run(4.1f, kDt);
            EXPECT_FALSE(spell->activeSelf());
            EXPECT_TRUE(wand->activeSelf());
            EXPECT_TRUE(collider->enabled());
        }
        if (c.leaves) {
            Run(6.1f, kDt);
            EXPECT_TRUE(character->teleported);
            EXPECT_FALSE(holder->activeSelf());
            // Load, not LoadFresh, because the save file written on leaving is what is being
            // checked. The next case deletes it.
            Load();
            EXPECT_FALSE(holder->activeSelf());
        }
    }
}

// Saves during c5 and reloads. The conversation must play again and be marked finished, but
// without the cast that normally ends it.
TEST_F(TolvanirDirazed, AResumedSpellConversationIsFinishedWithoutASecondSpell) {
    Load();
    Finished({0, 2});
    for (const char* item : {"RelicOfBygoneShells", "LavaLamp"}) Give(item);
    // Gives the same full set as the case table, with counts instead of repeated entries.
    Give("ElectromagneticShards", 2);
    Give("LavasaurusDroppings", 4);
    character->OnPointerDown();
    // Two frames, enough to be inside the conversation and not past it; the assertion below
    // confirms that.
    Run(0.04f, kDt);
    ASSERT_TRUE(character->talking);
    manager->Save();
    Load();
    EXPECT_EQ(Talk(), "c5");
    EXPECT_TRUE(character->conversationsFinished[5]);
    // The reload built a new spell object that starts off, so finding it active here could only
    // come from the resumed conversation.
    EXPECT_FALSE(spell->activeSelf());
    EXPECT_TRUE(collider->enabled());
}

}  // namespace

}  // namespace keld::test
