#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Reads that may take seconds (a driver waiting on an embedded controller, a drive's
// SMART command) done on threads of their own, so that the thread that hands them out
// never waits; it learns of finished work through a descriptor it can wait on beside the
// X connection.
//
// Work has a key, and two pieces of the same key never run at once: one read at a time
// per chip. The pool starts with one thread and grows only when every thread has been held
// by one piece of work for `held_after_s` while other work that could run waits, up to
// `most_threads`: a machine whose reads are all quick keeps one reader, whose stack is
// all the memory it costs. Threads are never ended.
//
// Made with new and never deleted: a reader may be blocked in a driver when the process
// ends, so nothing it uses may go away before that.
class ReaderPool {
 public:
  ReaderPool(int most_threads, double held_after_s);
  ReaderPool(const ReaderPool&) = delete;
  ReaderPool& operator=(const ReaderPool&) = delete;
  ~ReaderPool() = delete;

  // Runs `work` on a reader thread once no other work of the same key runs (an empty key
  // waits for nothing); `ticket` comes back from take_finished when it is done. What
  // `work` captures is released on the reader thread.
  void submit(std::uint64_t ticket, std::string key, std::function<void()> work);
  // The tickets of the work finished since the last call, in the order it finished.
  std::vector<std::uint64_t> take_finished();
  // Cheap enough to ask after every X event.
  bool has_finished() const { return any_finished_.load(std::memory_order_acquire); }
  // Readable while finished work waits to be taken.
  int ready_fd() const { return ready_fd_; }
  // Starts another reader when the rule above says so. Returns how many seconds may pass
  // before it must be asked again (infinity while nothing waits that could run).
  double tend();
  int thread_count() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Job {
    std::uint64_t ticket;
    std::string key;
    std::function<void()> work;
  };

  void read_forever(size_t reader);
  bool take_runnable_locked(Job& job);
  bool runnable_waiting_locked() const;
  void start_reader_locked();
  double tend_locked(Clock::time_point now);

  const int most_threads_;
  const Clock::duration held_after_;
  const int ready_fd_;
  mutable std::mutex mutex_;
  std::condition_variable work_queued_;
  std::deque<Job> queued_;
  std::vector<std::string> running_keys_;
  // Per reader: since when it works on its current job; max() while it is idle.
  std::vector<Clock::time_point> busy_since_;
  int idle_ = 0;
  std::vector<std::uint64_t> finished_;
  std::atomic<bool> any_finished_{false};
};

// The program's pool: up to 8 readers, a new one after 20 ms of every reader held.
ReaderPool& reader_pool();
