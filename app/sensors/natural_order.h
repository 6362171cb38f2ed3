#pragma once
#include <string_view>
#include <vector>

#include "app/sensors/sensor_record.h"

/* Natural order */
// Runs of digits compare by their value, everything else byte by byte, so "temp2" comes
// before "temp10" and "hwmon2" before "hwmon10". Texts equal in that sense (leading zeros)
// fall back to plain byte order, so the order stays total.
bool natural_less(std::string_view a, std::string_view b);
// The same, component by component, for device paths, except that the numbers of a bus
// address written in hex (PCI's "0000:00:0a.0") are read as hex: 00:09, 00:0a, 00:12.
bool device_path_less(std::string_view a, std::string_view b);

// The order of the distinct names, which does not change when the kernel numbers the
// hwmon chips differently: the thermal zones by number; then the chips by device (then
// chip name, then hwmon number), each chip's inputs by number.
void sort_in_natural_order(std::vector<SensorRecord>& records);
