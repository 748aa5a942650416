#pragma once
// A light: a recording stand-in with an intensity and a colour.
#include "platform/mathf.h"
#include "platform/scene_object.h"

namespace keld {

class Light : public Behaviour {
public:
    float intensity = 1.0f;
    Color color = Color::white;
    float range = 10.0f;
};

}  // namespace keld
