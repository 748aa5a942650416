// The face atlas cells, the mouth while talking and the blinks while silent.
#include "progress/characters/npc_face_material_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/random.h"
#include "support/engine_fixture.h"

namespace keld::test {
namespace {

// One entry for each change, with the time of the first frame that showed it. A face lasts until
// the time of the next entry, so the difference between two neighbours is how long it was held.
struct Shown {
    double time;
    int face;
};

class FaceTest : public EngineTest {
protected:
    // Pass false for buildScene when the test opens the scene itself to add more objects; it must
    // then also end it. Face 0 rests and face 1 blinks unless a test changes that afterwards.
    NPCFaceMaterialManager* MakeFace(int textures, int faces, bool buildScene = true) {
        if (buildScene) engine->BeginScene("Faces");
        auto* go = GameObject::Create("Face");
        face = go->AddComponent<NPCFaceMaterialManager>();
        face->faceMaterial = std::make_shared<Material>();
        for (int i = 0; i < textures; ++i) face->faceTextures.push_back("Atlas" + std::to_string(i));
        face->numberOfFaces = faces;
        face->defaultFaceLocation = 0;
        face->blinkFaceLocation = 1;
        if (buildScene) engine->EndScene();
        return face;
    }
    // The cell the material shows now (-1 for none of the built cells).
    int ShownFace() const {
        // Texture and offset must both match, because the offsets repeat in each texture: cell 0
        // and cell 4 both lie at (0, 0). Before the cells are built the loop finds nothing and -1
        // is returned.
        for (std::size_t i = 0; i < face->faceLocations.size(); ++i) {
            const FaceLocation& cell = face->faceLocations[i];
            if (face->faceMaterial->mainTexture == face->faceTextures[cell.textureNumber] &&
                face->faceMaterial->mainTextureOffset == cell.offset)
                return static_cast<int>(i);
        }
        return -1;
    }
    // Frames of 10 ms, recording every change of the face shown.
    void Watch(float seconds) {
        // Adding 0.5 rounds to the nearest whole number of frames, so a product that lands just
        // under it loses none: 0.5 s is 50 frames. The recorded times are therefore exact only to
        // about 10 ms, which is why the checks allow 0.011.
        for (int i = 0; i < static_cast<int>(seconds * 100.0f + 0.5f); ++i) {
            Frame(0.01f);
            const int now = ShownFace();
            if (shown.empty() || shown.back().face != now) shown.push_back({Time::time(), now});
        }
    }

    NPCFaceMaterialManager* face = nullptr;
    std::vector<Shown> shown;
};

// A texture holds four cells, two by two, and the vertical offset moves first. Face 5 is thus the
// second cell of texture 1, at (0, 0.5). Building stops at the number asked for or when the
// textures run out, whichever comes first.
TEST_F(FaceTest, CellsAreBuiltTextureByTextureColumnByColumn) {
    struct Case {
        int textures, faces;
        std::vector<FaceLocation> cells;
    };
    const std::vector<Case> cases = {
        {1, 4, {{0, {0, 0}}, {0, {0, 0.5f}}, {0, {0.5f, 0}}, {0, {0.5f, 0.5f}}}},
        {2, 6, {{0, {0, 0}}, {0, {0, 0.5f}}, {0, {0.5f, 0}}, {0, {0.5f, 0.5f}}, {1, {0, 0}}, {1, {0, 0.5f}}}},
        {1, 2, {{0, {0, 0}}, {0, {0, 0.5f}}}},
        // More faces than the textures hold: only the cells there are, and a warning.
        {1, 6, {{0, {0, 0}}, {0, {0, 0.5f}}, {0, {0.5f, 0}}, {0, {0.5f, 0.5f}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.textures) + " textures, " + std::to_string(c.faces) + " faces");
        // Without this reset the assignment would construct the new engine while the old one still
        // exists and destroy the old one last.
        engine.reset();
        engine = std::make_unique<Engine>();
        MakeFace(c.textures, c.faces);
        face->SetupFaces();
        ASSERT_EQ(face->faceLocations.size(), c.cells.size());
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            EXPECT_EQ(face->faceLocations[i].textureNumber, c.cells[i].textureNumber) << i;
            EXPECT_EQ(face->faceLocations[i].offset, c.cells[i].offset) << i;
        }
    }
    EXPECT_TRUE(LogContains("6 faces asked for"));
}

TEST_F(FaceTest, SetFaceShowsTheCellAndIgnoresOneNotBuilt) {
    MakeFace(2, 6);
    face->SetFace(5);  // builds the cells first
    EXPECT_EQ(face->faceMaterial->mainTexture, "Atlas1");
    EXPECT_EQ(face->faceMaterial->mainTextureOffset, Vector2(0, 0.5f));
    // Six faces are numbered 0 to 5, so 6 and -1 lie just outside at either end. Both must leave
    // the material showing cell 5.
    face->SetFace(6);
    face->SetFace(-1);
    EXPECT_EQ(face->faceMaterial->mainTexture, "Atlas1");
    EXPECT_TRUE(LogContains("there is no face 6"));
}

TEST_F(FaceTest, TalkingNeverShowsTheRestingFaceAndHoldsEachMouthUpToALittleOverATenth) {
    for (const unsigned seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        engine.reset();
        engine = std::make_unique<Engine>();
        Random::Engine().InitState(seed);
        MakeFace(2, 7);
        face->defaultFaceLocation = 3;
        shown.clear();
        auto* talker = GameObject::Find("Face")->GetComponent<NPCFaceMaterialManager>();
        talker->StartCoroutine(face->LipSync());
        const std::size_t first = shown.size();
        Watch(20.0f);
        // With at most 0.39 s for a draw, 20 s hold at least 51 draws. Repeated faces merge into
        // one entry, so slightly fewer changes are asked for.
        ASSERT_GT(shown.size(), first + 40);
        for (std::size_t i = first; i < shown.size(); ++i) EXPECT_NE(shown[i].face, 3) << "at " << shown[i].time;
        // A face drawn twice in a row shows as one longer hold; each draw waits 0.05 to 0.39 s.
        for (std::size_t i = first + 1; i < shown.size(); ++i) EXPECT_GE(shown[i].time - shown[i - 1].time, 0.05 - 1e-4);

        // Once the talk is over: the resting face, and blinking again.
        face->npcTalking = false;
        shown.clear();
        // Half a second outlasts the longest hold of 0.39 s, so the last mouth is over and the
        // resting face is back. The 4.5 s that follow are longer than the longest wait for a
        // blink.
        Watch(0.5f);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().face, 3);
        Watch(4.5f);
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const Shown& s) { return s.face == 1; }));
    }
}

