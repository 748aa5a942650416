/*
 * Logs the exit from a state, resolves scriptName to a registered component type and searches the
 * active objects for a component of that type. The match only selects an object; methodName is
 * then called there. An unknown type or an empty search ends quietly after the log line.
 */
#include "frame/animator_state_machine_behaviour.h"

#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

void AnimatorStateMachineBehaviour::OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo,
                                                 int layerIndex) {
    Log("Animator: " + animator.gameObject()->name + " (Animator)  AnimatorStateInfo: " + stateInfo.name +
        "  LayerIndex: " + std::to_string(layerIndex));

    // Only registered component types can be named.
    const TypeInfo* type = TypeRegistry::Get().Find(scriptName);
    if (!type || !type->isComponent) return;
    Component* target = nullptr;
    for (GameObject* go : AllSceneObjects()) {
        if (!go->activeInHierarchy()) continue;
        for (const auto& c : go->components()) {
            const TypeInfo* t = TypeRegistry::Get().Of(c.get());
            if (!t || !t->IsA(type)) continue;
            // A component that is not a Behaviour has no enabled state to test and passes; a
            // disabled Behaviour is skipped and the search goes on.
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
            target = c.get();
            break;
        }
        if (target) break;
    }
    if (!target) return;
    // Sent to the object: every component on it that has the method.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : target->gameObject()->components())
        if (TypeRegistry::HasMethod(c.get(), methodName)) receivers.emplace_back(c.get());
    // The calls run over a separate list of Refs, because a called method may destroy components;
    // the null test skips those already gone.
    for (const auto& c : receivers)
        if (c) TypeRegistry::Call(c.get(), methodName);
}

KELD_REGISTER(AnimatorStateMachineBehaviour, StateMachineBehaviour)
    .Field("scriptName", &AnimatorStateMachineBehaviour::scriptName)
    .Field("methodName", &AnimatorStateMachineBehaviour::methodName);
KELD_STATE_MACHINE_BEHAVIOUR(AnimatorStateMachineBehaviour);

}  // namespace keld
