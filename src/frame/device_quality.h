#pragma once
// One row of the device quality table.
#include <string>

#include "platform/registry.h"

namespace keld {

struct DeviceQuality {
    KELD_RECORD;
    std::string deviceName;
    std::string deviceModelShort;
    int qualitySetting = 0;
    float renderScale = 1.0f;
    float fogAndLayerCullDistance = 0.0f;
};

}  // namespace keld
