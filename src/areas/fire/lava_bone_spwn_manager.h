#pragma once
// A spawner of lava bones that the scene may call: one at a spawn point after
// a delay, or one at once at the minion's drop point.
#include <string>
#include <vector>

#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class LavaBoneSpwnManager : public Behaviour {
public:
    Ref<GameObject> LavaBoneObj;       // template of a spawned bone
    Ref<GameObject> ThrowingLavaBone;  // not read
    std::vector<Ref<Transform>> SpwnPoints;
    static inline Ref<LavaBoneSpwnManager> Instance;
    Ref<GameObject> LavaBoneClone;     // the bone spawned last

    void Start() override;
    // "1": after 20 s at spawn point 0; any other text: after 25 s at point 1.
    void StartSpwningLavaBone(std::string parentName);
    void DropingPointInstiate();

private:
    Routine SpawnAfter(float seconds, int point);
    void SpawnUnder(Transform* parent);
};

}  // namespace keld