TEST_F(FaceTest, BlinksComeEveryThreeToFourSecondsForATenthAndNeverWhileTalking) {
    MakeFace(1, 4);
    face->SetFace(0);
    Watch(40.0f);
    std::vector<double> blinkStarts;
    // The last entry is left out because nothing after it tells when it ended.
    for (std::size_t i = 0; i + 1 < shown.size(); ++i)
        if (shown[i].face == 1) {
            blinkStarts.push_back(shown[i].time);
            EXPECT_NEAR(shown[i + 1].time - shown[i].time, 0.1, 0.011);
            EXPECT_EQ(shown[i + 1].face, 0);
        }
    // The slowest cycle is a wait of 4 s and a blink of 0.1 s. Nine of those take 36.9 s, which
    // fits into the 40 s watched.
    ASSERT_GE(blinkStarts.size(), 9u);
    EXPECT_NEAR(blinkStarts[0], 3.5, 0.51);
    for (std::size_t i = 1; i < blinkStarts.size(); ++i) {
        const double gap = blinkStarts[i] - blinkStarts[i - 1] - 0.1;  // from the end of the last blink
        EXPECT_GE(gap, 3.0 - 0.011);
        EXPECT_LE(gap, 4.0 + 0.011);
    }

    // Talking: every draw picks mouth face 2, so a blink would be the only
    // way for face 1 to show.
    for (int i = 0; i < 3000; ++i) Random::Engine().Script({0.6f});
    // Even at the shortest hold of 0.05 s, 12 s need no more than 240 draws of a face, so the 3000
    // queued values cannot run out. The 12 s also span several waits for a blink.
    face->StartCoroutine(face->LipSync());
    shown.clear();
    Watch(12.0f);
    ASSERT_FALSE(shown.empty());
    for (const Shown& s : shown) EXPECT_EQ(s.face, 2) << "at " << s.time;
    // Values still queued would otherwise answer the draws of whatever runs next.
    Random::Engine().ClearScript();
}

// A talk that started another blinking sequence without ending the earlier one would leave many
// running side by side. Over the 20 s watched, one sequence gives at least 4 blinks (20 / 4.1) and
// at most 6 (20 / 3.1).
TEST_F(FaceTest, ShortTalksDoNotMultiplyTheBlinks) {
    MakeFace(1, 4);
    face->SetFace(0);
    Frame(0.01f);
    // Twenty talks of 0.5 s, each shorter than the wait between blinks.
    for (int talk = 0; talk < 20; ++talk) {
        face->StartCoroutine(face->LipSync());
        Watch(0.5f);
        face->npcTalking = false;
        Watch(0.5f);
    }
    shown.clear();
    Watch(20.0f);
    const auto blinks = std::count_if(shown.begin(), shown.end(), [](const Shown& s) { return s.face == 1; });
    EXPECT_GE(blinks, 4);
    EXPECT_LE(blinks, 6);  // one blinking sequence: at most one blink each 3.1 s
}

// The only cell is the resting face, so drawing until another one comes up would never end. The
// blink face 1 is not built either, and asking for it must change nothing.
TEST_F(FaceTest, OneFaceOnlyDoesNotHangAndKeepsTheRestingFace) {
    MakeFace(1, 1);
    face->SetFace(0);
    face->StartCoroutine(face->LipSync());
    Watch(2.0f);
    EXPECT_EQ(ShownFace(), 0);
    face->npcTalking = false;
    Watch(0.5f);
    EXPECT_EQ(ShownFace(), 0);
}

TEST_F(FaceTest, DebugSwitchAndTalkTestDriverStartAndStopTheTalk) {
    engine->BeginScene("Faces");
    MakeFace(1, 4, false);
    auto* driverObj = GameObject::Create("Driver");
    auto* anim = driverObj->AddComponent<Animator>();
    auto* driver = driverObj->AddComponent<NPCTalkTest>();
    driver->materialManager = face;
    driver->animator = anim;
    driver->talkTime = 1.0f;
    auto* lonely = GameObject::Create("Lonely")->AddComponent<NPCTalkTest>();
    engine->EndScene();

    // Raising the switch flips the talk at the next frame, so the first raise starts it and the
    // second stops it. It is raised anew each time.
    face->debugChangeLipSyncState = true;
    Frame();
    EXPECT_TRUE(face->npcTalking);
    face->debugChangeLipSyncState = true;
    Frame();
    EXPECT_FALSE(face->npcTalking);

    driver->startTalking = true;
    lonely->startTalking = true;  // no face: talks with nothing and stops without a fault
    Frame();
    EXPECT_TRUE(face->npcTalking);
    EXPECT_TRUE(anim->GetBool("Talking"));
    Run(1.0f);
    EXPECT_FALSE(face->npcTalking);
    EXPECT_FALSE(anim->GetBool("Talking"));
}

}  // namespace
}  // namespace keld::test
