#pragma once
#include <string_view>

#include "app/sensors/sensor_record.h"

// What an input reads when nothing is connected to it, rather than a temperature. From
// real boards: an ASRock Z390 with two nct679x chips reads -104, -112, -63, 113 and 113 C
// on its unconnected SYSTIN/CPUTIN/AUXTIN inputs and 0.0 C on its three PCH_* inputs; a
// Gigabyte X570's it8792 reads -55 C; an unconnected it87 input sits at 127 C, the
// ceiling of its 8-bit register; an early k10temp read 0.0 C.

/* The rules */
// Below -40 C; exactly 0 C on an hardware-monitor input; at or above 127 C; and on a
// Super I/O board chip at or above 100 C on an input that is not a CPU agent. A limit of
// the sensor's own above the reading (SensorRecord::own_limit_millic) lifts the two
// ceilings: a sensor made for such heat says so.
bool implausible(const SensorRecord& sensor, long millidegrees);

/* Pieces */
// The Super I/O board-monitor chips, whose unused inputs float: nct6xxx/nct7xxx, ITE's
// it8xxx (the it87 driver's it86xx chips too), w83xxx and f71xxx.
bool is_super_io_chip(std::string_view chip_name);
// Labels with PECI, TSI, SMBUSMASTER or CPU carry a CPU's own temperature, which may be
// that high.
bool is_cpu_agent(std::string_view label);
