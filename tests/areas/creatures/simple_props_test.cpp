// Signs, landmarks, vases and jars in a level that reloads from its save file.
#include <string>
#include <vector>

#include "areas/creatures/fountain_fixture.h"
#include "areas/creatures/jar.h"
#include "areas/creatures/sign.h"
#include "areas/creatures/vase.h"
#include "platform/save_file.h"

namespace keld::test {

namespace {

// The props share one point, so the distance given to PlayerAt holds for whichever of them is
// pressed.
const Vector3 kPropsAt{0.0f, 50.0f, 0.0f};

// A test calls LoadProps twice to play a reload: the second call builds new objects, and what the
// click changed can come back through the save file alone. The pointers below then name the new
// objects, so one copied before the second load is stale.
class SimplePropsTest : public FountainAreaTest {
protected:
    // Each prop named `name` at kPropsAt, alone in reach.
    void LoadProps() {
        FountainArea area;
        area.extra = [this] {
            GameObject* signObject = GameObject::Create("Sign");
            signObject->transform()->SetPosition(kPropsAt);
            signObject->AddComponent<BoxCollider>();
            hubSign = signObject->AddComponent<Sign>();
            // This sign speaks on the hub's message line, the other one on the hint panel, so a
            // case expects text in one place and nothing in the other.
            hubSign->gameScript = hub;
            // The word enter, with the spaces around it, becomes a line break: the hub shows "Go
            // east" and "then north" on two lines.
            hubSign->description = "Go east enter then north";

            GameObject* panelSignObject = GameObject::Create("PanelSign");
            panelSignObject->transform()->SetPosition(kPropsAt);
            panelSign = panelSignObject->AddComponent<Sign>();
            panelSign->hintObj = hint;
            panelSign->title = "Crossing";
            panelSign->description = "Left enter right";

            GameObject* landmarkObject = GameObject::Create("Landmark");
            landmarkObject->transform()->SetPosition(kPropsAt);
            landmark = landmarkObject->AddComponent<Landmarks>();

            GameObject* vaseObject = GameObject::Create("Vase");
            vaseObject->transform()->SetPosition(kPropsAt);
            vaseRenderer = vaseObject->AddComponent<MeshRenderer>();
            vaseCollider = vaseObject->AddComponent<BoxCollider>();
            vaseAud = vaseObject->AddComponent<AudioSource>();
            vaseAud->clip = Clip("VaseBreak", 1.0f);
            // Two broken looks: the pieces still together, which a click shows and which then fall
            // apart, and the pieces already fallen, which a load shows.
            together = GameObject::Create("Together", vaseObject->transform());
            piece = together->AddComponent<BoxCollider>();
            pieceBody = together->AddComponent<Rigidbody>();
            together->SetActive(false);
            fallen = GameObject::Create("Fallen", vaseObject->transform());
            fallen->SetActive(false);
            vase = vaseObject->AddComponent<Vase>();
            vase->fracturedVaseTogether = together;
            vase->fracturedVaseFallen = fallen;
            vase->meshRenderer = vaseRenderer;
            vase->meshCollider = vaseCollider;
            vase->aud = vaseAud;
            // The flag is the only thing saved for the vase; which pieces and renderer show has to
            // follow from it.
            vaseObject->AddComponent<KeldSavedItem>()->objectsToSave = {{"broken", "System.Boolean", "False", "Vase"}};
            GameObject* vaseCopyObject = GameObject::Create("VaseCopy");
            vaseCopyRenderer = vaseCopyObject->AddComponent<MeshRenderer>();
            copyFallen = GameObject::Create("CopyFallen", vaseCopyObject->transform());
            copyFallen->SetActive(false);
            // The copy has a renderer and fallen pieces of its own and takes its state from the
            // vase, so it needs no saved entry.
            auto* vaseMirror = vaseCopyObject->AddComponent<VaseLODController>();
            vaseMirror->vase = vase;
            vaseMirror->fracturedVaseFallen = copyFallen;

            GameObject* jarObject = GameObject::Create("Jar");
            jarObject->transform()->SetPosition(kPropsAt);
            jarAnim = jarObject->AddComponent<Animator>();
            jarAud = jarObject->AddComponent<AudioSource>();
            jarAud->clip = Clip("JarOpen", 1.0f);
            jar = jarObject->AddComponent<Jar>();
            jar->anim = jarAnim;
            jar->aud = jarAud;
            jarObject->AddComponent<KeldSavedItem>()->objectsToSave = {{"isOpen", "System.Boolean", "False", "Jar"}};
            jarCopy = GameObject::Create("JarCopy");
            jarCopyAnim = jarCopy->AddComponent<Animator>();
            auto* jarMirror = jarCopy->AddComponent<JarLODController>();
            jarMirror->jar = jar;
            jarMirror->anim = jarCopyAnim;
            // Starts switched off, so the test can turn it on after the jar has been restored and
            // see that it catches up.
            jarCopy->SetActive(false);
        };
        Load(area);
    }

