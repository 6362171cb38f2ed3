#pragma once
#include <optional>
#include <string>

#include "app/monitor/monitor_state.h"
#include "app/monitor/monitor_view.h"

/* Synthetic zones, shown as example data and checked by the self-test */
inline constexpr int synthetic_zone_count = 4;
// "x86_pkg_temp", "acpitz", "iwlwifi_1", "nvme"; reading j of zone i is
// 6i + 35 + ((11i + 5j) mod 7).
void fill_synthetic_zones(ZoneName* names, SampleRow* samples, int readings);

struct SyntheticTables {
  ZoneName names[synthetic_zone_count] = {};
  SampleRow samples[synthetic_zone_count] = {};
};

/* Self-test */
inline constexpr int selftest_readings = 5;
// The report the self-test must produce, byte for byte.
extern const char selftest_expected_report[];
// What differs between a produced report and the expected one (the first differing
// line); nullopt when they are equal.
std::optional<std::string> selftest_difference(const std::string& report);
// Prints the verdict on a produced table (without its self-test line): on a match the
// table with the "ok" line and "selftest: PASS", otherwise the table and a FAIL line.
// Returns whether it passed.
bool publish_selftest(const MonitorView& view, const std::string& table, int n, int m);
