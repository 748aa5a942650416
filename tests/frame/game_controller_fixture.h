/*
 * Builds the player rig in code and registers it as a named scene, so a reload started by the code
 * under test brings back the same rig. LoadRig keeps a copy of the options in the scene's builder,
 * and BuildRig creates the objects, wires the hub and then runs the caller's callbacks. SetUp
 * resets static settings and registers the footsteps before any rig is loaded. A reload destroys
 * the old objects, so tests call finders such as Hub and Fade again afterwards.
 */
#pragma once
// The player rig "VRMain" with its hub, fade, audio source, message text and
// LOD spheres, built in code as a scene that can be reloaded by name.
#include <functional>
#include <memory>
#include <string>

#include "frame/footstep_list.h"
#include "frame/game_controller.h"
#include "frame/vr_camera_fade.h"
#include "platform/audio.h"
#include "platform/content.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/render_settings.h"
#include "platform/ui.h"
#include "progress/save/keld_save_manager.h"
#include "support/engine_fixture.h"

namespace keld::test {

struct RigOptions {
    bool saveManager = true;
    // Runs after extra, so it can look up the objects that extra created.
    std::function<void(GameController&)> configure = nullptr;  // before the scene's wake steps
    std::function<void()> extra = nullptr;           // more objects in the scene
};

class GameControllerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // These settings are static and would otherwise keep what an earlier test wrote.
        QualitySettings::Reset();
        RenderSettings::Reset();
        XRSettings::Reset();
        AudioMixerSnapshot::Reset();
        auto list = std::make_shared<FootstepList>();
        for (const char* n : {"Step1", "Step2", "Step3"}) {
            auto clip = std::make_shared<AudioClip>();
            clip->name = n;
            clip->length = 0.3f;
            list->footsteps.push_back(clip);
        }
        // Must be registered before a rig loads, because the hub is expected to hold these three
        // clips after its first frame.
        Resources::Add<FootstepList>("FootstepList", list);
    }

    // Registers the scene `name` and loads it; a reload rebuilds it.
    GameController* LoadRig(const std::string& name, RigOptions options = {}) {
        // The options are copied because the builder outlives this call and runs again at each
        // reload. Whatever a test's own callbacks capture by reference must live as long as that
        // can happen.
        engine->AddScene(name, [options] { BuildRig(options); });
        engine->LoadScene(name);
        return Hub();
    }

    static GameController* Hub() { return FindObjectOfType<GameController>(); }
    static VRCameraFade* Fade() { return FindObjectOfType<VRCameraFade>(); }
    static Image* FadeImage() { return GameObject::Find("VRMain/FadeImage")->GetComponent<Image>(); }
    static CanvasGroup* Loading() { return GameObject::Find("VRMain/Loading")->GetComponent<CanvasGroup>(); }
    static TextMesh* Message() { return GameObject::Find("VRMain/CenterEyeAnchor/MessageText")->GetComponent<TextMesh>(); }

    static void BuildRig(const RigOptions& options) {
        auto* rig = GameObject::Create("VRMain");
        rig->tag = "Player";
        auto* aud = rig->AddComponent<AudioSource>();
        (void)aud;
        auto* image = GameObject::Create("FadeImage", rig->transform())->AddComponent<Image>();
        // The image starts opaque and the loading indicator fully visible, so the fade-in has the
        // whole way to go.
        image->color = Color::black;
        auto* loading = GameObject::Create("Loading", rig->transform())->AddComponent<CanvasGroup>();
        loading->alpha = 1.0f;
        auto* fade = rig->AddComponent<VRCameraFade>();
        fade->m_FadeImage = image;
        fade->loadingIndicator = loading;

        auto* camera = GameObject::Create("CenterEyeAnchor", rig->transform());
        camera->transform()->localPosition = Vector3(0.0f, 1.6f, 0.0f);
        auto* msgObj = GameObject::Create("MessageText", camera->transform());
        // The death test relies on this distance and on the sorting order below: it expects the
        // text at 2.8 and the order at 6.
        msgObj->transform()->localPosition = Vector3(0.0f, 0.0f, 3.0f);
        auto* text = msgObj->AddComponent<TextMesh>();
        msgObj->AddComponent<MeshRenderer>()->sortingOrder = 5;

        auto* lod2 = GameObject::Create("LOD2", rig->transform());
        lod2->tag = "LOD2";
        auto* lod1 = GameObject::Create("LOD1", lod2->transform());
        lod1->tag = "LOD1";
        auto* lod0 = GameObject::Create("LOD0", lod1->transform());
        lod0->tag = "LOD0";

        auto* hub = rig->AddComponent<GameController>();
        hub->messageText = text;
        hub->playerCenterCamera = camera->transform();
        // The order pairs each sphere with the entry of LODRadiuses at the same index: LOD0 with
        // 10, LOD1 with 20, LOD2 with 30. The radii start at 0, so growth by the hub can be seen.
        for (GameObject* s : {lod0, lod1, lod2}) {
            auto* sphere = s->AddComponent<SphereCollider>();
            sphere->isTrigger = true;
            sphere->radius = 0.0f;
            hub->LODColliders.push_back(sphere);
        }
        hub->LODRadiuses = {10, 20, 30};

        // Without this the hub's reference stays unset, which is the case that the "nothing saved"
        // tests need.
        if (options.saveManager) {
            auto* manager = GameObject::Create("SaveManager")->AddComponent<KeldSaveManager>();
            hub->keldSaveManager = manager;
        }
        if (options.extra) options.extra();
        if (options.configure) options.configure(*hub);
    }

    // Frames until `pred` holds or `limit` seconds have passed; the game time then.
    float RunUntil(const std::function<bool()>& pred, float limit = 10.0f, float dt = 0.02f) {
        // If the limit passes first, the time is returned just the same, so the caller has to
        // check the value. When pred already holds, no frame is run.
        const double end = engine->time() + limit;
        while (!pred() && engine->time() < end) Frame(dt);
        return static_cast<float>(engine->time());
    }
};

}  // namespace keld::test
