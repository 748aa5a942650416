#pragma once
// The throw every creature of the area makes or receives: a prop taken from
// its pool, placed, and flown on a lateral arc to the target.
#include <optional>
#include <string>

#include "platform/mathf.h"
#include "platform/render.h"
#include "platform/scene_object.h"

namespace keld {

class InventoryController;

struct ThrowOffering {
    std::string poolKey;
    Vector3 start{0.0f};
    std::optional<Quaternion> rotation;  // kept when unset
    std::optional<float> scale;          // uniform factor of the unit scale; kept when unset
    std::optional<Color> color;          // of the renderer's material; kept when unset
    Vector3 target{0.0f};
    float lateralSpeed = 1.0f;
    float arcHeight = 0.0f;  // above the target's height

    // A throw made: the flight time and the prop in flight, or 0 and no
    // prop when no prop was there or no arc reaches the target.
    struct Flight {
        float seconds = 0.0f;
        GameObject* prop = nullptr;
    };
    // Throws the prop. A prop that cannot fly goes straight back to its pool,
    // so none is ever left lying about.
    Flight Throw() const;

    // The throwers' development aid: while `debugFire` is set, the prop of
    // `poolKey` flies from the hand's area, in its rotation, to `target`
    // every quarter second, with no reaction.
    static void TestThrow(bool debugFire, float& lastThrowTime, InventoryController* bag, const std::string& poolKey,
                          Transform* target, float lateralSpeed, float arcHeight);
};

}  // namespace keld
