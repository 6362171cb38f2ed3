/*
 * Turns pointer and key events into button activations. A primary press inside arms the button,
 * and the release disarms it and activates only when it is inside too; a key activates a focused,
 * enabled button at once. Both ways end in activate, which fills the mailbox and runs the
 * callback.
 */
#include "toolkit/widgets/button.h"

#include "toolkit/widgets/keysyms.h"

Button make_button(Display* display, int screen, Window window, GC gc, StyleSet* styles, int x,
                   int y, int width, int height) {
  Button button;
  button.common = make_common(display, screen, window, gc, styles, x, y, width, height,
                              "GtkButton", "Button");
  return button;
}

Button* new_button(Display* display, int screen, Window window, GC gc, StyleSet* styles, int x,
                   int y, int width, int height) {
  return new Button(make_button(display, screen, window, gc, styles, x, y, width, height));
}

bool on_press(Button& button, int x, int y, int mouse_button) {
  WidgetCommon& w = button.common;
  if (mouse_button != 1 || !w.enabled || !hit_test(w, x, y)) return false;
  w.focused = 1;
  button.pressed = 1;
  return true;
}

// The release ignores `enabled`: a button disabled while held still fires when the
// release is inside.
bool on_release(Button& button, int x, int y, int mouse_button) {
  WidgetCommon& w = button.common;
  if (button.pressed != 1 || mouse_button != 1) return false;
  // Disarmed before activate, so the callback already sees the button as released.
  button.pressed = 0;
  if (hit_test(w, x, y)) activate(button);
  return true;
}

bool on_key(Button& button, unsigned long keysym) {
  const WidgetCommon& w = button.common;
  if (!w.focused || !w.enabled) return false;
  if (keysym != keysym::return_key && keysym != keysym::space) return false;
  activate(button);
  return true;
}

// The mailbox is filled before on_click runs. A second activation before the owner polls
// overwrites the first.
void activate(Button& button) {
  if (button.command_id != 0) {
    button.click_pending = 1;
    button.clicked_id = button.command_id;
  }
  fire(button.on_click);
}
