/*
 * Registers the fields of a quality row by name; GameController::ApplyDeviceQuality matches rows
 * against the device model and applies them.
 */
#include "frame/device_quality.h"

namespace keld {

KELD_REGISTER(DeviceQuality, void)
    .Field("deviceName", &DeviceQuality::deviceName)
    .Field("deviceModelShort", &DeviceQuality::deviceModelShort)
    .Field("qualitySetting", &DeviceQuality::qualitySetting)
    .Field("renderScale", &DeviceQuality::renderScale)
    .Field("fogAndLayerCullDistance", &DeviceQuality::fogAndLayerCullDistance);

}  // namespace keld
