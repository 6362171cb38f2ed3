#pragma once
#include "app/cli/run_options.h"
#include "app/sensors/sensor_choice.h"
#include "toolkit/options/app_option_table.h"

// What heatstrip's own options set.
struct HeatstripOptions {
  SensorChoice sensors;
  RunOptions run;
};

/* The option table handed to the option parser */
// One row per option; each row's action writes into `options`, which must outlive parsing.
AppOptionTable heatstrip_option_table(HeatstripOptions& options);
