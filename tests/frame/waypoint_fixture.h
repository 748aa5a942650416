#pragma once
// A small waypoint network around the player rig "VRMain" (tagged "Player"):
// the rig's child 0 is the tracking space with the head and the fade's
// canvas, child 1 the loading sign, child 2 the LOD spheres (LOD2, its child
// LOD1, that one's child LOD0). The hub, the fade, the bag, the event system
// with the pointer module, and four waypoints:
//
//   Start (0, 1, 0)  hidden, the player stands on it; links W1, W2
//   W1    (0, 0, 10) shown, straight ahead of the head; links Start, none, W3
//   W2    (6, 0, 0)  shown; links Start
//   W3    (0, 0, 20) hidden; links W1
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/footstep_list.h"
#include "frame/game_controller.h"
#include "frame/pointer_ray_module.h"
#include "frame/rig_scene.h"
#include "frame/vr_camera_fade.h"
#include "frame/vr_waypoint1.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/content.h"
#include "platform/headset.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/preferences.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "progress/inventory/inventory_controller.h"
#include "support/engine_fixture.h"

namespace keld::test {

class WaypointSceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Headset::Script().Disconnect(HeadsetController::Remotes);
        auto list = std::make_shared<FootstepList>();
        for (const char* n : {"Step1", "Step2"}) {
            auto clip = std::make_shared<AudioClip>();
            clip->name = n;
            clip->length = 0.3f;
            list->footsteps.push_back(clip);
        }
        Resources::Add<FootstepList>("FootstepList", list);
        markerMaterial = std::make_shared<Material>();
        markerMaterial->name = "WaypointMarker";
    }

    // Builds and loads the scene; `teleport` is the preference the scene starts with.
    void BuildScene(bool teleport, const std::function<void()>& extra = {}) {
        PlayerPrefs::SetString("teleport", teleport ? "true" : "false");
        engine->AddScene("Quarnel", [this, extra] {
            const RigParts parts = MakeRigWithFadeCanvas();
            rig = parts.rig;
            head = parts.head;
            fadeImage = parts.fadeImage;
            fadeImage->color = Color::black;
            auto* loading = GameObject::Create("Loading", rig->transform())->AddComponent<CanvasGroup>();
            fade = rig->AddComponent<VRCameraFade>();
            fade->m_FadeImage = fadeImage;
            fade->loadingIndicator = loading;

            auto* lod2Obj = GameObject::Create("LOD2", rig->transform());
            lod2Obj->tag = "LOD2";
            auto* lod1Obj = GameObject::Create("LOD1", lod2Obj->transform());
            lod1Obj->tag = "LOD1";
            auto* lod0Obj = GameObject::Create("LOD0", lod1Obj->transform());
            lod0Obj->tag = "LOD0";
            hub = rig->AddComponent<GameController>();
            hub->playerCenterCamera = head->transform();
            hub->LODRadiuses = {10, 20, 30};
            for (GameObject* s : {lod0Obj, lod1Obj, lod2Obj}) {
                auto* sphere = s->AddComponent<SphereCollider>();
                sphere->isTrigger = true;
                hub->LODColliders.push_back(sphere);
            }
            lod0 = lod0Obj->GetComponent<SphereCollider>();
            lod1 = lod1Obj->GetComponent<SphereCollider>();
            lod2 = lod2Obj->GetComponent<SphereCollider>();
            lod0->radius = 10.0f;
            lod1->radius = 20.0f;
            lod2->radius = 30.0f;

            module = MakePointerEventSystem(parts, hub);
            eventSystem = module->gameObject()->GetComponent<EventSystem>();

            inventory = GameObject::Create("Inventory")->AddComponent<InventoryController>();

            start = MakeWaypoint("Start", Vector3(0.0f, 1.0f, 0.0f));
            w1 = MakeWaypoint("W1", Vector3(0.0f, 0.0f, 10.0f));
            w2 = MakeWaypoint("W2", Vector3(6.0f, 0.0f, 0.0f));
            w3 = MakeWaypoint("W3", Vector3(0.0f, 0.0f, 20.0f));
            Link(start, {w1, w2});
            Link(w1, {start, nullptr, w3});
            Link(w2, {start});
            Link(w3, {w1});
            start->gameObject()->SetActive(false);
            w3->gameObject()->SetActive(false);
            hub->activeWaypoints = {w1->gameObject(), w2->gameObject()};
            if (extra) extra();
        });
        engine->LoadScene("Quarnel");
    }

    // A waypoint with its clickable sphere and its marker (child 0: renderer and animator).
    VRWaypoint1* MakeWaypoint(const std::string& name, const Vector3& position) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->AddComponent<SphereCollider>()->radius = 0.5f;
        auto* marker = GameObject::Create(name + "Marker", go->transform());
        marker->transform()->localScale = Vector3(0.3f);
        marker->AddComponent<MeshRenderer>()->SetSharedMaterial(markerMaterial);
        marker->AddComponent<Animator>();
        auto* wp = go->AddComponent<VRWaypoint1>();
        wp->gameScript = hub;
        wp->invScript = inventory;
        wp->originalScale = Vector3(2.0f);
        return wp;
    }
    static void Link(VRWaypoint1* from, const std::vector<VRWaypoint1*>& to) {
        for (VRWaypoint1* w : to) {
            keld::Waypoint link;
            link.waypoint = w ? w->gameObject() : nullptr;
            from->connectedWaypoints.push_back(link);
        }
    }

    // A press on the waypoint through its event trigger, as the pointer module delivers it.
    static void PressOn(VRWaypoint1* wp) {
        PointerEventData data;
        ExecuteEvents::Execute(wp->gameObject(), data, EventTriggerType::PointerDown);
    }

    // Frames until `pred` holds or `limit` seconds have passed.
    bool RunUntil(const std::function<bool()>& pred, float limit = 15.0f, float dt = 0.02f) {
        const double end = engine->time() + limit;
        while (!pred() && engine->time() < end) Frame(dt);
        return pred();
    }
    float Now() const { return static_cast<float>(engine->time()); }
    Vector3 RigPosition() const { return rig->transform()->position(); }
    static bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
    std::vector<double> FootstepTimes() const {
        std::vector<double> out;
        for (const PlayedSound& s : rig->GetComponent<AudioSource>()->history())
            if (s.clip.rfind("Step", 0) == 0) out.push_back(s.time);
        return out;
    }

    MaterialRef markerMaterial;
    GameObject* rig = nullptr;
    GameObject* head = nullptr;
    Image* fadeImage = nullptr;
    VRCameraFade* fade = nullptr;
    GameController* hub = nullptr;
    SphereCollider* lod0 = nullptr;
    SphereCollider* lod1 = nullptr;
    SphereCollider* lod2 = nullptr;
    EventSystem* eventSystem = nullptr;
    PointerRayModule* module = nullptr;
    InventoryController* inventory = nullptr;
    VRWaypoint1* start = nullptr;
    VRWaypoint1* w1 = nullptr;
    VRWaypoint1* w2 = nullptr;
    VRWaypoint1* w3 = nullptr;
};

}  // namespace keld::test
