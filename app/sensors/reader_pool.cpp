#include "app/sensors/reader_pool.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <system_error>
#include <thread>

ReaderPool::ReaderPool(int most_threads, double held_after_s)
    : most_threads_(most_threads),
      held_after_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(held_after_s))),
      ready_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void ReaderPool::submit(std::uint64_t ticket, std::string key, std::function<void()> work) {
  std::lock_guard<std::mutex> hold(mutex_);
  queued_.push_back({ticket, std::move(key), std::move(work)});
  if (idle_ > 0) {
    work_queued_.notify_all();
  } else {
    tend_locked(Clock::now());
  }
}

std::vector<std::uint64_t> ReaderPool::take_finished() {
  std::vector<std::uint64_t> finished;
  // Drained under the lock a reader signals under, so that the descriptor is readable
  // exactly while finished work waits: a wake with nothing to take would recur forever.
  std::lock_guard<std::mutex> hold(mutex_);
  std::uint64_t count;
  ssize_t ignored = read(ready_fd_, &count, sizeof count);
  (void)ignored;
  finished.swap(finished_);
  any_finished_.store(false, std::memory_order_release);
  return finished;
}

double ReaderPool::tend() {
  std::lock_guard<std::mutex> hold(mutex_);
  return tend_locked(Clock::now());
}

int ReaderPool::thread_count() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return int(busy_since_.size());
}

double ReaderPool::tend_locked(Clock::time_point now) {
  constexpr double never = std::numeric_limits<double>::infinity();
  if (!runnable_waiting_locked() || idle_ > 0) return never;
  if (busy_since_.empty()) {
    start_reader_locked();
    return never;
  }
  // A reader that is free, or just started, takes the work in a moment.
  if (std::count(busy_since_.begin(), busy_since_.end(), Clock::time_point::max()) > 0) return never;
  if (int(busy_since_.size()) >= most_threads_) return never;
  // The reader that started its job last is the one held the shortest time.
  const Clock::time_point all_held = *std::max_element(busy_since_.begin(), busy_since_.end()) + held_after_;
  if (now < all_held) return std::chrono::duration<double>(all_held - now).count();
  start_reader_locked();
  return never;
}

bool ReaderPool::runnable_waiting_locked() const {
  return std::any_of(queued_.begin(), queued_.end(), [this](const Job& job) {
    return job.key.empty() || std::find(running_keys_.begin(), running_keys_.end(), job.key) == running_keys_.end();
  });
}

bool ReaderPool::take_runnable_locked(Job& job) {
  for (auto it = queued_.begin(); it != queued_.end(); ++it) {
    if (!it->key.empty() && std::find(running_keys_.begin(), running_keys_.end(), it->key) != running_keys_.end()) {
      continue;
    }
    job = std::move(*it);
    queued_.erase(it);
    return true;
  }
  return false;
}

void ReaderPool::start_reader_locked() {
  const size_t reader = busy_since_.size();
  busy_since_.push_back(Clock::time_point::max());
  try {
    std::thread([this, reader] { read_forever(reader); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the readers there are go on with the work.
    busy_since_.pop_back();
  }
}

void ReaderPool::read_forever(size_t reader) {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    Job job;
    if (!take_runnable_locked(job)) {
      ++idle_;
      work_queued_.wait(hold);
      --idle_;
      continue;
    }
    running_keys_.push_back(job.key);
    busy_since_[reader] = Clock::now();
    hold.unlock();
    job.work();
    job.work = nullptr;
    hold.lock();
    running_keys_.erase(std::find(running_keys_.begin(), running_keys_.end(), job.key));
    busy_since_[reader] = Clock::time_point::max();
    finished_.push_back(job.ticket);
    any_finished_.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    ssize_t ignored = write(ready_fd_, &one, sizeof one);
    (void)ignored;
    // Work of the same key may have waited for this one.
    if (!queued_.empty() && idle_ > 0) work_queued_.notify_all();
  }
}

ReaderPool& reader_pool() {
  static ReaderPool* const pool = new ReaderPool(8, 0.02);
  return *pool;
}
