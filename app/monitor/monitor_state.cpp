#include "app/monitor/monitor_state.h"

MonitorState& monitor_state() {
  static MonitorState state;
  return state;
}
