#pragma once
// The bag scene of InventoryFixture with a working hint panel:
//
//   HintPanel (HintObject) > Title (Text), Description (Text), Single (Text)
//
// The head camera stands 1.6 above the rig and the bag's anchor 2 ahead of
// the bag controller, so the panel's place shows where it was put from.
#include <string>

#include "platform/pointer_events.h"
#include "platform/ui.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_fixture.h"

namespace keld::test {

class HintPanelFixture : public InventoryFixture {
protected:
    static constexpr float kShown = 30.0f;

    void SetUp() override {
        InventoryFixture::SetUp();
        cam->transform()->localPosition = Vector3(0.0f, 1.6f, 0.0f);
        bag->transform()->localPosition = Vector3(0.0f, 0.0f, 2.0f);
        title = GameObject::Create("Title", hint->transform())->AddComponent<Text>();
        description = GameObject::Create("Description", hint->transform())->AddComponent<Text>();
        single = GameObject::Create("Single", hint->transform())->AddComponent<Text>();
        panel = hint->AddComponent<HintObject>();
        panel->inventory = inv;
        panel->hintSingleMessage = single;
        hint->transform()->localScale = kZero;
        Frame();  // the panel's start step
    }

    bool Shown() const { return hint->transform()->localScale == Vector3(kShown); }
    bool Hidden() const { return hint->transform()->localScale == kZero; }
    std::string Texts() const { return title->text + "|" + description->text + "|" + single->text; }

    // One pointer event straight to an object, as the event system sends it.
    static void Send(GameObject* go, EventTriggerType kind) {
        PointerEventData data;
        ExecuteEvents::Execute(go, data, kind);
    }

    HintObject* panel = nullptr;
    Text* title = nullptr;
    Text* description = nullptr;
    Text* single = nullptr;
};

}  // namespace keld::test
