#pragma once
#include <string>

// The Count entry's text as a number of readings: 5 without digits, else clamped to 1..64.
int read_count_entry(const std::string& text);
// The Interval entry's text as seconds: 1 without digits, else clamped to 0..3600.
int read_interval_entry(const std::string& text);
