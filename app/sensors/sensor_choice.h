#pragma once
#include <string>
#include <vector>

// Which sensors a run shows and under what names, as the command line asked.
struct SensorChoice {
  // Each physical sensor once, under a name that tells it apart (--distinct).
  bool distinct = false;
  // Shell globs matched against the name a sensor would be shown with (--hide).
  std::vector<std::string> hidden_patterns;
};

/* Hiding */
bool is_hidden(const SensorChoice& choice, const std::string& shown_name);
