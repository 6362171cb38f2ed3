#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/render/rgb.h"
#include "toolkit/widgets/widget_common.h"

// A single-line field. Text is bytes: the caret, the selection [min, max) of caret and
// anchor, and all widths are byte indices and byte-prefix widths.
struct TextEntry {
  WidgetCommon common;
  std::string placeholder = "Type here...";
  int caret = 0;
  int anchor = 0;
  int scroll_x = 0;
  int max_length = 0;
  unsigned char editable = 1;
  unsigned char password = 0;
  unsigned char reveal = 0;
  int align = 0;
  int case_mode = 0;
  unsigned char digits_only = 0;
  unsigned char hide_selection_unfocused = 0;
  unsigned char select_all_on_click = 0;
  unsigned char mouse_selecting = 0;
  unsigned char caret_on = 1;
  Callback on_change;
  Callback on_enter;
  Rgb bg_rgb{255, 255, 255};
  Rgb disabled_bg_rgb{235, 235, 235};
  Rgb focus_rgb{60, 120, 200};
  Rgb selection_rgb{180, 205, 245};
  Rgb placeholder_rgb{150, 150, 150};
  Rgb disabled_rgb{140, 140, 140};
  Rgb caret_rgb{20, 20, 20};
};

// One byte of the text as painted.
struct EntryGlyph {
  int index = 0;
  int x = 0;
  char glyph = 0;
};

// The part of the selection a paint fills, in window x.
struct EntrySpan {
  bool shown = false;
  int x = 0;
  int width = 0;
};

/* Construction */
TextEntry make_text_entry(Display* display, int screen, Window window, GC gc, StyleSet* styles,
                          int x, int y, int width, int height);
TextEntry* new_text_entry(Display* display, int screen, Window window, GC gc, StyleSet* styles,
                          int x, int y, int width, int height);

/* Operations (true when consumed); they measure in the widget's style */
// Filters and case-converts like typing does, cuts to `max_length`; no `on_change`.
void set_text(TextEntry& entry, std::string text);
bool on_press(TextEntry& entry, int x, int y, int mouse_button);
void on_drag(TextEntry& entry, int x);
bool on_release(TextEntry& entry, int mouse_button);
bool on_key(TextEntry& entry, unsigned long keysym, std::string_view typed);
// Into its window; the second form into another drawable (a frame's back buffer).
void paint(TextEntry& entry);
void paint(TextEntry& entry, Drawable target);
// The box, and the glyphs partly inside its margins (drawn whole), the placeholder and
// the caret wherever they are.
PixelRect paint_reach(const TextEntry& entry);

/* Caret geometry */
int entry_inset();
// The x of byte 0 before scrolling.
int entry_origin(const TextEntry& entry, const TextMetrics& m);
// Width of the first k bytes (0 for k <= 0).
int prefix_width(const TextEntry& entry, int k, const TextMetrics& m);
int nearest_caret(const TextEntry& entry, int x, const TextMetrics& m);
void scroll_caret_into_view(TextEntry& entry, const TextMetrics& m);
// The bytes a paint draws: one wholly outside the 3-pixel margins is skipped, one partly
// inside is drawn whole.
std::vector<EntryGlyph> entry_glyphs(const TextEntry& entry, const TextMetrics& m);
// The selection behind the text, kept inside the same margins so that a selection
// scrolled partly out of view never paints over the neighbours of the field.
EntrySpan entry_selection_span(const TextEntry& entry, const TextMetrics& m);
