#pragma once
#include "toolkit/render/rgb.h"
#include "toolkit/widgets/widget_common.h"

// A push button. A click is a primary press and release both inside; Return or space
// activates a focused button. Activation runs `on_click` and, with a nonzero
// `command_id`, fills the one-slot mailbox (`click_pending`, `clicked_id`) the owner polls.
struct Button {
  WidgetCommon common;
  unsigned char pressed = 0;
  unsigned char inner_outline = 0;
  int command_id = 0;
  Rgb disabled_rgb{140, 140, 140};
  Callback on_click;
  unsigned char click_pending = 0;
  int clicked_id = 0;
};

/* Construction */
Button make_button(Display* display, int screen, Window window, GC gc, StyleSet* styles, int x,
                   int y, int width, int height);
Button* new_button(Display* display, int screen, Window window, GC gc, StyleSet* styles, int x,
                   int y, int width, int height);

/* Events (true when consumed) */
bool on_press(Button& button, int x, int y, int mouse_button);
bool on_release(Button& button, int x, int y, int mouse_button);
bool on_key(Button& button, unsigned long keysym);
void activate(Button& button);

/* Painting */
// Into its window; the second form into another drawable (a frame's back buffer).
void paint(Button& button);
void paint(Button& button, Drawable target);
inline PixelRect paint_reach(const Button& button) { return box_reach(button.common); }
