/*
 * Holds the one process-wide MonitorState, constructed on the first call.
 */
#include "app/monitor_state.h"

MonitorState& monitor_state() {
  static MonitorState state;
  return state;
}
