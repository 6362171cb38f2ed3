#!/usr/bin/env bash
# summary.sh FIGURES [PEER_FIGURES]: the table `make bench` ends with, every figure next
# to its target. Figures are "key value unit" lines written by the bench programs.
set -euo pipefail
figures=$1
peers=${2:-}
awk -v peers_file="$peers" '
function have(k) { return (k in v) }
function val(k) { return (k in v) ? v[k] : "n/a" }
function fmt(x, d) { return (x == "n/a") ? "n/a" : sprintf("%." d "f", x) }
function row(figure, value, target, verdict) {
  printf "%-62s %-22s %-34s %s\n", figure, value, target, verdict
}
function verdict(ok) { return ok ? "meets" : "MISSES" }
BEGIN {
  # The peers as measured for the issue (one Xvfb, one fixture tree), used unless
  # `make bench-peers` measured them on this machine.
  ref["conky.mapped_ms"] = 17;    ref["conky.rss5_mb"] = 13.9;    ref["conky.idle_pct"] = 0.23
  ref["xsensors.mapped_ms"] = 36; ref["xsensors.rss5_mb"] = 17.5; ref["xsensors.idle_pct"] = 0.07
  ref["gkrellm.mapped_ms"] = 98;  ref["gkrellm.rss5_mb"] = 22.5;  ref["gkrellm.idle_pct"] = 0.73
  ref["psensor.mapped_ms"] = 208; ref["psensor.rss5_mb"] = 101.8; ref["psensor.idle_pct"] = 0.37
}
FILENAME == peers_file { split($1, part, "."); p[part[2] "." part[4]] = $2; measured_peers = 1; next }
{ v[$1] = $2 }
END {
  n = split("conky xsensors gkrellm psensor", names, " ")
  fastest = 1e9; lightest = 1e9; quietest = 1e9; source = "reference figures of the issue"
  for (i = 1; i <= n; i++) {
    nm = names[i]
    if (measured_peers && ((nm ".paint_ms") in p)) {
      source = "measured here by make bench-peers"
      t = p[nm ".paint_ms"]; r = p[nm ".rss5_mb"]; c = p[nm ".idle_pct"]
      if (t == "nan" || t == "") t = p[nm ".mapped_ms"]
    } else {
      t = ref[nm ".mapped_ms"]; r = ref[nm ".rss5_mb"]; c = ref[nm ".idle_pct"]
    }
    if (t != "" && t < fastest) { fastest = t; fastest_name = nm }
    if (r != "" && r < lightest) { lightest = r; lightest_name = nm }
    if (c != "" && c < quietest) { quietest = c; quietest_name = nm }
  }
  printf "\n== heatstrip benchmark summary (medians; peers: %s) ==\n", source
  row("figure", "value", "target", "")
  row("------", "-----", "------", "")
  for (s = 0; s <= 32; s += 32) {
    k = "proc.heatstrip." s "s."
    row("1 exec -> window mapped, " s " sensors", fmt(val(k "mapped_ms"), 2) " ms", "(reported)", "")
    pm = val(k "paint_ms")
    row("1 exec -> first complete paint, " s " sensors", fmt(pm, 2) " ms",
        sprintf("<= %.1f ms (1/4 of %s)", fastest / 4, fastest_name),
        pm == "n/a" ? "" : verdict(pm <= fastest / 4))
    rm = val(k "rss5_mb")
    row("2 peak RSS at 5 s, " s " sensors", fmt(rm, 2) " MB",
        sprintf("<= %.2f MB (1/4 of %s)", lightest / 4, lightest_name),
        rm == "n/a" ? "" : verdict(rm <= lightest / 4))
    row("  CPU time in the first 5 s, " s " sensors", fmt(val(k "cpu5_ms"), 1) " ms", "(reported)", "")
  }
  k = "proc.heatstrip.32s."
  row("2 peak RSS after 1,000 repaints", fmt(val(k "rss1000_mb"), 2) " MB", "(reported)", "")
  row("2 peak RSS after the soak", fmt(val(k "rss_soak_mb"), 2) " MB", "flat", "")
  g = val(k "soak_growth_kb")
  row("  RSS growth 1,000 repaints -> end of soak", fmt(g, 0) " kB", "~0 (bounded caches)",
      g == "n/a" ? "" : verdict(g <= 512))
  ip = val(k "idle_pct")
  row("3 idle CPU, no run live", fmt(ip, 3) " %", sprintf("<= %.2f %% (%s)", quietest, quietest_name),
      ip == "n/a" ? "" : verdict(ip <= quietest))
  lp = val(k "live_pct")
  row("3 CPU, live run at Interval 1", fmt(lp, 3) " %", sprintf("<= %.2f %% (%s)", quietest, quietest_name),
      lp == "n/a" ? "" : verdict(lp <= quietest))
  for (li = 1; li <= 4; li++) {
    look = (li == 1) ? "plain" : (li == 2) ? "github-dark" : (li == 3) ? "github-dark.6zones" : "github-dark.32zones"
    label = (li == 1) ? "no theme" : (li == 2) ? "dark theme, rounded" : (li == 3) ? "dark theme, rounded, 6 zones" : "dark theme, rounded, 32 zones"
    w = "window." look "."
    for (m = 0; m <= 2; m++) {
      mode = (m == 0) ? "immediate" : (m == 1) ? "dirty" : "retained"
      r = val(w "BM_RepaintAll/" m)
      row("4 repaint_all, " mode ", " label, fmt(r, 0) " us", "well under 16667 us (60 Hz)",
          r == "n/a" ? "" : verdict(r <= 8333))
    }
    t = val(w "breakdown.total.us")
    if (t != "n/a" && t > 0) {
      split("read_back put_image geometry colour_trip attributes_trip", parts, " ")
      split("XGetImage round trips (read-backs)|XPutImage (composited shapes)|XGetGeometry round trips|XAllocColor round trips|XGetWindowAttributes round trips", labels, "|")
      for (q = 1; q <= 5; q++) {
        u = val(w "breakdown." parts[q] ".us")
        row("  share: " labels[q] " (" fmt(val(w "breakdown." parts[q] ".calls"), 0) " calls)",
            sprintf("%.1f %%", 100 * u / t), "(reported)", "")
      }
    }
    for (m = 1; m <= 2; m++) {
      mode = (m == 1) ? "dirty" : "retained"
      e = val(w "BM_ExposeFromBackBuffer/" m); r = val(w "BM_RepaintAll/" m)
      ratio = (e == "n/a" || r == "n/a" || e == 0) ? "n/a" : r / e
      row("5 Expose from the back buffer, " mode ", " label, fmt(e, 0) " us (" fmt(ratio, 1) "x cheaper)",
          ">= 10x cheaper than a repaint", ratio == "n/a" ? "" : verdict(ratio >= 10))
    }
  }
  for (li = 1; li <= 2; li++) {
    lb = (li == 1) ? "heatstrip" : "heatstrip-dark"
    k = "proc." lb ".32s."
    label = (li == 1) ? "no theme" : "dark theme"
    base = val(k "click_baseline_ms"); lag = val(k "storm_lag_ms")
    row("6 storm: click -> output without a storm, " label, fmt(base, 1) " ms", "(reported)", "")
    row("6 storm: last event -> output, " label, fmt(lag, 1) " ms",
        "<= baseline + 16.7 ms", (lag == "n/a" || base == "n/a") ? "" : verdict(lag <= base + 16.7))
    row("  storm: injection time / program CPU during it, " label,
        fmt(val(k "storm_inject_ms"), 0) " / " fmt(val(k "storm_cpu_ms"), 0) " ms", "(reported)", "")
    late = val(k "storm_reading_late_ms")
    row("6 storm: latest due reading, past its due time, " label, fmt(late, 1) " ms",
        "on the 1 s grid (<= 16.7 ms)", late == "n/a" ? "" : verdict(late <= 16.7))
  }
  r = val("window.github-dark.6zones.BM_RepaintAll/2")
  row("4 repaint_all, retained, dark theme, rounded, 6 zones", fmt(r, 0) " us", "<= 1500 us",
      r == "n/a" ? "" : verdict(r <= 1500))
  r = val("window.github-dark.6zones.BM_RepaintAllCold")
  row("4 the same with every smooth shape rendered anew", fmt(r, 0) " us", "(reported)", "")
  for (li = 1; li <= 2; li++) {
    look = (li == 1) ? "plain" : "github-dark.6zones"
    r = val("window." look ".BM_RepaintHover")
    row("4 repaint after a motion over the chart, " ((li == 1) ? "no theme" : "dark, 6 zones"), fmt(r, 0) " us", "(reported)", "")
  }
  r = val("window.plain.BM_RepaintAll/2")
  row("4 repaint_all, retained, no theme", fmt(r, 0) " us", "no slower than before (~450 us)", "")
  split("plain nord github-light nord-unrounded", hl, " ")
  split("no theme|nord (dark, rounded)|github-light (light, rounded)|nord, rounding off", hn, "|")
  for (h = 1; h <= 4; h++) {
    k = "proc.hover-" hl[h] ".6s."
    hp = val(k "hover_pct")
    target = (hl[h] == "plain") ? 3 : (hl[h] == "nord") ? 5 : 0
    row("9 hover 60 Hz 5 s, " hn[h] ": heatstrip / X server",
        fmt(val(k "hover_program_ms"), 0) " / " fmt(val(k "hover_server_ms"), 0) " ms", "(reported)", "")
    row("9 hover 60 Hz 5 s, " hn[h] ", together", fmt(hp, 1) " % of a core",
        target ? sprintf("<= %d %%", target) : "(reported)",
        (hp == "n/a" || !target) ? "" : verdict(hp <= target))
  }
  # Beside the bare Xlib window (floor.sh): the worst look for each figure.
  b = "proc.floor-bare.32s."
  if (have(b "peak_mb")) {
    for (key in v) {
      if (key !~ /^proc\.floor-/ || key ~ /^proc\.floor-bare\./) continue
      split(key, part, "."); look = substr(part[2], 7); fig = part[4]
      if (fig == "peak_mb" || fig == "shot_peak_mb") {
        d = v[key] - v[b "peak_mb"]
        if (!((fig) in worst) || d > worst[fig]) { worst[fig] = d; worst_look[fig] = look }
      } else if (fig == "hover_ms" || fig == "mapped_ms") {
        d = v[key] / v[b fig]
        if (!((fig) in worst) || d > worst[fig]) { worst[fig] = d; worst_look[fig] = look }
      }
    }
    row("10 bare Xlib window: peak RSS / exec -> mapped / hover", fmt(v[b "peak_mb"], 2) " MB / " fmt(v[b "mapped_ms"], 2) " ms / " fmt(v[b "hover_ms"], 0) " ms", "(the floor)", "")
    row("10 peak RSS over the bare window, worst look (" worst_look["peak_mb"] ")", sprintf("%+.2f MB", worst["peak_mb"]), "<= +1.00 MB", verdict(worst["peak_mb"] <= 1.0))
    if ("shot_peak_mb" in worst)
      row("10 the same through a screenshot (" worst_look["shot_peak_mb"] ")", sprintf("%+.2f MB", worst["shot_peak_mb"]), "<= +1.00 MB", verdict(worst["shot_peak_mb"] <= 1.0))
    row("10 hover vs the bare window, worst look (" worst_look["hover_ms"] ")", sprintf("%.2fx", worst["hover_ms"]), "<= 2x", verdict(worst["hover_ms"] <= 2))
    row("10 exec -> mapped vs the bare window, worst look (" worst_look["mapped_ms"] ")", sprintf("%.2fx", worst["mapped_ms"]), "<= 1.2x", verdict(worst["mapped_ms"] <= 1.2))
    row("10 CPU in the first 5 s, no theme / nord", fmt(val("proc.floor-none.32s.cpu5_ms"), 1) " / " fmt(val("proc.floor-nord.32s.cpu5_ms"), 1) " ms", "no higher than before", "")
  }
  row("7 take_sample, 32 sensors", fmt(val("sampling.BM_TakeSample32"), 1) " us", "(reported)", "")
  row("7 discovery, 200 candidate files", fmt(val("sampling.BM_Discovery200Candidates"), 1) " us", "(reported)", "")
  g = val("watch.rss_growth_kb")
  row("watch: peak RSS growth, a day at 1 s, 32 sensors", fmt(g, 0) " kB", "<= 1024 kB over a run",
      g == "n/a" ? "" : verdict(g <= 1024))
  q = val("watch.reading_ratio")
  row("watch: CPU per reading / a run reading", fmt(val("watch.us_per_reading"), 1) " / " fmt(val("watch.run_us_per_reading"), 1) " us (" fmt(q, 2) "x)",
      "<= 1.2x", q == "n/a" ? "" : verdict(q <= 1.2))
  row("  the window part of a reading: watch (10 min span) / run", fmt(val("watch.window_us_per_reading"), 1) " / " fmt(val("watch.run_window_us_per_reading"), 1) " us", "(reported)", "")
  split("BM_RepaintWatch|BM_PaintWatchChart", wb, "|")
  split("repaint_all|the chart alone", wn, "|")
  for (w = 1; w <= 2; w++) {
    short = val("window.github-dark.watch." wb[w] "/600"); long = val("window.github-dark.watch." wb[w] "/86400")
    row("watch, 32 sensors, dark: " wn[w] ", 24 h / 10 min span", fmt(long, 0) " / " fmt(short, 0) " us",
        "24 h <= 10 min + 10 %", (long == "n/a" || short == "n/a") ? "" : verdict(long <= 1.1 * short))
  }
  split("960/680 7680/4320", sizes, " ")
  for (z = 1; z <= 2; z++) {
    sz = sizes[z]
    wp = val("png.BM_WritePng/" sz); ep = val("png.BM_EncodePng/" sz)
    mc = val("png.BM_Memcpy/" sz); mf = val("png.BM_MemcpyFresh/" sz); lp0 = val("png.BM_LibpngLevel0/" sz)
    mbs = val("png.BM_EncodePng/" sz ":bytes_per_second")
    row("8 write_png " sz " (to a file)", fmt(wp / 1000, 2) " ms", "(reported)", "")
    row("8 encode_png " sz " (in memory)", fmt(ep / 1000, 2) " ms, " fmt(mbs / 1e6, 0) " MB/s", "(reported)", "")
    row("  vs memcpy into a buffer that exists", fmt(mc / 1000, 2) " ms (" fmt(ep / mc, 1) "x)", "(reported)", "")
    row("  vs memcpy into a new buffer", fmt(mf / 1000, 2) " ms (" fmt(ep / mf, 1) "x)", "within a small factor (<= 4x)",
        (ep == "n/a" || mf == "n/a") ? "" : verdict(ep / mf <= 4))
    row("  vs libpng, compression level 0", fmt(lp0 / 1000, 2) " ms (" fmt(ep / lp0, 2) "x)", "(reported)", "")
  }
  row("8 CRC-32 of 99.5 MB: table / bit by bit", fmt(val("png.BM_Crc32") / 1000, 1) " / " fmt(val("png.BM_Crc32Bitwise") / 1000, 1) " ms", "(reported)", "")
  row("8 Adler-32 of 99.5 MB", fmt(val("png.BM_Adler32") / 1000, 1) " ms", "(reported)", "")
  row("8 capture conversion 960x680: direct / per-pixel accessor",
      fmt(val("png.BM_CaptureConvertDirect") / 1000, 2) " / " fmt(val("png.BM_CaptureConvertPerPixel") / 1000, 2) " ms", "(reported)", "")
}' ${peers:+"$peers"} "$figures"
