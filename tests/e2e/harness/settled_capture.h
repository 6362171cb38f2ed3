#pragma once
#include <string>

#include "tests/e2e/harness/app_window.h"

namespace e2e {

// Where two captures differ, for a failure message; empty when they are the same.
std::string difference(const RgbImage& before, const RgbImage& after);

// The window once the program has handled everything sent to it so far and two captures
// in a row agree. Agreement alone is not enough: between the map and the first frame the
// window shows only its background, and it keeps showing it for as long as the first
// paint takes (long under a sanitizer), so two early captures agree on a window not yet
// painted. A ping is answered only after the events before it, and the paints they
// caused reach the server ahead of the answer.
RgbImage settled_capture(AppWindow& window);

}  // namespace e2e
