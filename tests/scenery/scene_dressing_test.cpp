/*
 * Runs small scenery effects, mostly one to a test, in scenes made in code, and reads the outcome
 * from transforms, materials, bodies, logs and play histories. A test opens a scene, adds the
 * component with the objects it needs, ends the scene, steps frames and then checks. Render
 * settings are global, so the fixture resets them before and after each test. Gravity is global
 * too, and the tests that switch it off set it back themselves at their end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/mouse_events.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/render_settings.h"
#include "scenery/effects/billboard.h"
#include "scenery/effects/day_night_test.h"
#include "scenery/effects/explosion_point.h"
#include "scenery/effects/eye.h"
#include "scenery/effects/force.h"
#include "scenery/effects/hit.h"
#include "scenery/effects/lightmap_connection.h"
#include "scenery/effects/open_chest.h"
#include "scenery/effects/random_ambience.h"
#include "scenery/effects/relic_text_gradient.h"
#include "scenery/effects/simple_material_animation.h"
#include "scenery/effects/simple_offset_anim.h"
#include "scenery/effects/uv_anim.h"
#include "scenery/gate_fixture.h"

namespace keld::test {
namespace {

class SceneDressingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The sky test expects no skybox at first, so one left by an earlier test would break it.
        RenderSettings::Reset();
    }
    void TearDown() override {
        RenderSettings::Reset();
        EngineTest::TearDown();
    }
};

// Takes the ends in either order and allows 1e-6 beyond them for rounding.
bool Between(float v, float a, float b) { return v >= std::min(a, b) - 1e-6f && v <= std::max(a, b) + 1e-6f; }

// ---------------------------------------------------------------- relic text

TEST_F(SceneDressingTest, RelicTextSweepsItsColourBetweenDarkAndBrightAndBreathesItsOutline) {
    engine->BeginScene("Relic");
    auto* text = GameObject::Create("Relic")->AddComponent<RelicTextGradient>();
    text->textMat = std::make_shared<Material>();
    text->dark = {0.1f, 0.0f, 0.2f, 1};
    text->bright = {0.9f, 0.8f, 1.0f, 1};
    engine->EndScene();

    bool sawOne = false, sawZeroAfterOne = false;
    float lastWidth = 0.0f;
    // 400 frames of 0.02 s make 8 s. At half a unit a second the width needs 2 s to rise and 2 s
    // to fall, so a whole breath fits in.
    for (int frame = 0; frame < 400; ++frame) {
        Frame(0.02f);
        const Color face = text->textMat->GetColor("_FaceColor");
        EXPECT_EQ(face, text->textMat->GetColor("_OutlineColor"));
        EXPECT_TRUE(Between(face.r, 0.1f, 0.9f) && Between(face.g, 0.0f, 0.8f) && Between(face.b, 0.2f, 1.0f));
        const float width = text->textMat->GetFloat("_OutlineWidth");
        EXPECT_TRUE(Between(width, 0.0f, 1.0f));
        EXPECT_LE(std::fabs(width - lastWidth), 0.01f + 1e-5f);  // dt / 2 a frame
        // The comparison is exact on purpose: the width must reach 1, and later 0, and not turn
        // round just short of them.
        sawOne = sawOne || width == 1.0f;
        sawZeroAfterOne = sawZeroAfterOne || (sawOne && width == 0.0f);
        lastWidth = width;
    }
    EXPECT_TRUE(sawOne);
    EXPECT_TRUE(sawZeroAfterOne);

    // Disabled: both sweeps stop. Enabled again: the width starts from 0.
    text->SetEnabled(false);
    // Read after the component is disabled, so a later difference can only come from a sweep that
    // kept running.
    const Color frozen = text->textMat->GetColor("_FaceColor");
    const float frozenWidth = text->textMat->GetFloat("_OutlineWidth");
    Run(1.0f);
    EXPECT_EQ(text->textMat->GetColor("_FaceColor"), frozen);
    EXPECT_EQ(text->textMat->GetFloat("_OutlineWidth"), frozenWidth);
    text->SetEnabled(true);
    // No frame runs in between, so enabling must itself set the width to 0.
    EXPECT_EQ(text->textMat->GetFloat("_OutlineWidth"), 0.0f);
}

// ---------------------------------------------------------------- eye

TEST_F(SceneDressingTest, EyesFollowThePlayerWithoutRollAndWidenTheIrisEverySevenAndAHalfToTenAndAHalfSeconds) {
    for (float unit : {0.0f, 0.5f, 0.99f}) {
        SCOPED_TRACE(unit);
        engine->BeginScene("Eye");
        GameObject* player = GameObject::Create("Player");
        GameObject* eyeObject = GameObject::Create("Eye");
        eyeObject->transform()->SetEulerAngles({0, 0, 30});
        GameObject* iris = GameObject::Create("Iris", eyeObject->transform());
        auto* eye = eyeObject->AddComponent<Eye>();
        eye->player = player->transform();
        eye->iris = iris->transform();
        // The same value twice, so it does not matter which of the two draws sets the gap measured
        // below.
        Random::Engine().Script({unit, unit});
        engine->EndScene();

        std::vector<double> rises;
        float last = 1.0f;
        // 1500 frames of 0.02 s make 30 s, enough for two rises even when they are 10.5 s apart.
        for (int frame = 0; frame < 1500; ++frame) {
            player->transform()->SetPosition({std::sin(frame * 0.01f) * 5, 2 + std::cos(frame * 0.02f), 4});
            Frame(0.02f);
            const float s = iris->transform()->localScale.x;
            // Only growth from exactly 1 counts as a new rise, so the later frames of the same
            // widening are left out. This also needs the iris to come back to exactly 1.
            if (s > last && last == 1.0f) rises.push_back(engine->time());
            last = s;
            // Angles may come back as 359.999 for a roll just below zero; the shift by 180 turns
            // that into -0.001. The eye began with a roll of 30 degrees, which must be gone after
            // the first frame.
            EXPECT_NEAR(std::fmod(eyeObject->transform()->eulerAngles().z + 180.0f, 360.0f) - 180.0f, 0.0f, 1e-3f);
            ASSERT_LE(s, 1.2f + 1e-5f);
        }
        ASSERT_GE(rises.size(), 2u);
        // Draws of 0, 0.5 and 0.99 give 5, 6 and 7 steps of 1.5 s, so gaps of 7.5, 9 and 10.5 s.
        const int whole = unit < 1.0f / 3.0f ? 5 : unit < 2.0f / 3.0f ? 6 : 7;
        // A rise is noticed only at the end of a frame, so the gap may be off by one frame of 0.02
        // s.
        EXPECT_NEAR(rises[1] - rises[0], 1.5 * whole, 0.021);
        ExpectNear(eyeObject->transform()->forward(),
                   Normalized(player->transform()->position() - eyeObject->transform()->position()), 0.05f);
    }
}

TEST_F(SceneDressingTest, AnEyeWithoutItsPlayerOrIrisStaysStill) {
    engine->BeginScene("Eye");
    GameObject* eyeObject = GameObject::Create("Eye");
    // Only the player is missing; that alone must stop both the turning and the iris.
    eyeObject->AddComponent<Eye>()->iris = GameObject::Create("Iris", eyeObject->transform())->transform();
    engine->EndScene();
    // Longer than the longest wait of 10.5 s, so an iris that still widened would have begun by
    // then.
    Run(12.0f);
    EXPECT_TRUE(LogContains("needs its player and its iris"));
    EXPECT_EQ(eyeObject->transform()->rotation(), kIdentityRotation);
    EXPECT_EQ(eyeObject->transform()->GetChild(0)->localScale, Vector3(1.0f));
}

// ---------------------------------------------------------------- ambience

TEST_F(SceneDressingTest, AmbiencePlaysARandomClipAfterEveryWholeSecondWaitOfFifteenToThirty) {
    engine->BeginScene("Ambience");
    GameObject* go = GameObject::Create("Ambience");
    auto* source = go->AddComponent<AudioSource>();
    auto* ambience = go->AddComponent<RandomAmbience>();
    ambience->aud = source;
    for (const char* name : {"Wind", "Drip", "Howl"}) {
        auto clip = std::make_shared<AudioClip>();
        clip->name = name;
        ambience->ambienceClips.push_back(clip);
    }
    // Has neither source nor clips and is there only to cause the warning.
    GameObject::Create("Silent")->AddComponent<RandomAmbience>();
    engine->EndScene();

    // Stops just short of 15 s, the shortest wait, so nothing may have played yet.
    Run(14.9f, 0.1f);
    EXPECT_TRUE(LogContains("needs an audio source and at least one clip"));
    EXPECT_TRUE(source->history().empty());
    Run(600.0f, 0.1f);
    const auto& plays = source->history();
    // Even if every wait took the full 30 s, about 615 s would hold 20 plays; asking for 19 leaves
    // one to spare.
    ASSERT_GE(plays.size(), 19u);
    double last = 0.0;
    for (const PlayedSound& p : plays) {
        const double gap = p.time - last;
        // The margin is one step of 0.1 s and a little more, as a clip can start only on a step.
        EXPECT_GE(gap, 15.0 - 0.11);
        EXPECT_LE(gap, 30.0 + 0.11);
        // Shows that waits are whole seconds: a gap of 17.1 passes, one of 17.4 does not.
        EXPECT_NEAR(gap, std::round(gap), 0.11);
        last = p.time;
    }
}

// ---------------------------------------------------------------- scrolling textures

TEST_F(SceneDressingTest, TexturesScrollByTheirOwnRules) {
    // Scene time runs on from a start at 1000 s for SimpleMaterialAnimation.
    engine->BeginScene("Before");
    engine->EndScene();
    // Moves the clock far from zero before the scene under test opens. An offset counted from the
    // scene's start would then be about 500 away from one counted in game time, at a speed of 0.5.
    for (int i = 0; i < 100; ++i) Frame(10.0f);

    engine->BeginScene("Scroll");
    auto shared = std::make_shared<Material>();
    shared->SetTextureOffset("_Layer1Tex", {0, 0});
    // Starts away from zero, so that adding to the offset can be told from overwriting it.
    shared->mainTextureOffset = {0.5f, 0.25f};

    auto* byTime = GameObject::Create("ByTime")->AddComponent<SimpleMaterialAnimation>();
    byTime->mat = std::make_shared<Material>();
    byTime->xSpeed = 0.5f;
    byTime->ySpeed = -1.0f;

    GameObject* uvObject = GameObject::Create("UV");
    uvObject->AddComponent<MeshRenderer>()->SetSharedMaterial(shared);
    auto* uv = uvObject->AddComponent<UVAnim>();
    uv->Direction = {1, 2};
    uv->speed = 0.5f;

    GameObject* offsetObject = GameObject::Create("Offset");
    auto* offset = offsetObject->AddComponent<SimpleOffsetAnim>();
    offset->animSpeed = 5.0f;  // replaced by 0.1 when it starts
    GameObject::Create("Mesh", offsetObject->transform())->AddComponent<MeshRenderer>()->SetSharedMaterial(shared);
    GameObject::Create("NoMesh")->AddComponent<SimpleOffsetAnim>();
    engine->EndScene();

    Run(2.0f, 0.02f);
    // The whole clock, not just the 2 s of this run. With steps of 0.02 s, a refresh due every
    // 0.03 s may come only every 0.04 s, so the tolerances are the speed times 0.04.
    const float t = static_cast<float>(engine->time());
    // Offset = speed x game time, refreshed every 0.03 s.
    EXPECT_NEAR(byTime->mat->mainTextureOffset.x, 0.5f * t, 0.5f * 0.04f);
    EXPECT_NEAR(byTime->mat->mainTextureOffset.y, -1.0f * t, 0.04f);
    // Own material copy only: Direction x speed a second.
    const Vector2 uvOffset = uvObject->GetComponent<MeshRenderer>()->material()->GetTextureOffset("_Layer1Tex");
    // Direction (1, 2) times 0.5 over 2 s gives an offset of (1, 2).
    EXPECT_NEAR(uvOffset.x, 1.0f, 1e-3f);
    EXPECT_NEAR(uvOffset.y, 2.0f, 1e-3f);
    // Two renderers use this material, so a write to it would scroll both.
    EXPECT_EQ(shared->GetTextureOffset("_Layer1Tex"), Vector2(0, 0));
    // 0.1 a second along v, from the offset it found.
    EXPECT_FLOAT_EQ(offset->animSpeed, 0.1f);
    const Vector2 meshOffset =
        offsetObject->transform()->GetChild(0)->GetComponent<MeshRenderer>()->material()->mainTextureOffset;
    EXPECT_NEAR(meshOffset.x, 0.5f, 1e-6f);
    // 0.1 a second for 2 s adds 0.2; the speed of 5 set above would have added 10.
    EXPECT_NEAR(meshOffset.y, 0.25f + 0.2f, 1e-3f);
    EXPECT_EQ(shared->mainTextureOffset, Vector2(0.5f, 0.25f));
    EXPECT_TRUE(LogContains("no child \"Mesh\""));
}

// ---------------------------------------------------------------- billboard

TEST_F(SceneDressingTest, BillboardsTakeTheCamerasYawAndKeepTheirOwnPitchAndRoll) {
    engine->BeginScene("Billboard");
    GameObject* cam = GameObject::Create("Camera");
    auto* front = GameObject::Create("Front")->AddComponent<Billboard>();
    auto* back = GameObject::Create("Back")->AddComponent<Billboard>();
    for (Billboard* b : {front, back}) {
        b->playerCam = cam->transform();
        // The yaw of 77 must be replaced by the camera's, while the pitch of 10 and the roll of 5
        // must last.
        b->angle = {10, 77, 5};
    }
    back->doBackwards = true;
    engine->EndScene();
    for (float yaw : {0.0f, 45.0f, 200.0f}) {
        // The camera's pitch of 20 must not reach the billboards.
        cam->transform()->SetEulerAngles({20, yaw, 0});
        Frame();
        ExpectNear(front->transform()->eulerAngles(), {10, yaw, 5}, 1e-2f);
        // Facing backwards adds half a turn, wrapped to one circle: 200 + 180 = 380 becomes 20.
        ExpectNear(back->transform()->eulerAngles(), {10, std::fmod(yaw + 180.0f, 360.0f), 5}, 1e-2f);
        // The yaw is also written back into the angle field, over the 77.
        EXPECT_NEAR(front->angle.y, yaw, 1e-2f);
    }
}

// ---------------------------------------------------------------- breakables

TEST_F(SceneDressingTest, APressBreaksAnObjectOnlyWhenItHasABrokenVersion) {
    struct Case {
        const char* what;
        bool broken, renderer, ownTrigger;
    };
    const Case cases[] = {{.what = "with a broken version", .broken = true, .renderer = true, .ownTrigger = false},
                          {.what = "without one", .broken = false, .renderer = true, .ownTrigger = false},
                          {.what = "without a renderer", .broken = true, .renderer = false, .ownTrigger = false},
                          {.what = "with its own trigger", .broken = true, .renderer = true, .ownTrigger = true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->BeginScene("Hit");
        GameObject* vase = GameObject::Create("Vase");
        if (c.renderer) vase->AddComponent<MeshRenderer>();
        vase->AddComponent<BoxCollider>();
        // Added before Hit, so that it is already there for Hit to find.
        if (c.ownTrigger) vase->AddComponent<EventTrigger>();
        GameObject* shards = GameObject::Create("Shards");
        shards->SetActive(false);
        auto* hit = vase->AddComponent<Hit>();
        if (c.broken) hit->DestroyedObject = shards;
        engine->EndScene();
        Frame();
        // An existing trigger is taken over and not doubled, and one is made when there is none.
        EXPECT_EQ(vase->GetComponents<EventTrigger>().size(), 1u);
        EXPECT_EQ(hit->myTrigger.get(), vase->GetComponent<EventTrigger>());
        // Entries are added only to a trigger that Hit made itself; one that was already there
        // stays empty.
        EXPECT_EQ(hit->myTrigger->triggers.size(), c.ownTrigger ? 0u : 5u);

        // The second press shows that an object already broken stays as it is.
        for (int press = 0; press < 2; ++press) hit->OnPointerDown();
        EXPECT_EQ(shards->activeSelf(), c.broken);
        EXPECT_EQ(vase->GetComponent<BoxCollider>()->enabled(), !c.broken);
        if (c.renderer) {
            EXPECT_EQ(vase->GetComponent<MeshRenderer>()->enabled, !c.broken);
        }
    }
}

// ---------------------------------------------------------------- forces

TEST_F(SceneDressingTest, ExplosionsPushOncePerColliderOnTheChosenLayersAndClearTheFlag) {
    engine->BeginScene("Blast");
    // Gravity is off for the world and for each body, so any speed comes from the blast alone.
    Physics::SetGravity({0, 0, 0});
    auto* point = GameObject::Create("Blast")->AddComponent<ExplosionPoint>();
    point->blastRadius = 10.0f;
    point->explosionForce = 5.0f;
    // Only bit 0 is set, so layer 0 is searched and layer 5, used for OtherLayer, is not.
    point->explodableLayers = 1 << 0;
    auto body = [](const char* name, const Vector3& at, int colliders, int layer) {
        GameObject* go = GameObject::Create(name);
        go->layer = layer;
        go->transform()->SetPosition(at);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->useGravity = false;
        for (int i = 0; i < colliders; ++i) go->AddComponent<SphereCollider>()->radius = 0.5f;
        return rb;
    };
    Rigidbody* single = body("Single", {3, 0, 0}, 1, 0);
    Rigidbody* twice = body("Twice", {-3, 0, 0}, 2, 0);
    Rigidbody* other = body("OtherLayer", {0, 0, 3}, 1, 5);
    GameObject::Create("Wall")->AddComponent<BoxCollider>();  // no body: found, not pushed
    engine->EndScene();

    point->doExplosion = true;
    Run(0.04f);
    EXPECT_FALSE(point->doExplosion);
    // One collider of Single, two of Twice and the wall make 4; the body on layer 5 is not found.
    EXPECT_EQ(point->hitColliders.size(), 4u);
    EXPECT_GT(single->velocity.x, 0.0f);
    // Twice stands at the same distance on the opposite side, so each push is as strong but points
    // the other way, and its two colliders get one push each.
    EXPECT_NEAR(twice->velocity.x, -2.0f * single->velocity.x, 1e-4f);
    EXPECT_EQ(other->velocity, Vector3(0.0f));
    Physics::SetGravity({0, -9.81f, 0});
}

TEST_F(SceneDressingTest, AMouseClickPushesBackwardAndTurnsGravityOn) {
    engine->BeginScene("Push");
    Physics::SetGravity({0, 0, 0});
    GameObject* crate = GameObject::Create("Crate");
    crate->transform()->SetEulerAngles({0, 90, 0});  // facing +x
    crate->AddComponent<BoxCollider>();
    auto* rb = crate->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->mass = 2.0f;
    crate->AddComponent<Force>();
    GameObject* loose = GameObject::Create("Loose");
    loose->AddComponent<BoxCollider>();
    loose->AddComponent<Force>();
    engine->EndScene();
    Frame();
    EXPECT_TRUE(MouseInput::Down(crate));
    // Checked before any step, so the click itself must switch gravity on.
    EXPECT_TRUE(rb->useGravity);
    engine->Step(0.02f);
    // World gravity is zero, so switching it on adds no speed. The force of 600 for 0.02 s on a
    // mass of 2 gives 6, along -x because the crate faces +x.
    EXPECT_NEAR(rb->velocity.x, -600.0f * 0.02f / 2.0f, 1e-3f);
    // Without a body the click must end in a warning.
    MouseInput::Down(loose);
    EXPECT_TRUE(LogContains("no Rigidbody to push"));
    Physics::SetGravity({0, -9.81f, 0});
}

// ---------------------------------------------------------------- sky, chest, lightmaps

TEST_F(SceneDressingTest, TheSkyBlendsFromDayToNightInANewMaterialEachTime) {
    engine->BeginScene("Sky");
    auto* test = GameObject::Create("Sky")->AddComponent<DayNightTest>();
    test->daySkybox = std::make_shared<Material>();
    test->daySkybox->shader = "Skybox/Blend";
    test->daySkybox->color = Color::white;
    test->nightSkybox = std::make_shared<Material>();
    test->nightSkybox->color = Color::black;
    engine->EndScene();
    // A frame without the flag shows that the sky is left alone until the test asks for a blend.
    Frame();
    EXPECT_FALSE(RenderSettings::skybox);

    test->debugTest = true;
    Frame(0.1f);
    EXPECT_FALSE(test->debugTest);
    // Holding this reference keeps the first material alive, so the second cannot get the same
    // address and compare equal by chance.
    const MaterialRef first = RenderSettings::skybox;
    ASSERT_TRUE(first);
    // Only the day material was given this shader, so the blend must have taken it from there.
    EXPECT_EQ(first->shader, "Skybox/Blend");
    // Day is white and night is black, so the red channel is the share of day left: it starts at 1
    // and may only fall or stay, down to 0.1.
    float lastGrey = 1.0f;
    for (int i = 0; i < 15; ++i) {
        Frame(0.1f);
        EXPECT_LE(RenderSettings::skybox->color.r, lastGrey);
        lastGrey = RenderSettings::skybox->color.r;
    }
    // The last blend is just short of night; the day material is untouched.
    EXPECT_NEAR(lastGrey, 0.1f, 1e-4f);
    EXPECT_EQ(test->daySkybox->color, Color::white);
    test->debugTest = true;
    Frame(0.1f);
    EXPECT_NE(RenderSettings::skybox, first);
}

TEST_F(SceneDressingTest, TheChestOpensOnceForAnyColliderThatWalksIn) {
    engine->BeginScene("Chest");
    GameObject* chest = GameObject::Create("Chest");
    chest->AddComponent<BoxCollider>()->isTrigger = true;
    auto* anim = chest->AddComponent<Animation>();
    anim->clips = {{"Open", 1.0f, false}};
    anim->clip = "Open";
    // Keeps the history free of plays that the chest did not ask for.
    anim->playAutomatically = false;
    auto* open = chest->AddComponent<Vorrel::OpenChest>();
    GameObject* rat = GameObject::Create("Rat");
    rat->transform()->SetPosition({5, 0, 0});
    rat->AddComponent<SphereCollider>();
    engine->EndScene();
    // The type is registered with a dot where the C++ name has a double colon.
    EXPECT_NE(TypeRegistry::Get().Find("Vorrel.OpenChest"), nullptr);

    // The rat leaves between the visits, so the second one is a real new entry that must not play
    // the clip again.
    for (int visit = 0; visit < 2; ++visit) {
        rat->transform()->SetPosition({0, 0, 0});
        Run(0.1f);
        rat->transform()->SetPosition({5, 0, 0});
        Run(0.1f);
    }
    EXPECT_TRUE(open->isOpened);
    EXPECT_EQ(anim->history(), std::vector<std::string>{"Play(Open)"});
    // A direct call on an open chest must not play it either.
    open->OpenChestNow();
    EXPECT_EQ(anim->history().size(), 1u);
}

TEST_F(SceneDressingTest, LightmapDataComesFromTheOverrideTheConnectionOrTheFields) {
    // The index also names the source: 1 is the override, 2 the connection and 3 the component's
    // own fields. The override wins only when it is both asked for and set; after it comes the
    // connection, then the fields.
    struct Case {
        const char* what;
        bool useOverride, overrideSet, connected;
        int index;
    };
    const Case cases[] = {
        {.what = "override", .useOverride = true, .overrideSet = true, .connected = true, .index = 1},
        {.what = "override asked, none set", .useOverride = true, .overrideSet = false, .connected = true, .index = 2},
        {.what = "connection", .useOverride = false, .overrideSet = true, .connected = true, .index = 2},
        {.what = "fields", .useOverride = false, .overrideSet = false, .connected = false, .index = 3},
        {.what = "override asked, nothing set",
         .useOverride = true,
         .overrideSet = false,
         .connected = false,
         .index = 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->BeginScene("Lightmaps");
        auto* over = GameObject::Create("Override")->AddComponent<MeshRenderer>();
        over->lightmapIndex = 1;
        over->lightmapScaleOffset = {1, 1, 0.1f, 0.1f};
        auto* conn = GameObject::Create("Connected")->AddComponent<MeshRenderer>();
        conn->lightmapIndex = 2;
        conn->lightmapScaleOffset = {2, 2, 0.2f, 0.2f};
        GameObject* go = GameObject::Create("Rock");
        auto* own = go->AddComponent<MeshRenderer>();
        auto* link = go->AddComponent<LightmapConnection>();
        link->useoverrideObject = c.useOverride;
        if (c.overrideSet) link->overrideObject = over;
        if (c.connected) link->AddRendererConnection(conn);
        // The fields are filled in every case, so they are there to be picked wrongly when a
        // higher source should win.
        link->AddData(3, {3, 3, 0.3f, 0.3f});
        engine->EndScene();
        Frame();
        EXPECT_EQ(own->lightmapIndex, c.index);
        // In each source the x scale equals the index, so this shows that both values came from
        // the same one.
        EXPECT_EQ(own->lightmapScaleOffset.x, static_cast<float>(c.index));
    }
    engine->BeginScene("Bare");
    GameObject::Create("Bare")->AddComponent<LightmapConnection>();
    engine->EndScene();
    Frame();
    EXPECT_TRUE(LogContains("no renderer of its own"));
}

}  // namespace
}  // namespace keld::test
