#pragma once
// Placed on an animator state: when the state is left, sends a method by
// name to the first active component of a type named in content.
#include <string>

#include "platform/animator.h"

namespace keld {

class AnimatorStateMachineBehaviour : public StateMachineBehaviour {
public:
    std::string scriptName;
    std::string methodName;

    void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
};

}  // namespace keld
