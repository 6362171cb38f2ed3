#pragma once
#include <cstdint>

// What became of a sensor's reading in a sample. Today a read either gives a value (ok)
// or fails (unavailable); the other states name what a sampler that never blocks and
// never wakes a device would see.
enum class ReadingState : std::uint8_t {
  ok,
  implausible,  // read, but not a temperature: what an unconnected input reads
  unavailable,  // the read failed, or the file held no number
  stalled,      // its chip was still busy with an earlier read when this one fell due
  asleep,       // its device was suspended, so the input was not opened
};
// "ok", "implausible", "unavailable", "stalled", "asleep".
const char* state_name(ReadingState state);
