#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "app/sensors/sensor_record.h"

struct HeatstripOptions;
struct MonitorState;

// The process-wide record of readings (--record), in every mode: a row for every sample
// of every run and watch (app/monitor/reading_record.h has the lines).

// Opens the record for the sensors a discovery as the options ask finds now, the columns
// of its header: the file, or `standard_output` (the mode's stream, console_output.h)
// for "-". False when the start is refused ("error: recording file PATH has other
// columns ...", a file that is not regular, cannot be read, or whose header cannot be
// written), said on standard error, the path left as it was; the program then ends with
// status 2. Without sensors nothing is recorded, and the path is not touched.
bool start_recording(const HeatstripOptions& options, FILE* standard_output);
// The same for these sensors; the path "-" is standard output.
bool start_recording(const std::string& path, const std::vector<SensorRecord>& sensors, FILE* standard_output);

// The row of the state's newest sample (MonitorView::on_sample). The columns stay those
// of the start: once a new discovery finds other sensors, recording stops, said once on
// standard error. Nothing without a record.
void record_sample(const MonitorState& state);

// Where the console's texts go: standard_output, or standard error while the record
// takes standard output, which then holds the record alone.
FILE* console_stream(FILE* standard_output);
