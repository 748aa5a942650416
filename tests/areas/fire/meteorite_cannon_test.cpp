// The meteorite cannon: the repair with the wired ring, the way in and out
// with its fades and what it switches, the level-of-detail colliders (also on
// a quick way back in), and the firing rig's rate, balls and reload.
#include <string>
#include <vector>

#include "areas/fire/cannon_manager.h"
#include "areas/fire/meteorite_fixture.h"
#include "frame/canvas_button.h"
#include "frame/vr_camera_fade.h"
#include "platform/legacy_input.h"
#include "platform/save_file.h"
#include "platform/ui.h"

namespace keld::test {

namespace {

const Vector3 kCannonAt{0.0f, 0.0f, -60.0f};

class CannonTest : public MeteoriteFieldTest {
protected:
    void LoadCannon(bool fixedBefore = false) {
        LoadField(0, [this, fixedBefore] {
            InventoryItem entry;
            entry.itemSceneObjectName = MeteoritePuzzle::kRing;
            inv->inventoryItems.push_back(entry);
            ringIcon = GameObject::Create(MeteoritePuzzle::kRing, icons.at("Coins")->transform()->parent());
            ringIcon->AddComponent<BoxCollider>();
            playerFade = rig->AddComponent<VRCameraFade>();

            // The station, away from the field's own stand-in cannon.
            GameObject* station = cannon->gameObject();
            station->transform()->SetPosition(kCannonAt);
            station->AddComponent<BoxCollider>();
            station->AddComponent<MeshRenderer>();
            stationAud = station->AddComponent<AudioSource>();
            cannon->fixedCannonSound = Clip("Fixed", 1.0f);
            cannon->gameScript = hub;
            cannon->meteoriteManager = field;
            cannon->isFixed = fixedBefore;
            cannon->wiredRing = GameObject::Create("Ring", station->transform());
            cannon->wiredRing->SetActive(false);
            station->AddComponent<KeldSavedItem>()->objectsToSave = {
                {"isFixed", "System.Boolean", "False", "MeteoritePuzzle"}};

            view = GameObject::Create("CannonView");
            cannonFade = view->AddComponent<VRCameraFade>();
            cannon->cannonCamFade = cannonFade;
            exitButton = GameObject::Create("Exit", view->transform());
            rigObject = GameObject::Create("FiringRig", view->transform());
            view->SetActive(false);
            normalView = GameObject::Create("NormalView");
            cannon->enabledObjectsOnEnter = {view};
            cannon->disabledObjectsOnEnter = {normalView};
            lod = GameObject::Create("LODColliders");
            cannon->LODCollidersMain = lod;
        });
        PlayerAt(kCannonAt, 4.0f);
    }
    // The pointer on the station, one press, and the frame that acts on it.
    void ClickCannon() {
        PointAndPress(cannon->gameObject());
        Frame();
    }
    void HoldRing() { inv->SelectedItem(ringIcon); }
    bool Inside() const { return cannon->insideCannon; }

