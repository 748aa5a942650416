// Ayla in the demo world Quarnel, along content/walkthroughs/quarnel-ayla.txt:
// the conversation with its gifts and its price, the quest it completes, the
// signpost's prompt and the number pad, as the transcript shows them; and her
// face, which blinks while she is silent and moves its mouth while she talks.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/played_transcript.h"
#include "platform/engine.h"
#include "platform/save_file.h"
#include "progress/characters/ayla_npc.h"
#include "progress/characters/npc_face_material_manager.h"

namespace keld {
namespace {

class AylaDemoTest : public test::WalkthroughTest {
protected:
    void TearDown() override {
        engine.reset();
        test::WalkthroughTest::TearDown();
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(AylaDemoTest, TheWalkthroughTalksTradesAnswersThePromptAndTypesOnThePad) {
    const Played p = Play({"--script", Walkthrough("quarnel-ayla.txt").string()});
    ASSERT_EQ(p.exit, 0) << p.err;
    const std::vector<std::string> keyLines = {
        "Quest opened: Meet Ayla",
        "Bag: PieceOfWood +1 (now 1)",
        "Ayla says \"Welcome to Quarnel, traveller. I am Ayla.\"",
        "You reply \"Hello, Ayla!\"",
        "Ayla says \"Take this shell. It sings when the moons rise.\"",
        "Bag: Shell +1 (now 1)",
        "You reply \"Thank you!\"",
        "Ayla says \"My fire is dying. A dry stick and a few coins would help.\"",
        "You reply \"Here you are.\"",
        "Bag: PieceOfWood -1 (now 0)",
        "Bag: Coins -5 (now 0)",
        "Ayla says \"Bless you. Come back when you have two hundred coins.\"",
        "Quest completed: Meet Ayla",
        "Ayla says \"Bring me two hundred coins and I will mend the bridge.\"",
        "Prompt: \"Rest by the fire a while?\"",
        "Prompt answered: yes",
        "Trigger RestedByTheFire",
        "Pad open",
        "Pad shows \"1\"",
        "Pad shows \"12\"",
        "Pad shows \"123\"",
        "Pad entered 123",
        "Trigger PadCodeEntered",
        "> aim head SaveButton",
        "Saved Quarnel.txt",  // the save button
        "Headset off",
        "Saved Quarnel.txt",
    };
    test::ExpectInOrder(p, keyLines);
    EXPECT_EQ(p.Find("Bag: Shell +1 (now 2)"), -1) << "the shell is given once";
    EXPECT_EQ(p.Find("Trigger WalkedOn"), -1);
    ASSERT_FALSE(p.lines.empty());
    EXPECT_NE(p.lines.back().find("0 warnings, 0 errors"), std::string::npos) << p.lines.back();
}

TEST_F(AylaDemoTest, AConversationLeftByAQuitInsideTheGiftResumesAfterTheReloadWithoutASecondGift) {
    const auto play = [this](const std::string& name, const std::string& script) {
        return Play({"--script", Script(name, script).string()});
    };
    // Quit 1 s into the wait that follows the shell's flight.
    const Played first = play("first.txt",
                              "wait 3\naim head WoodPile/PieceOfWood\nclick one\nwait 5\n"
                              "aim head AylaCorner/Ayla\nclick one\nwait 4\nclick one\nwait 2\nclick one\nwait 5.6\nquit\n");
    ASSERT_EQ(first.exit, 0) << first.err;
    ASSERT_GE(first.Find("Bag: Shell +1 (now 1)"), 0) << first.out;
    SetDataFolder(data());
    SaveFile::DropCache();
    EXPECT_EQ(SaveFile::Load<int>("AylanpcItemsDoneInStep", "Quarnel.txt"), 1) << "saved inside the gift step";
    SetDataFolder({});

    const Played again = play("again.txt", "wait 3\naim head AylaCorner/Ayla\nclick one\nwait 1\nclick one\nwait 3\nquit\n");
    ASSERT_EQ(again.exit, 0) << again.err;
    EXPECT_GE(again.Find("Bag holds: Coins 5, PieceOfWood 1, Shell 1"), 0) << again.out;
    // The exchange resumes at its reply, which waits for one more click.
    const int reply = again.Find("You reply \"Thank you!\"");
    EXPECT_GE(reply, 0) << again.out;
    EXPECT_EQ(again.Find("Ayla says \"Take this shell. It sings when the moons rise.\""), -1) << again.out;
    EXPECT_EQ(again.out.find("Bag: Shell"), std::string::npos) << again.out;
}

TEST_F(AylaDemoTest, HerFaceBlinksWhileSilentAndNeverRestsWhileSheTalks) {
    SetDataFolder(dir / "fresh");
    PlayerPrefs::Reload();
    SaveFile::DropCache();
    Resources::ClearCache();
    engine = std::make_unique<Engine>();
    Content::Install(*engine);
    ASSERT_TRUE(engine->LoadScene("Quarnel"));
    auto* ayla = FindObjectOfType<AylaNPC>();
    ASSERT_NE(ayla, nullptr);
    NPCFaceMaterialManager* face = ayla->faceMaterialManager.get();
    ASSERT_NE(face, nullptr);
    const auto cell = [face]() -> Vector2 { return face->faceMaterial->mainTextureOffset; };

    bool blinked = false;
    for (int i = 0; i < 72 * 5; ++i) {
        engine->Step(1.0f / 72.0f);
        blinked |= cell() == Vector2(0.0f, 0.5f);
    }
    EXPECT_TRUE(blinked);

    // The camera is within her reach at the start: the press starts her welcome.
    ayla->OnPointerDown();
    ASSERT_TRUE(ayla->talking);
    for (int i = 0; i < 72 * 2; ++i) {  // the voice lasts 2.5 s
        engine->Step(1.0f / 72.0f);
        ASSERT_NE(cell(), Vector2(0.0f, 0.0f)) << "the resting face while talking, frame " << i;
    }
    EXPECT_TRUE(ayla->GetComponent<Animator>()->GetBool("Talking"));
}

}  // namespace
}  // namespace keld
