#pragma once
#include <string>
#include <vector>

#include "toolkit/render/rgb.h"
#include "toolkit/widgets/widget_common.h"

// Static text, aligned in its box, optionally wrapped at spaces, with '&' mnemonics and
// a highlighted byte range. It paints only its text: the owner clears the box beforehand.
struct Label {
  WidgetCommon common;
  double xalign = 0.0;
  double yalign = 0.5;
  unsigned char wrap = 0;
  unsigned char selectable = 0;
  unsigned char mnemonic = 1;
  int selection_start = -1;
  int selection_end = -1;
  Rgb disabled_rgb{140, 140, 140};
  Rgb selection_rgb{160, 190, 230};
};

struct LabelLine {
  std::string text;
  int x = 0;
  int top = 0;
};

struct LabelHighlight {
  bool shown = false;
  int x = 0, y = 0, width = 0, height = 0;
};

// Where each line that fits goes, and the highlight behind the first line.
struct LabelLayout {
  int line_height = 0;
  int padding = 0;
  int line_count = 0;  // all lines, drawn or not
  std::vector<LabelLine> lines;  // only the lines that fit above `bottom`
  LabelHighlight highlight;
};

/* Construction */
Label make_label(Display* display, int screen, Window window, GC gc, StyleSet* styles, int x,
                 int y, int width, int height);
Label* new_label(Display* display, int screen, Window window, GC gc, StyleSet* styles, int x,
                 int y, int width, int height);

/* Operations */
// Replaces the text and clears the highlight range.
void set_text(Label& label, std::string text);
// Into its window; the second form into another drawable (a frame's back buffer).
void paint(Label& label);
void paint(Label& label, Drawable target);
// Its lines and the highlight, wherever the layout puts them (past the box when long).
PixelRect paint_reach(const Label& label);

/* Layout */
// '&&' shows one '&'; any other '&' is dropped.
std::string label_shown_text(const std::string& text, bool mnemonic);
// Words cut at every space, packed greedily into lines of at most `avail` pixels.
std::vector<std::string> wrap_words(const std::string& text, int avail, const TextMetrics& m);
int label_padding(const TextMetrics& m);
// The padding a paint uses: `padding`, reduced (not below 2) as far as the widest line
// needs to end inside the box, so that a long caption is not hidden under its neighbour.
int label_inset(int padding, int box_width, int widest_line);
std::vector<std::string> label_lines(const Label& label, const TextMetrics& m);
LabelLayout label_layout(const Label& label, const TextMetrics& m);
