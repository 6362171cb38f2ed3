// Preloaded into the program under test (LD_PRELOAD): from the first time it reads a
// clock, its monotonic and wall clocks run FAST_CLOCK_RATE times as fast as the real
// ones, and its timed waits (select, poll) are as many times shorter. A watch at one
// reading a second then takes one every 1/rate of a second, on the same grid and with
// the same code, so a test sees it go past a run's 64 readings in a few seconds.
//
// FAST_CLOCK_OTHER_THREADS_RATE, when set, is the rate of every thread but the main one,
// and may be below 1: with the worker thread slowed down, its settle time before the
// screenshot lasts as long as the main thread's watch of half an hour, so that a picture
// of that watch takes half a minute. Such a thread's clocks go on from where the main
// thread's were when it first read them (a time the main thread took before, such as the
// worker's start, is then behind it), at their own rate.
#include <dlfcn.h>
#include <poll.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace {

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

double main_thread_rate() {
  static const double value = [] {
    const char* text = std::getenv("FAST_CLOCK_RATE");
    const double parsed = text ? std::atof(text) : 1.0;
    return parsed >= 1.0 ? parsed : 1.0;
  }();
  return value;
}

double other_threads_rate() {
  static const double value = [] {
    const char* text = std::getenv("FAST_CLOCK_OTHER_THREADS_RATE");
    const double parsed = text ? std::atof(text) : 0.0;
    return parsed > 0.0 ? parsed : main_thread_rate();
  }();
  return value;
}

bool on_main_thread() { return gettid() == getpid(); }

double rate() { return on_main_thread() ? main_thread_rate() : other_threads_rate(); }

long long nanoseconds(const timespec& t) { return (long long)t.tv_sec * 1000000000LL + t.tv_nsec; }

// Each clock runs fast from the moment it was first read.
struct Origin {
  std::once_flag taken;
  long long at = 0;
};
Origin monotonic_origin, realtime_origin;

long long main_thread_time(Origin& origin, long long real_ns) {
  std::call_once(origin.taken, [&] { origin.at = real_ns; });
  return origin.at + (long long)((real_ns - origin.at) * main_thread_rate());
}

// Where another thread's clock went on from the main thread's.
struct Branch {
  bool taken = false;
  long long real_at = 0, fast_at = 0;
};
thread_local Branch monotonic_branch, realtime_branch;

long long fast_time(clockid_t clock, long long real_ns) {
  Origin& origin = clock == CLOCK_MONOTONIC ? monotonic_origin : realtime_origin;
  if (on_main_thread() || other_threads_rate() == main_thread_rate()) return main_thread_time(origin, real_ns);
  Branch& branch = clock == CLOCK_MONOTONIC ? monotonic_branch : realtime_branch;
  if (!branch.taken) branch = {true, real_ns, main_thread_time(origin, real_ns)};
  return branch.fast_at + (long long)((real_ns - branch.real_at) * other_threads_rate());
}

}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, timespec* now) {
  static const auto real = next<int (*)(clockid_t, timespec*)>("clock_gettime");
  const int result = real(clock, now);
  if (result != 0 || (clock != CLOCK_MONOTONIC && clock != CLOCK_REALTIME)) return result;
  const long long fast_ns = fast_time(clock, nanoseconds(*now));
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
