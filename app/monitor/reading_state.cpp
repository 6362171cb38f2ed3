/*
 * Gives each reading state its fixed lower-case word; a value that matches no enumerator falls
 * past the switch to "unavailable".
 */
#include "app/monitor/reading_state.h"

const char* state_name(ReadingState state) {
  switch (state) {
    case ReadingState::ok:
      return "ok";
    case ReadingState::implausible:
      return "implausible";
    case ReadingState::unavailable:
      return "unavailable";
    case ReadingState::stalled:
      return "stalled";
    case ReadingState::asleep:
      return "asleep";
  }
  return "unavailable";
}
