/*
 * Registers the table's rows under the name devices.
 */
#include "frame/device_quality_list.h"

namespace keld {

KELD_REGISTER(DeviceQualityList, void).Field("devices", &DeviceQualityList::devices);

}  // namespace keld