    GameObject* ringIcon = nullptr;
    VRCameraFade* playerFade = nullptr;
    VRCameraFade* cannonFade = nullptr;
    AudioSource* stationAud = nullptr;
    GameObject* view = nullptr;
    GameObject* exitButton = nullptr;
    GameObject* rigObject = nullptr;
    GameObject* normalView = nullptr;
    GameObject* lod = nullptr;
};

TEST_F(CannonTest, TheWiredRingRepairsTheCannonAndAnythingElseSaysAPartIsMissing) {
    struct Case {
        const char* name;
        bool ring;
        bool fixes;
    };
    for (const Case& c : std::vector<Case>{{"the ring in the hand", true, true}, {"nothing in the hand", false, false}}) {
        SCOPED_TRACE(c.name);
        SaveFile::DeleteAll();
        LoadCannon();
        if (c.ring) {
            Give(MeteoritePuzzle::kRing);
            HoldRing();
        }
        ClickCannon();
        EXPECT_EQ(cannon->isFixed, c.fixes);
        EXPECT_EQ(cannon->wiredRing->activeSelf(), c.fixes);
        EXPECT_FALSE(Inside());  // the repair does not seat the player
        const std::vector<std::string> fixed = {"BrokenCannonClicked", "CannonFixed"};
        const std::vector<std::string> broken = {"BrokenCannonClicked"};
        EXPECT_EQ(Triggers(), c.fixes ? fixed : broken);
        EXPECT_EQ(Message(), c.fixes ? "" : MeteoritePuzzle::kMissingPart);
        EXPECT_EQ(LastClip(stationAud), c.fixes ? "Fixed" : "");
        EXPECT_EQ(Count(MeteoritePuzzle::kRing), 0);
    }
}

TEST_F(CannonTest, APressOutOfReachOrWithThePointerGoneDoesNothing) {
    LoadCannon(true);
    PlayerAt(kCannonAt, 10.5f);
    ClickCannon();
    EXPECT_FALSE(Inside());
    PlayerAt(kCannonAt, 4.0f);
    PointAndPress(cannon->gameObject());
    Send(cannon->gameObject(), EventTriggerType::PointerExit);
    Frame();
    EXPECT_FALSE(Inside());
    EXPECT_FLOAT_EQ(cannon->budget.timer, cannon->budget.gazeTimer);
}

TEST_F(CannonTest, ARepairedCannonComesBackWithItsRingAndTheFirstClickSeatsThePlayer) {
    LoadCannon();
    Give(MeteoritePuzzle::kRing);
    HoldRing();
    ClickCannon();
    manager->Save();

    LoadCannon();
    ASSERT_TRUE(cannon->isFixed);
    EXPECT_TRUE(cannon->wiredRing->activeSelf());
    ClickCannon();
    EXPECT_TRUE(Inside());
}

TEST_F(CannonTest, EnteringAndLeavingKeepTheSeatTillTheFadesAreDone) {
    LoadCannon(true);
    ClickCannon();
    // Seated at once; the view switches after 1 s of fading out.
    EXPECT_TRUE(Inside());
    EXPECT_TRUE(cannon->handlingCannonTransition);
    EXPECT_TRUE(playerFade->IsFading());
    EXPECT_FALSE(view->activeSelf());
    // The exit button does nothing while the way in runs.
    cannon->HitExitButton(exitButton);
    Run(0.98f);
    EXPECT_FALSE(view->activeSelf());
    Run(0.04f);
    EXPECT_TRUE(view->activeSelf());
    EXPECT_FALSE(normalView->activeSelf());
    EXPECT_TRUE(exitButton->activeSelf());
    EXPECT_EQ(lod->transform()->localScale, Vector3(0.0f));
    EXPECT_FALSE(cannon->GetComponent<Collider>()->enabled());
    EXPECT_FALSE(cannon->GetComponent<MeshRenderer>()->enabled);
    EXPECT_FALSE(cannon->handlingCannonTransition);
    EXPECT_TRUE(cannonFade->IsFading());
    // Every meteor shows while the player sits inside.
    for (const MeteoriteMovement* m : Listed()) EXPECT_TRUE(MeteoriteMovement::Shown(m->gameObject()));
    // The station takes no click from inside (its collider is off, so the
    // pointer leaves it at once).
    ClickCannon();
    EXPECT_TRUE(Inside());
    Send(cannon->gameObject(), EventTriggerType::PointerExit);
    Run(1.0f);

    // The way out: the button goes at once, the seat only once the view is back.
    cannon->HitExitButton(exitButton);
    EXPECT_FALSE(exitButton->activeSelf());
    EXPECT_TRUE(cannon->handlingCannonTransition);
    Run(0.98f);
    EXPECT_TRUE(Inside());
    EXPECT_TRUE(view->activeSelf());
    Run(0.04f);
    EXPECT_FALSE(Inside());
    EXPECT_FALSE(view->activeSelf());
    EXPECT_TRUE(normalView->activeSelf());
    EXPECT_TRUE(cannon->GetComponent<Collider>()->enabled());
    EXPECT_TRUE(cannon->GetComponent<MeshRenderer>()->enabled);
    EXPECT_TRUE(playerFade->IsFading());
    Run(2.1f);
    EXPECT_EQ(lod->transform()->localScale, Vector3(1.0f));  // grown back over 2 s
}

TEST_F(CannonTest, GoingStraightBackInKeepsTheLevelOfDetailCollidersShrunk) {
    LoadCannon(true);
    ClickCannon();
    Run(2.0f);
    cannon->HitExitButton(exitButton);
    Run(1.1f);  // out: the colliders start to grow back over 2 s
    ASSERT_FALSE(Inside());
    ClickCannon();  // and straight back in
    Run(1.1f);
    ASSERT_TRUE(Inside());
    EXPECT_EQ(lod->transform()->localScale, Vector3(0.0f));
    Run(2.0f);  // past the end of the old regrowth
    EXPECT_EQ(lod->transform()->localScale, Vector3(0.0f));
}

TEST_F(CannonTest, TheExitButtonLeavesTheSeat) {
    LoadCannon(true);
    ClickCannon();
    Run(1.1f);
    auto* button = exitButton->AddComponent<CanvasButton>();
    button->kindOfButton = CanvasButton::LeaveCannon;
    Frame();
    Send(exitButton, EventTriggerType::PointerEnter);
    Send(exitButton, EventTriggerType::PointerDown);
    Frame();
    EXPECT_FALSE(exitButton->activeSelf());
    Run(1.1f);
    EXPECT_FALSE(Inside());
}

// The firing rig on its own: a ball template, a muzzle looking along +x and a reload image.
class FiringRigTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* templates = GameObject::Create("Templates");
        templates->SetActive(false);
        ball = GameObject::Create("Ball", templates->transform());
        ball->tag = "CannonBall";
        ball->AddComponent<SphereCollider>()->radius = 0.25f;
        ball->AddComponent<Rigidbody>()->useGravity = false;
        GameObject* rigObject = GameObject::Create("FiringRig");
        cannon = rigObject->AddComponent<CannonManager>();
        cannon->CannonBall = ball;
        cannon->fireRate = 1.0f;
        cannon->cannonBallForce = 10.0f;
        cannon->cannonBallDestoryTime = 3.0f;
        muzzle = GameObject::Create("Muzzle", rigObject->transform());
        muzzle->transform()->SetPosition(Vector3(0.0f, 5.0f, 0.0f));
        muzzle->transform()->SetRotation(Euler(0.0f, 90.0f, 0.0f));
        cannon->SpwnPoint = muzzle->transform();
        holder = GameObject::Create("Balls");
        cannon->ConnonBallHolder = holder->transform();
        indicator = GameObject::Create("Reload")->AddComponent<Image>();
        cannon->FireRateIndicator = indicator;
        Frame();
    }
    // Runs to game time `t`, then clicks the touch pad (mouse button 0).
    void ClickAt(double t) {
        while (engine->time() + 0.01 < t) Frame(0.01f);
        Input::Script().Click("mouse 0");
        Frame(0.01f);
    }
    int Balls() const { return static_cast<int>(holder->transform()->childCount()); }

