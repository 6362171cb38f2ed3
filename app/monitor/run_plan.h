#pragma once
#include <string>

// How a run samples: how many readings of each sensor, how many seconds apart. The command
// line makes one strictly at start (its --samples and --every); the window makes one from
// its Count and Interval entries whenever a run starts, by the lenient rules below.
//
// A watch (--watch) is a run that does not end by itself: it takes a reading every
// interval until it is stopped, and `samples` does not apply. It keeps the readings of
// its last `span_s` seconds, the span its chart shows.
struct RunPlan {
  int samples = 5;     // readings per sensor
  int interval_s = 1;  // seconds between readings; 0 takes them all at once
  bool watch = false;
  int span_s = 600;
};

/* Limits */
inline constexpr int min_samples = 1;
inline constexpr int max_samples = 64;
inline constexpr int min_interval_s = 0;
inline constexpr int max_interval_s = 3600;
// A watch at full speed would spin.
inline constexpr int min_watch_interval_s = 1;
inline constexpr int min_span_s = 10;
inline constexpr int max_span_s = 24 * 3600;

/* From the window's entries */
// Each text as strtol reads it (leading white space and a sign allowed, up to the first
// non-digit); a text without digits gives the default, any number is clamped to the limits.
// Whether it is a watch, and its span, the command line decides; a watch's interval is
// clamped to 1 s at least.
RunPlan plan_from_entry_texts(const std::string& count_text, const std::string& interval_text,
                              const RunPlan& command_line = {});

/* Watches */
// How many samples a watch keeps: those of its span, the newest included.
int samples_in_span(const RunPlan& plan);
