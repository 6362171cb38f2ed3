#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/sensors/device_power.h"
#include "app/sensors/sensor_files.h"
#include "app/sensors/sensor_limits.h"

// A chip is what one read covers: an hwmon chip's inputs, or a thermal zone's temp file.
// Its files are read on a reader thread, one read of a chip at a time, so that a driver
// that takes seconds holds up nothing but its own chip.

struct ChipFiles {
  std::vector<SensorFile> inputs;
  // An hwmon chip's directory, whose device's power is looked up at the first read (and
  // kept in `power` when it has runtime PM); empty for a thermal zone.
  std::string power_dir;
  bool thermal_zone = false;  // its limits are the zone's trip points
  bool power_looked_up = false;
  std::optional<DevicePower> power;
};

// One read of a chip, filled in by the thread that asks for it and by the reader.
struct ChipRead {
  bool read_inputs = true;  // false: only look whether the device sleeps
  // With the inputs, their limit files too: seldom, as an NVMe drive gets a command for
  // each. Never from a device that sleeps, as for its inputs.
  bool read_limits = false;
  bool asleep = false;  // the device slept: no input was opened
  // Per input, what its file held, when the inputs were read.
  std::vector<std::optional<long>> values;
  // Per input, its limits checked against the value just read, when they were read;
  // empty otherwise.
  std::vector<SensorLimits> limits;
  double seconds = 0;  // how long reading the inputs took
};

// A candidate's first reading: what its file held, or that its device slept.
struct FirstReading {
  std::optional<long> value;
  bool asleep = false;
};

// Looks whether the chip's device sleeps (finding its power files the first time), and
// unless it does (or only that was asked), reads every input once, and the limits when
// asked. `read.values` must hold a value per input already: a reader thread allocates
// nothing for a reading (a read of limits, which is rare, does).
void read_chip(ChipFiles& chip, ChipRead& read);
