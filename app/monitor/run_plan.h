#pragma once
#include <string>

// How a run samples: how many readings of each sensor, how many seconds apart. The command
// line makes one strictly at start (its --samples and --every); the window makes one from
// its Count and Interval entries whenever a run starts, by the lenient rules below.
struct RunPlan {
  int samples = 5;     // readings per sensor
  int interval_s = 1;  // seconds between readings; 0 takes them all at once
};

/* Limits */
inline constexpr int min_samples = 1;
inline constexpr int max_samples = 64;
inline constexpr int min_interval_s = 0;
inline constexpr int max_interval_s = 3600;

/* From the window's entries */
// Each text as strtol reads it (leading white space and a sign allowed, up to the first
// non-digit); a text without digits gives the default, any number is clamped to the limits.
RunPlan plan_from_entry_texts(const std::string& count_text, const std::string& interval_text);
