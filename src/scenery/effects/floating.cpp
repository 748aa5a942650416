/*
 * Records the position at Start and rewrites it every frame with a sine offset in y, so moves made
 * by other code are lost. A start height of 3 with amplitude 0.5 swings between 2.5 and 3.5.
 */
#include "scenery/effects/floating.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/registry.h"

namespace keld {

void Floating::Start() {
    tempPos = transform()->position();
    tempVal = tempPos.y;
}

void Floating::Update() {
    tempPos.y = tempVal + amplitude * std::sin(speed * Time::time());
    transform()->SetPosition(tempPos);
}

KELD_REGISTER(Floating, Behaviour)
    .Field("amplitude", &Floating::amplitude)
    .Field("speed", &Floating::speed)
    .Field("tempVal", &Floating::tempVal)
    .Field("tempPos", &Floating::tempPos);

}  // namespace keld
