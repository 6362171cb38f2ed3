#pragma once
#include <string>

#include "app/monitor/monitor_state.h"
#include "app/sensors/sensor_choice.h"
#include "app/sensors/sensor_inventory.h"

/* Discovery */
// Fills slots with every readable sensor under sysfs_root: the thermal zones in glob
// order, then the hardware-monitor inputs, at most `capacity` in all. Returns how many.
int discover_sensors(const std::string& sysfs_root, SensorSlot* slots, int capacity);
// The same with the sensors, order and names the choice asks for. Hidden sensors are
// never read and, like unreadable ones, take no slot.
int discover_sensors(const std::string& sysfs_root, const SensorChoice& choice, SensorSlot* slots, int capacity);
