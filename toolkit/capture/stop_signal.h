#pragma once
#include <atomic>
#include <csignal>

/* Written by the stop-signal handler, read by the capture worker */
// 1 once SIGINT or SIGTERM arrived. Atomic rather than volatile: the handler may run on
// the main thread while the worker reads the flag, and only a lock-free atomic is both
// safe in a signal handler and free of a data race between threads.
extern std::atomic<std::sig_atomic_t> stop_requested;
static_assert(std::atomic<std::sig_atomic_t>::is_always_lock_free);
// Read end, write end; both -1 until create_wake_pipe succeeded. The handler writes one
// byte so that the worker's wait ends at once; the pipe is never drained.
extern int wake_pipe[2];

/* Set-up, in this order, only when a worker will run */
// Close-on-exec, non-blocking ends. A failure is silent: the ends stay -1 and the worker
// then notices the flag at the end of its current wait.
void create_wake_pipe();
// The one handler for SIGTERM and SIGINT.
void install_stop_signal_handler();

// Sets stop_requested and wakes the worker; nothing else.
void on_stop_signal(int signal_number);
