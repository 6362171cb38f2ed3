/*
 * Builds labels and works out where their text goes, without drawing. The caption first loses its
 * mnemonic marks, is then cut into lines if wrapping is on, and each line that fits gets a
 * position from the alignment fractions. label_layout runs these steps and returns the result that
 * the painting code draws from. The selection is a byte range into the text, so replacing the text
 * resets it.
 */
#include "toolkit/widgets/label.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "toolkit/render/rounded_look.h"
#include "toolkit/render/theme.h"

Label make_label(Display* display, int screen, Window window, GC gc, StyleSet* styles, int x,
                 int y, int width, int height) {
  Label label;
  label.common =
      make_common(display, screen, window, gc, styles, x, y, width, height, "GtkLabel", "Label");
  label.disabled_rgb = theme_color(role::muted, {140, 140, 140});
  return label;
}

// The label is allocated with new, and the caller owns it.
Label* new_label(Display* display, int screen, Window window, GC gc, StyleSet* styles, int x,
                 int y, int width, int height) {
  return new Label(make_label(display, screen, window, gc, styles, x, y, width, height));
}

void set_text(Label& label, std::string text) {
  label.common.text = std::move(text);
  // Offsets into the old text mean nothing in the new one; a negative start makes highlight_of
  // show nothing.
  label.selection_start = -1;
  label.selection_end = -1;
}

// With mnemonics on, "Save && E&xit" becomes "Save & Exit". A single '&' at the very end is
// dropped as well.
std::string label_shown_text(const std::string& text, bool mnemonic) {
  if (!mnemonic) return text;
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      shown += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      shown += '&';
      ++i;
    }
  }
  return shown;
}

// A word wider than `avail` is not split but gets a line of its own. Empty text still gives one
// empty line, so the result is never empty.
std::vector<std::string> wrap_words(const std::string& text, int avail, const TextMetrics& m) {
  std::vector<std::string> lines;
  std::string current;
  size_t start = 0;
  while (true) {
    size_t space = text.find(' ', start);
    std::string word = text.substr(start, space == std::string::npos ? std::string::npos
                                                                     : space - start);
    if (current.empty()) {
      current = std::move(word);
    } else {
      std::string candidate = current + " " + word;
      if (m.width(candidate) <= avail) {
        current = std::move(candidate);
      } else {
        lines.push_back(std::move(current));
        current = std::move(word);
      }
    }
    // This test must come before the step below: npos + 1 is 0, and the search would start over
    // without end.
    if (space == std::string::npos) break;
    start = space + 1;
  }
  lines.push_back(std::move(current));
  return lines;
}

int label_padding(const TextMetrics& m) {
  if (!rounded_active()) return 2;
  return rounded_text_inset(m.has_font ? m.ascent + m.descent : 0);
}

// With a padding of 8 and a box of 100 pixels, a widest line of 50 keeps 8, one of 95 gets 5 and
// one of 120 gets 2.
int label_inset(int padding, int box_width, int widest_line) {
  return std::min(padding, std::max(2, box_width - widest_line));
}

std::vector<std::string> label_lines(const Label& label, const TextMetrics& m) {
  std::string shown = label_shown_text(label.common.text, label.mnemonic != 0);
  if (!label.wrap) return {shown};
  int avail = box_width(label.common) - 2 * label_padding(m);
  return wrap_words(shown, avail, m);
}

namespace {

LabelHighlight highlight_of(const Label& label, const TextMetrics& m, const LabelLine& line,
                            int line_height) {
  LabelHighlight h;
  const std::string& text = label.common.text;
  int start = label.selection_start;
  int end = label.selection_end;
  // The sign is tested before the cast to size_t, which would turn a negative start into a huge
  // one. An end past the text is accepted and cut to its length below.
  if (start < 0 || start >= end || static_cast<size_t>(start) >= text.size()) return h;
  size_t stop = std::min(text.size(), static_cast<size_t>(end));
  h.shown = true;
  h.x = line.x + m.width(std::string_view(text).substr(0, start));
  h.y = line.top + 1;
  h.width = m.width(std::string_view(text).substr(start, stop - start));
  h.height = line_height - 2;
  return h;
}

}  // namespace

LabelLayout label_layout(const Label& label, const TextMetrics& m) {
  const WidgetCommon& w = label.common;
  LabelLayout layout;
  layout.line_height = m.has_font ? m.ascent + m.descent + 2 : 14;
  std::vector<std::string> lines = label_lines(label, m);
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, m.width(line));
  layout.padding = label_inset(label_padding(m), box_width(w), widest);
  int n = static_cast<int>(lines.size());
  layout.line_count = n;
  int L = layout.line_height;
  int p = layout.padding;
  // One line of 16 pixels in a box 40 high with yalign 0.5 starts (40 - 16) * 0.5 = 12 pixels
  // below the top.
  int y0 = w.top + static_cast<int>(std::trunc((box_height(w) - L * n) * label.yalign));
  for (int i = 0; i < n; ++i) {
    int yi = y0 + L * i;
    // Lines run downwards, so once one passes the bottom the later ones would too; line_count
    // still counts them.
    if (yi + L > w.bottom) break;
    int free = box_width(w) - 2 * p - m.width(lines[i]);
    LabelLine line;
    // A line wider than its room has negative free space; the max makes it start at the padding
    // instead of further left.
    line.x = w.left + p + std::max(0, static_cast<int>(std::trunc(free * label.xalign)));
    line.top = yi;
    // The width was measured above because this move empties lines[i].
    line.text = std::move(lines[i]);
    layout.lines.push_back(std::move(line));
  }
  if (label.selectable && n == 1 && !layout.lines.empty())
    layout.highlight = highlight_of(label, m, layout.lines[0], L);
  return layout;
}
