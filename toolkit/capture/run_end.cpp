#include "toolkit/capture/run_end.h"

#include <unistd.h>

#include <atomic>

namespace {

std::atomic<bool> end_claimed{false};

}  // namespace

bool claim_run_end() { return !end_claimed.exchange(true); }

bool run_end_claimed() { return end_claimed.load(); }

void park_until_the_process_ends() {
  // Signal handlers may still run on this thread; each wakes pause, which waits again.
  for (;;) pause();
}