    Sign* hubSign = nullptr;
    Sign* panelSign = nullptr;
    Landmarks* landmark = nullptr;
    Vase* vase = nullptr;
    MeshRenderer* vaseRenderer = nullptr;
    BoxCollider* vaseCollider = nullptr;
    AudioSource* vaseAud = nullptr;
    GameObject* together = nullptr;
    BoxCollider* piece = nullptr;
    Rigidbody* pieceBody = nullptr;
    GameObject* fallen = nullptr;
    MeshRenderer* vaseCopyRenderer = nullptr;
    GameObject* copyFallen = nullptr;
    Jar* jar = nullptr;
    Animator* jarAnim = nullptr;
    AudioSource* jarAud = nullptr;
    GameObject* jarCopy = nullptr;
    Animator* jarCopyAnim = nullptr;
};

// One click on each prop, from within and beyond reach, then a save and a
// reload: what the player sees at once and after the reload.
TEST_F(SimplePropsTest, ClickAndReloadRules) {
    struct Case {
        std::string prop;
        // The reach includes its limit: 10 still acts, 10.01 does not.
        float distance;
        std::string message;  // hub line after the click
        std::string hint;     // hint panel after the click
        // Also the state expected right after the click, since the vase and the jar change at once
        // and keep the change.
        bool changedAfterReload;
    };
    const std::vector<Case> cases = {
        {"Sign", 10.0f, "Go east\nthen north", "", false},
        {"Sign", 10.01f, "", "", false},
        {"PanelSign", 10.0f, "", "Crossing|Left\nright|", false},
        {"Landmark", 10.0f, "A landmark belonging to the past of the vorrel,\nperhaps!", "", false},
        {"Vase", 10.0f, "", "", true},
        {"Vase", 10.01f, "", "", false},
        {"Jar", 10.0f, "", "", true},
        {"Jar", 10.01f, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prop + " at " + std::to_string(c.distance));
        // Without this the jar and the vase clicked from 10 would still be changed in the case at
        // 10.01.
        SaveFile::DeleteAll();
        LoadProps();
        PlayerAt(kPropsAt, c.distance);
        PointAndPress(GameObject::Find(c.prop));
        Frame();
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(Hint(), c.hint);
        const bool acted = c.changedAfterReload;
        if (c.prop == "Vase") {
            EXPECT_EQ(vase->broken, acted);
            // A live break puts the pieces in the place of the whole vase, so its renderer and
            // collider go off in the same moment.
            EXPECT_EQ(together->activeSelf(), acted);
            EXPECT_EQ(vaseRenderer->enabled, !acted);
            EXPECT_EQ(vaseCollider->enabled(), !acted);
            EXPECT_EQ(vaseAud->history().size(), acted ? 1u : 0u);
        }
        if (c.prop == "Jar") {
            EXPECT_EQ(jar->isOpen, acted);
            EXPECT_EQ(jarAnim->GetBool("opened"), acted);
            EXPECT_EQ(jar->gameObject()->layer, acted ? Jar::kOpenLayer : 0);
            EXPECT_EQ(jarAud->history().size(), acted ? 1u : 0u);
        }

        manager->Save();
        LoadProps();
        // Each case checks both props, so a click that leaked from one to the other would show.
        EXPECT_EQ(vase->broken, acted && c.prop == "Vase");
        EXPECT_EQ(jar->isOpen, acted && c.prop == "Jar");
        if (c.prop == "Vase" && acted) {
            // Restored broken: the fallen pieces at once, without a sound; the copy likewise.
            EXPECT_TRUE(fallen->activeSelf());
            EXPECT_FALSE(together->activeSelf());
            EXPECT_FALSE(vaseRenderer->enabled);
            EXPECT_FALSE(vaseCollider->enabled());
            EXPECT_TRUE(vaseAud->history().empty());
            EXPECT_TRUE(copyFallen->activeSelf());
            EXPECT_FALSE(vaseCopyRenderer->enabled);
            // A broken vase ignores presses.
            PointAndPress(vase->gameObject());
            EXPECT_TRUE(vaseAud->history().empty());
        }
        if (c.prop == "Jar" && acted) {
            EXPECT_TRUE(jarAnim->GetBool("opened"));
            // The mirror hears nothing while inactive, so it has to read the jar when it wakes.
            jarCopy->SetActive(true);
            EXPECT_TRUE(jarCopyAnim->GetBool("opened"));
            // Open for good, silent on a second click.
            PointAndPress(jar->gameObject());
            // The history starts empty with the new load, so one sound would mean that the opening
            // ran again.
            EXPECT_TRUE(jarAud->history().empty());
        }
        // Runs for the signs and the landmark too, not just for the vase out of reach.
        if (c.prop != "Vase" || !acted) {
            EXPECT_FALSE(fallen->activeSelf());
            EXPECT_TRUE(vaseRenderer->enabled);
        }
    }
}

// The checks at 4.9 and 5.1 s bracket the change. Collider and body must change together: a body
// without its collider would drop through the ground unless it is kinematic.
TEST_F(SimplePropsTest, FallenPiecesFreezeAndStopCollidingFiveSecondsAfterTheBreak) {
    LoadProps();
    PlayerAt(kPropsAt, 1.0f);
    PointAndPress(vase->gameObject());
    Run(4.9f);
    EXPECT_TRUE(piece->enabled());
    EXPECT_FALSE(pieceBody->isKinematic);
    Run(0.2f);
    EXPECT_FALSE(piece->enabled());
    EXPECT_TRUE(pieceBody->isKinematic);
}

TEST_F(SimplePropsTest, AnOpenJarKeepsItsLookedAtPoseWhenThePointerLeaves) {
    LoadProps();
    PlayerAt(kPropsAt, 1.0f);
    Send(jar->gameObject(), EventTriggerType::PointerEnter);
    EXPECT_TRUE(jarAnim->GetBool("lookedAt"));
    Send(jar->gameObject(), EventTriggerType::PointerExit);
    EXPECT_FALSE(jarAnim->GetBool("lookedAt"));
    // lookedAt is false before this press, so the press itself sets it, and the exit that cleared
    // it on the closed jar now leaves it alone.
    PointAndPress(jar->gameObject());
    Send(jar->gameObject(), EventTriggerType::PointerExit);
    EXPECT_TRUE(jarAnim->GetBool("lookedAt"));
}

// Needs none of the other props, so it fills an area of its own. The builder captures by
// reference, and the locals outlive Load, which runs it.
TEST_F(SimplePropsTest, TheVaseZoneRevealsOnlyForThePlayer) {
    FountainArea area;
    VasesController* zone = nullptr;
    GameObject* text = nullptr;
    BoxCollider* hidden = nullptr;
    area.extra = [&] {
        GameObject* zoneObject = GameObject::Create("VaseZone");
        zone = zoneObject->AddComponent<VasesController>();
        text = GameObject::Create("VaseText");
        text->SetActive(false);
        hidden = GameObject::Create("VaseWall")->AddComponent<BoxCollider>();
        hidden->SetEnabled(false);
        zone->textsToEnable = {text};
        zone->collidersToEnable = {hidden};
    };
    Load(area);
    auto* stranger = GameObject::Create("Stranger")->AddComponent<BoxCollider>();
    // Called directly, so the result depends on the collider passed in and not on a physics step.
    zone->OnTriggerEnter(stranger);
    EXPECT_FALSE(text->activeSelf());
    EXPECT_FALSE(hidden->enabled());
    // Differs from the stranger in two ways: it hangs under the player's rig and carries the
    // Player tag.
    auto* body = GameObject::Create("Body", rig->transform())->AddComponent<BoxCollider>();
    body->gameObject()->tag = "Player";
    zone->OnTriggerEnter(body);
    EXPECT_TRUE(text->activeSelf());
    EXPECT_TRUE(hidden->enabled());
}

}  // namespace

}  // namespace keld::test
