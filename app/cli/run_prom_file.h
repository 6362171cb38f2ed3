#pragma once
#include <optional>
#include <string>

struct MonitorState;

// The process-wide Prometheus file (--prom-file), in every mode: after every reading the
// state in the text format node_exporter's textfile collector serves (prom_report.h),
// written whole under its name, so that a scrape never sees half a file.

// Why a start must be refused: the path's directory is missing, is not a directory, or
// may not be written in. None when the file can be written there.
std::optional<std::string> prom_file_directory_error(const std::string& path);

// Checks the directory and keeps the path; false when the start is refused, said on
// standard error ("error: ..."); the program then ends with status 2.
bool start_prom_file(const std::string& path);
bool prom_file_started();

// Writes the state's newest sample as the file. A write that fails is said once on
// standard error (and again only after one has succeeded); sampling goes on. Nothing
// without a file or a sample.
void write_prom_file(const MonitorState& state);

// What every sample is handed to (MonitorView::on_sample): the record, then this file.
void write_sample_files(const MonitorState& state);