    GameObject* ball = nullptr;
    CannonManager* cannon = nullptr;
    GameObject* muzzle = nullptr;
    GameObject* holder = nullptr;
    Image* indicator = nullptr;
};

TEST_F(FiringRigTest, ClicksFasterThanTheFireRateAreDropped) {
    ClickAt(0.1);
    EXPECT_EQ(Balls(), 1);
    ClickAt(0.6);
    EXPECT_EQ(Balls(), 1);
    EXPECT_NEAR(cannon->nextFire, 1.1f, 0.011f);  // the shot's time plus the rate; the drop changed nothing
    ClickAt(1.13);
    EXPECT_EQ(Balls(), 2);
}

TEST_F(FiringRigTest, ABallFliesAlongTheMuzzleAndGoesAtTheEndOfItsLifetime) {
    ClickAt(0.1);
    const Ref<GameObject> shot = cannon->CannonBallClone;
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->transform()->parent(), holder->transform());
    EXPECT_EQ(shot->transform()->rotation(), kIdentityRotation);
    Run(1.0f);
    const Vector3 at = shot->transform()->position();
    EXPECT_NEAR(at.x, 10.0f, 0.3f);  // 10 units a second along the muzzle's forward
    EXPECT_NEAR(at.y, 5.0f, 1e-3f);
    EXPECT_NEAR(at.z, 0.0f, 1e-3f);
    Run(1.9f);
    EXPECT_TRUE(shot);
    Run(0.2f);
    EXPECT_FALSE(shot);
}

TEST_F(FiringRigTest, TheReloadFillsAlongASmoothStepAndRestartsAtEveryShot) {
    ClickAt(0.1);
    EXPECT_FLOAT_EQ(indicator->fillAmount, 0.0f);
    Run(0.5f, 0.01f);
    EXPECT_NEAR(indicator->fillAmount, 0.5f, 0.03f);
    Run(0.5f, 0.01f);
    EXPECT_GT(indicator->fillAmount, 0.99f);
    ClickAt(1.2);
    EXPECT_FLOAT_EQ(indicator->fillAmount, 0.0f);

    // No fire rate: full at once rather than 0 / 0.
    cannon->fireRate = 0.0f;
    ClickAt(2.5);
    EXPECT_FLOAT_EQ(indicator->fillAmount, 1.0f);
}

}  // namespace

}  // namespace keld::test
