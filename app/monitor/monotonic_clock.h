#pragma once

// CLOCK_MONOTONIC as seconds (tv_sec + tv_nsec / 1e9); the time base of `next_due`.
double monotonic_seconds();
