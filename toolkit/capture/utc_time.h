#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// Moments as the files this toolkit writes show them: ISO 8601 in UTC.

// "2026-03-01T12:00:05Z"
std::string utc_seconds_text(std::time_t when);
// "2026-03-01T12:00:05.123Z", from milliseconds since the epoch.
std::string utc_milliseconds_text(std::int64_t when_ms);
// The system's wall clock in milliseconds since the epoch.
std::int64_t wall_clock_ms();
