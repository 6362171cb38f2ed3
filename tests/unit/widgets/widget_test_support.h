#pragma once
#include <cstdlib>

#include "toolkit/render/rounded_look.h"
#include "toolkit/widgets/widget_common.h"

// A pretend font for layout tests: the given metrics and 8 pixels per byte.
inline TextMetrics fake_font(int ascent, int descent) {
  TextMetrics m = fallback_metrics();
  m.has_font = true;
  m.ascent = ascent;
  m.descent = descent;
  return m;
}

// Switches the process-wide rounded look on for one scope.
class RoundedOn {
 public:
  RoundedOn() : was_(rounded_look().enabled) {
    unsetenv("QUILLKIT_ROUNDED");
    rounded_look().enabled = true;
  }
  ~RoundedOn() { rounded_look().enabled = was_; }
  RoundedOn(const RoundedOn&) = delete;
  RoundedOn& operator=(const RoundedOn&) = delete;

 private:
  bool was_;
};
