/*
 * Checks that a trigger zone stores its object's name in the "checkpoint" preference when the
 * player enters, and that other tags leave it alone. Build sets up two zones with a mover between
 * them, MoveTo shifts the mover and runs a frame, and the tests then read the preference. It
 * outlives the scene, so a test that expects nothing stored deletes the key first.
 */
#include "frame/checkpoint.h"
#include "platform/physics.h"
#include "platform/preferences.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

class CheckpointTest : public test::EngineTest {
protected:
    // Two zones on the x axis, and a collider outside both.
    void Build(const std::string& moverTag) {
        engine->BeginScene("Tolvanir");
        for (auto [name, x] : {std::pair{"Checkpoint4", 0.0f}, std::pair{"Checkpoint5", 20.0f}}) {
            auto* zone = GameObject::Create(name);
            zone->transform()->SetPosition(Vector3(x, 0.0f, 0.0f));
            auto* box = zone->AddComponent<BoxCollider>();
            box->isTrigger = true;
            // The zones cover x from -2 to 2 and from 18 to 22. The mover at 10 with radius 0.5
            // touches neither.
            box->size = Vector3(4.0f);
            zone->AddComponent<Checkpoint>()->col = box;
        }
        mover = GameObject::Create("Mover");
        mover->tag = moverTag;
        mover->transform()->SetPosition(Vector3(10.0f, 0.0f, 0.0f));
        mover->AddComponent<SphereCollider>()->radius = 0.5f;
        engine->EndScene();
        // Runs a frame with the mover still outside, so that the later move counts as entering.
        Frame();
    }
    void MoveTo(float x) {
        mover->transform()->SetPosition(Vector3(x, 0.0f, 0.0f));
        Frame();
    }
    GameObject* mover = nullptr;
};

TEST_F(CheckpointTest, OnlyThePlayerEnteringAZoneRecordsIt) {
    struct Case {
        const char* tag;
        bool records;
    };
    for (const Case& c : {Case{"Player", true}, Case{"LOD2", false}, Case{"Untagged", false}}) {
        SCOPED_TRACE(c.tag);
        PlayerPrefs::DeleteKey("checkpoint");
        Build(c.tag);
        // Shows that building the scene stores nothing, so the value read below comes from the
        // move.
        EXPECT_FALSE(PlayerPrefs::HasKey("checkpoint"));
        MoveTo(0.0f);
        EXPECT_EQ(PlayerPrefs::GetString("checkpoint", "none"), c.records ? "Checkpoint4" : "none");
    }
}

TEST_F(CheckpointTest, TheLastZoneEnteredWinsAndLeavingKeepsIt) {
    Build("Player");
    MoveTo(0.0f);
    MoveTo(20.0f);
    EXPECT_EQ(PlayerPrefs::GetString("checkpoint"), "Checkpoint5");
    MoveTo(10.0f);
    EXPECT_EQ(PlayerPrefs::GetString("checkpoint"), "Checkpoint5");
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("checkpoint"), "Checkpoint5") << "on disk";
}

}  // namespace
}  // namespace keld
