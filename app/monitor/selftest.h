#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/monitor/zone_report.h"

/* Synthetic zones, shown as example data and checked by the self-test */
inline constexpr int synthetic_zone_count = 4;
// "x86_pkg_temp", "acpitz", "iwlwifi_1", "nvme" with their first `readings` readings
// (at most max_samples); reading j of zone i is 6i + 35 + ((11i + 5j) mod 7).
std::vector<ZoneView> synthetic_zones(int readings);

/* Self-test */
inline constexpr int selftest_readings = 5;
// The report the self-test must produce, byte for byte.
extern const char selftest_expected_report[];
// What differs between a produced report and the expected one (the first differing
// line); nullopt when they are equal.
std::optional<std::string> selftest_difference(const std::string& report);
