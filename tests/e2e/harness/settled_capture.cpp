/*
 * Compares captures pixel by pixel and uses that to find the moment a window stops changing.
 * settled_capture first waits for a ping, then takes captures 50 ms apart until two neighbours
 * agree or 5 s have passed.
 */
#include "tests/e2e/harness/settled_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <utility>

namespace e2e {

using namespace std::chrono_literals;

std::string difference(const RgbImage& before, const RgbImage& after) {
  if (before.width != after.width || before.height != after.height) {
    return "the size changed from " + std::to_string(before.width) + "x" +
           std::to_string(before.height) + " to " + std::to_string(after.width) + "x" +
           std::to_string(after.height);
  }
  long count = 0;
  std::ostringstream first;
  for (int y = 0; y < before.height; ++y) {
    for (int x = 0; x < before.width; ++x) {
      if (before.at(x, y) == after.at(x, y)) continue;
      // Just the first differing pixel is described, in row order from the top; the rest are
      // merely counted.
      if (count++ == 0) {
        first << " (first at (" << x << ", " << y << "): " << rgb_text(before.at(x, y))
              << " became " << rgb_text(after.at(x, y)) << ")";
      }
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels differ" + first.str();
}

RgbImage settled_capture(AppWindow& window) {
  if (!window.ping()) ADD_FAILURE() << "the program did not answer a ping within 5 s";
  RgbImage previous = window.capture();
  for (auto deadline = std::chrono::steady_clock::now() + 5s;
       std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(50ms);
    RgbImage next = window.capture();
    if (difference(previous, next).empty()) return next;
    previous = std::move(next);
  }
  // The last capture is still returned after the failure, so the caller has an image to go on
  // with.
  ADD_FAILURE() << "the window kept changing for 5 s";
  return previous;
}

}  // namespace e2e
