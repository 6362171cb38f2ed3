#pragma once

struct LoopTimeout {
  long seconds = 1;
  long microseconds = 0;
};

// How long the loop may wait on the connection: until the next due reading while a run
// is live (0 when it is already due), one second otherwise.
LoopTimeout loop_timeout(bool live, double next_due, double now);
