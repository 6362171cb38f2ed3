// Preloaded into the program under test (LD_PRELOAD): from the first time it reads a
// clock, its monotonic and wall clocks run FAST_CLOCK_RATE times as fast as the real
// ones, and its timed waits (select, poll) are as many times shorter. A watch at one
// reading a second then takes one every 1/rate of a second, on the same grid and with
// the same code, so a test sees it go past a run's 64 readings in a few seconds.
#include <dlfcn.h>
#include <poll.h>
#include <sys/select.h>
#include <time.h>

#include <cstdlib>
#include <mutex>

namespace {

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

double rate() {
  static const double value = [] {
    const char* text = std::getenv("FAST_CLOCK_RATE");
    const double parsed = text ? std::atof(text) : 1.0;
    return parsed >= 1.0 ? parsed : 1.0;
  }();
  return value;
}

long long nanoseconds(const timespec& t) { return (long long)t.tv_sec * 1000000000LL + t.tv_nsec; }

// Each clock runs fast from the moment it was first read.
struct Origin {
  std::once_flag taken;
  long long at = 0;
};
Origin monotonic_origin, realtime_origin;

}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, timespec* now) {
  static const auto real = next<int (*)(clockid_t, timespec*)>("clock_gettime");
  const int result = real(clock, now);
  Origin* origin = clock == CLOCK_MONOTONIC ? &monotonic_origin : clock == CLOCK_REALTIME ? &realtime_origin : nullptr;
  if (result != 0 || !origin) return result;
  const long long real_ns = nanoseconds(*now);
  std::call_once(origin->taken, [&] { origin->at = real_ns; });
  const long long fast_ns = origin->at + (long long)((real_ns - origin->at) * rate());
  now->tv_sec = time_t(fast_ns / 1000000000LL);
  now->tv_nsec = long(fast_ns % 1000000000LL);
  return 0;
}

int select(int count, fd_set* readable, fd_set* writable, fd_set* failed, timeval* timeout) {
  static const auto real = next<int (*)(int, fd_set*, fd_set*, fd_set*, timeval*)>("select");
  if (!timeout) return real(count, readable, writable, failed, timeout);
  const long long micros = (long long)((timeout->tv_sec * 1000000LL + timeout->tv_usec) / rate());
  timeval shorter{time_t(micros / 1000000), suseconds_t(micros % 1000000)};
  return real(count, readable, writable, failed, &shorter);
}

int poll(pollfd* fds, nfds_t count, int timeout_ms) {
  static const auto real = next<int (*)(pollfd*, nfds_t, int)>("poll");
  return real(fds, count, timeout_ms <= 0 ? timeout_ms : int(timeout_ms / rate()) + 1);
}

}  // extern "C"
