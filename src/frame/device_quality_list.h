#pragma once
// Content asset: the device quality table, rows in priority order.
#include <vector>

#include "frame/device_quality.h"
#include "platform/registry.h"

namespace keld {

struct DeviceQualityList {
    KELD_RECORD;
    std::vector<DeviceQuality> devices;
};

}  // namespace keld
