#pragma once
// A level-like scene for pointer tests: the rig "VRMain" (tagged "Player")
// with its hub, fade and tracking space, the head camera with the fade's
// canvas in front of it, the event system with the pointer module, a
// reticle with a laser line, and boxes to point at.
#include <string>
#include <vector>

#include "frame/game_controller.h"
#include "frame/gaze_reticle.h"
#include "frame/pointer_ray_module.h"
#include "frame/rig_scene.h"
#include "frame/vr_camera_fade.h"
#include "platform/headset.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"

namespace keld::test {

// Notes every pointer event its object receives.
struct PointerProbe : Behaviour,
                      IPointerEnterHandler,
                      IPointerExitHandler,
                      IPointerDownHandler,
                      IPointerUpHandler,
                      IPointerClickHandler {
    std::vector<std::string> events;
    void OnPointerEnter(PointerEventData&) override { events.push_back("enter"); }
    void OnPointerExit(PointerEventData&) override { events.push_back("exit"); }
    void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
    int Count(const std::string& e) const {
        int n = 0;
        for (const auto& x : events) n += x == e;
        return n;
    }
};

class PointerSceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Headset::Script().Disconnect(HeadsetController::Remotes);
    }

    // Builds the scene; `extra` adds objects before the wake steps.
    void BuildScene(const std::string& name, const std::function<void()>& extra = {}) {
        engine->AddScene(name, [this, extra] {
            const RigParts parts = MakeRigWithFadeCanvas();
            rig = parts.rig;
            head = parts.head;
            Image* image = parts.fadeImage;
            image->color = Color::clear;
            image->raycastTarget = false;
            auto* loading = GameObject::Create("Loading", parts.fadeCanvas->transform())->AddComponent<CanvasGroup>();
            fade = rig->AddComponent<VRCameraFade>();
            fade->m_FadeImage = image;
            fade->loadingIndicator = loading;
            hub = rig->AddComponent<GameController>();
            hub->playerCenterCamera = head->transform();

            module = MakePointerEventSystem(parts, hub);

            auto* laserObj = GameObject::Create("Laser");
            laser = laserObj->AddComponent<LineRenderer>();
            auto mat = std::make_shared<Material>();
            mat->name = "Laser";
            laser->SetSharedMaterial(mat);
            module->lineRenderer = laser;
            auto* reticleObj = GameObject::Create("GazeReticle");
            reticle = reticleObj->AddComponent<GazeReticle>();
            reticle->laserLine = laser;
            if (extra) extra();
        });
        engine->LoadScene(name);
    }

    // A clickable box of size 1 at `position`, with a probe.
    static PointerProbe* Box(const std::string& name, const Vector3& position) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->AddComponent<BoxCollider>();
        return go->AddComponent<PointerProbe>();
    }

    GameObject* Hovered() {
        return module->GetPointerData(PointerInputModule::kMouseLeftId).pointerCurrentRaycast.gameObject.get();
    }

    GameObject* rig = nullptr;
    GameObject* head = nullptr;
    VRCameraFade* fade = nullptr;
    GameController* hub = nullptr;
    PointerRayModule* module = nullptr;
    LineRenderer* laser = nullptr;
    GazeReticle* reticle = nullptr;
};

}  // namespace keld::test
