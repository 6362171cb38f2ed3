/*
 * Carries the monitor's state to the window and console through the hooks of a MonitorView.
 * publish_progress is the full refresh: it sends the texts, the report and the attention flag, and
 * repaints last so that the window draws what was just set. The status line and the report each
 * build their zones anew from the state, so both follow it when it switches between a run and the
 * example data.
 */
#include "app/monitor/monitor_view.h"

#include "app/monitor/printf_text.h"

namespace {

double current_reading(const ZoneView& zone) { return zone.readings.empty() ? 0 : zone.readings.back(); }

}  // namespace

void show_progress(const MonitorView& view, const std::string& text) {
  if (view.set_progress) view.set_progress(text);
}

void repaint_window(const MonitorView& view) {
  if (view.repaint) view.repaint();
}

void write_console(const MonitorView& view, const std::string& text) {
  if (!view.out) return;
  std::fputs(text.c_str(), view.out);
  std::fflush(view.out);
}

void write_error_line(const MonitorView& view, const std::string& line) {
  if (!view.err) return;
  std::fprintf(view.err, "heatstrip: %s\n", line.c_str());
  std::fflush(view.err);
}

// The hook replaces the line on err rather than adding to it, so a notice isn't said twice.
void tell_notice(const MonitorView& view, const std::string& notice) {
  if (view.tell_notice) return view.tell_notice(notice);
  write_error_line(view, notice);
}

std::string status_line_text(std::span<const ZoneView> zones, const RunPlan& plan, TemperatureUnit unit) {
  // The first zone's count stands for the whole run, as a sample holds one reading per sensor.
  const int taken = zones.empty() ? 0 : readings_taken(zones.front());
  const std::string samples = plan.watch ? std::to_string(taken) : printf_text("%d/%d", taken, plan.samples);
  if (zones.empty()) {
    return printf_text("zones 0 | samples %s | interval %d s | no report yet", samples.c_str(), plan.interval_s);
  }
  // Of the real temperatures only: an unconnected input's 127 C is no hottest.
  const ZoneView* hottest = nullptr;
  for (const ZoneView& zone : zones) {
    // A zone without readings must not reach ok_at, since size() - 1 would wrap around; it
    // competes as 0 instead. Skipping readings that aren't ok also keeps NaN out: as the first
    // candidate it would stay hottest, because each comparison with it is false.
    if (!zone.readings.empty() && !ok_at(zone, zone.readings.size() - 1)) continue;
    if (!hottest || current_reading(zone) > current_reading(*hottest)) hottest = &zone;
  }
  if (!hottest) {
    return printf_text("zones %d | samples %s | interval %d s | hottest n/a", int(zones.size()), samples.c_str(),
                       plan.interval_s);
  }
  const char letter = unit_letter(unit);
  // The name is a view that need not end in a null byte, so it is printed by its length.
  std::string line = printf_text("zones %d | samples %s | interval %d s | hottest %.*s %.1f %c", int(zones.size()),
                                 samples.c_str(), plan.interval_s, int(hottest->name.size()), hottest->name.data(),
                                 in_unit(current_reading(*hottest), unit), letter);
  // Stays empty below high, and also when the level's limit isn't known; the line then ends with
  // the temperature.
  std::optional<double> limit;
  if (hottest->level == SensorLevel::crit) limit = hottest->crit;
  if (hottest->level == SensorLevel::high) limit = hottest->high;
  if (limit) {
    line += printf_text(" (%s %s %c)", std::string(level_name(hottest->level)).c_str(),
                        limit_text(*limit, unit).c_str(), letter);
  }
  return line;
}

void update_status_line(const MonitorState& state, const MonitorView& view) {
  // Checked first, so that without a window no readings are copied for a text nobody shows.
  if (!view.set_status) return;
  const std::string status = status_line_text(shown_zones(state), state.plan, state.unit);
  view.set_status(state.notice.empty() ? status : status + " | " + state.notice);
}

HistoryLook history_look(const MonitorState& state) {
  return state.plan.watch || state.sensor_choice.distinct ? HistoryLook::line : HistoryLook::ramp;
}

void update_report_widgets(const MonitorState& state, const MonitorView& view) {
  if (!view.show_report) return;
  // Kept in a local because the content is built from views into these readings.
  const ShownZones zones = shown_zones(state);
  const HistoryLook history = history_look(state);
  // The example data has no samples in the table that watch_chart draws from, so it takes the
  // plain report even if the plan says watch.
  if (state.plan.watch && !state.showing_example) {
    view.show_report(build_report_content(zones, watch_chart(state), state.summary, history, state.unit));
  } else {
    view.show_report(build_report_content(zones, state.summary, history, state.unit));
  }
}

void publish_progress(const MonitorState& state, const MonitorView& view, const std::string& progress) {
  show_progress(view, progress);
  update_status_line(state, view);
  update_report_widgets(state, view);
  // The levels still belong to the last run while example data is shown, so they must not call for
  // attention then.
  if (view.set_urgent) view.set_urgent(!state.showing_example && any_at_crit(state.levels));
  repaint_window(view);
}
